/*
 * Answers HTTP requests on one background thread, one connection at a time. Run accepts a
 * connection and hands it to Serve, which reads a single request, records it, looks up the canned
 * response and writes it back. The mutex guards what the test's thread and the server thread
 * share: the responses, the recorded requests, the stop flag and the descriptor being served. The
 * destructor raises the flag, breaks off a blocked read, a delay or an accept, and then joins the
 * thread.
 */
#include "support/HttpTestServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>

namespace support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpTestServer::Impl {
  // Declared first because the acceptor and the client socket are built on it and must be
  // destroyed before it.
  asio::io_context io;
  tcp::acceptor acceptor{io};
  tcp::socket client{io};  // the connection being answered
};

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  // Binding to port 0 lets the system pick a free port, so the real number is known only now. The
  // socket already listens before the thread starts, so a client may connect as soon as the
  // constructor returns.
  port_ = impl_->acceptor.local_endpoint().port();
  thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // A client that connected but never finished its request must not hold the server up.
    if (serving_ >= 0) ::shutdown(serving_, SHUT_RDWR);
  }
  stopped_.notify_all();
  // Wake the blocking accept with a connection of our own; the loop then sees the stop flag.
  try {
    asio::io_context io;
    tcp::socket wake(io);
    wake.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
  } catch (const std::exception&) {
  }
  thread_.join();
}

void HttpTestServer::Respond(std::string target, HttpTestResponse response) {
  std::lock_guard lock(mutex_);
  responses_[std::move(target)] = std::move(response);
}

std::string HttpTestServer::Url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<HttpTestRequest> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

HttpTestResponse HttpTestServer::ResponseFor(const std::string& target) const {
  std::lock_guard lock(mutex_);
  const auto it = responses_.find(target);
  if (it != responses_.end()) return it->second;
  HttpTestResponse missing;
  missing.status = 404;
  missing.body = "no such page";
  return missing;
}

void HttpTestServer::Run() {
  for (;;) {
    beast::error_code ec;
    impl_->acceptor.accept(impl_->client, ec);
    {
      std::lock_guard lock(mutex_);
      // Checked under the same lock that publishes the descriptor: either the destructor finds the
      // descriptor and shuts it down, or this loop sees the flag and ends.
      if (stopping_) return;
      if (ec) continue;
      serving_ = impl_->client.native_handle();
    }
    Serve();
    std::lock_guard lock(mutex_);
    // Cleared before the close, so the destructor cannot shut down a descriptor number the system
    // has since given to something else.
    serving_ = -1;
    impl_->client.close(ec);
  }
}

void HttpTestServer::Serve() {
  tcp::socket& socket = impl_->client;
  beast::error_code ec;
  beast::flat_buffer buffer;
  http::request<http::string_body> request;
  http::read(socket, buffer, request, ec);
  if (ec) return;

  HttpTestRequest seen;
  seen.method = std::string(request.method_string());
  seen.target = std::string(request.target());
  seen.body = request.body();
  for (const auto& field : request) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    seen.headers[name] = std::string(field.value());
  }
  // The query is dropped for the lookup only: "/a?x=1" is recorded whole but answered as "/a".
  const std::string path = seen.target.substr(0, seen.target.find('?'));
  {
    std::lock_guard lock(mutex_);
    // Recorded before the answer is written, so a client holding its response already finds its
    // request in requests().
    requests_.push_back(std::move(seen));
  }

  const HttpTestResponse canned = ResponseFor(path);
  if (canned.delay.count() > 0) {
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, so other calls go on during the delay; a stop ends it with no
    // answer sent.
    if (stopped_.wait_for(lock, canned.delay, [this] { return stopping_; })) return;
  }
  http::response<http::string_body> response{static_cast<http::status>(canned.status), request.version()};
  response.set(http::field::server, "test");
  response.set(http::field::content_type, canned.contentType);
  for (const auto& [name, value] : canned.headers) response.set(name, value);
  response.keep_alive(false);
  response.body() = canned.body;
  response.prepare_payload();
  http::write(socket, response, ec);
  socket.shutdown(tcp::socket::shutdown_both, ec);
}

std::uint16_t UnusedLoopbackPort() {
  asio::io_context io;
  tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::uint16_t port = probe.local_endpoint().port();
  probe.close();  // nothing listens there any more
  return port;
}

}  // namespace support
