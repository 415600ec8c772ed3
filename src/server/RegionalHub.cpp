/*
 * Serves a dev hub over HTTP: one list port returns the region list as JSON, and each region port
 * returns the world list, hands out certificates by name and takes statistics uploads. Start binds
 * the listeners, builds the region rows from the ports they got, then runs one io_context on a
 * background thread. A Listener turns each accepted socket into a Session, which has Route build
 * the answer and writes it after the region's delay. Server rows and certificates may change while
 * the hub runs and are guarded by a mutex. Stop ends the thread before it destroys the listeners
 * and the context.
 */
#include "server/RegionalHub.h"

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/services/Debug.h"
#include "server/StatsStore.h"

namespace devserver {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// Request lines and headers of every client we serve are a few hundred bytes.
constexpr uint32_t kHeaderLimit = 8 * 1024;
// A connection that sends nothing for this long is closed, so idle sockets cannot pile up.
constexpr std::chrono::seconds kIdleTimeout{30};
// After refusing a request mid-body, unread input is discarded for this long so closing the socket does
// not reset the connection before the client has read the answer.
constexpr std::chrono::seconds kDrainTimeout{2};
// An accept that failed (out of descriptors, say) is retried after this pause instead of spinning.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// Highest region count: each region is one more listening port.
constexpr int kMaxRegions = 64;
// Regions answer no later than this; a longer delay is a typing error.
constexpr int kMaxDelayMs = 60'000;

constexpr std::string_view kHubListPath = "/RegionalHubs.json";
constexpr std::string_view kCertificatePrefix = "/ClientCA/";
constexpr std::string_view kStatsPath = "/Stats";
// The world picker's background for the local regions, a picture the client ships.
constexpr const char* kLocalRegionImage = "LocalRegion";

// Text that is all whitespace gives an empty string. For " ab\n", first is 1 and last is 2, so 2
// characters are kept.
std::string Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// State shared by the sessions and the public methods. Sessions and listeners hold plain
// references to it, so it has to outlive the io_context that owns their handlers.
struct RegionalHub::Impl {
  struct Answer {
    http::status status = http::status::ok;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string allow;  // for 405
  };

  class Session;
  class Listener;

  explicit Impl(HubOptions o) : options(std::move(o)), stats(options.dataDir / "stats") {}

  Answer Route(int region, const http::request<http::string_body>& request);
  // The list port (−1) and regions past the end of the delay list answer at once. With delays {0,
  // 250}, region 1 waits 250 ms and region 2 does not wait.
  std::chrono::milliseconds DelayOf(int region) const {
    if (region < 0 || static_cast<size_t>(region) >= options.regionDelaysMs.size()) return {};
    return std::chrono::milliseconds(options.regionDelaysMs[static_cast<size_t>(region)]);
  }

  // Must stay declared before stats, whose initialiser reads options.dataDir.
  HubOptions options;
  StatsStore stats;
  // Non-null means running: Start refuses to run twice and Stop returns early on the strength of
  // it.
  std::unique_ptr<net::io_context> io;
  std::vector<std::shared_ptr<Listener>> listeners;  // [0] the list port, [1 + i] region i
  // Filled by Start before the thread exists, so Route reads it without the mutex. Stop leaves the
  // rows in place until the next successful Start.
  std::vector<HubRegion> regions;
  std::thread thread;

  // Guards servers and certificates, which the public setters write and Route reads on the hub
  // thread.
  mutable std::mutex mutex;
  std::vector<HubServerRow> servers;
  std::map<std::string, std::string> certificates;
};

// One HTTP/1.1 connection: read a request, answer it (after the region's delay), repeat while kept alive.
class RegionalHub::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Impl& hub, int region, tcp::socket socket)
      : hub_(hub), region_(region), stream_(std::move(socket)), delay_(stream_.get_executor()) {}

  // A parser handles a single message, so each request gets a new one. The time limit set here
  // also covers the body, since ReadBody does not renew it.
  void ReadHeader() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(StatsStore::MaxUploadBytes);
    stream_.expires_after(kIdleTimeout);
    // The handler's copy of self is the session's only owner. A path that starts no further
    // operation therefore ends the session.
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
  }

 private:
  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) return Refuse(http::status::request_header_fields_too_large);
    // A declared length above the limit fails here, before any of the body is read.
    if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large);
    // Also the ordinary end of a kept-alive connection: the client closed it or the idle limit ran
    // out.
    if (ec) return Close();
    const auto& request = parser_->get();
    if (beast::iequals(request[http::field::expect], "100-continue")) {
      // Clients wait for this before sending a body; without it they pause, then send anyway.
      continue_ = std::make_shared<http::response<http::empty_body>>(http::status::continue_, request.version());
      // The message has to live until the write completes, hence the member and not a local
      // variable. The body is read only after that.
      http::async_write(stream_, *continue_, [self = shared_from_this()](beast::error_code wec, size_t) {
        if (wec) return self->Close();
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  // The limit is checked again here for chunked bodies, which declare no length in the header.
  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec == http::error::body_limit) return self->Refuse(http::status::payload_too_large);
      if (ec) return self->Close();
      // Route runs to its end on the hub's one thread, so a slow upload store holds up the other
      // connections too.
      self->Answer(self->hub_.Route(self->region_, self->parser_->get()), self->parser_->get().keep_alive());
    });
  }

  // Answers and closes: the rest of this request cannot be read.
  void Refuse(http::status status) {
    Impl::Answer answer;
    answer.status = status;
    answer.body = std::string(http::obsolete_reason(status)) + "\n";
    // Set before Answer, because Write looks at it to choose draining over closing at once.
    refused_ = true;
    Answer(std::move(answer), false);
  }

  void Answer(Impl::Answer answer, bool keepAlive) {
    // Starts from an empty message; otherwise the Allow header of a 405 would stay on the
    // connection's next answer.
    response_ = {};
    response_.version(11);
    response_.result(answer.status);
    response_.set(http::field::server, "vantrel-devserver");
    response_.set(http::field::content_type, answer.contentType);
    if (!answer.allow.empty()) response_.set(http::field::allow, answer.allow);
    response_.body() = std::move(answer.body);
    response_.keep_alive(keepAlive);
    // Derives Content-Length from the body, so it has to follow the body assignment.
    response_.prepare_payload();

    const auto delay = hub_.DelayOf(region_);
    if (delay.count() <= 0) return Write();
    delay_.expires_after(delay);
    delay_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Close();
      self->Write();
    });
  }

  void Write() {
    // A region delay can be 60 s, longer than the 30 s set in ReadHeader, so the write gets a
    // limit of its own.
    stream_.expires_after(kIdleTimeout);
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Close();
      // Tested before keep_alive: a refusal is also marked as not kept alive and would otherwise
      // skip the drain.
      if (self->refused_) return self->Drain();
      if (!self->response_.keep_alive()) return self->Close();
      self->ReadHeader();
    });
  }

  // Closing only the sending side tells the client that the answer is complete while its remaining
  // input can still be read.
  void Drain() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTimeout);
    DrainMore();
  }

  // The limit from Drain is not renewed per read, so a client that keeps sending is cut off after
  // 2 s in all. A client that closes earlier ends the loop through ec.
  void DrainMore() {
    stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Close();
      self->DrainMore();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
    delay_.cancel();
  }

  Impl& hub_;
  const int region_;  // −1 for the list port
  beast::tcp_stream stream_;
  // Kept across requests, as a read may already have taken in the start of the next one.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::shared_ptr<http::response<http::empty_body>> continue_;
  net::steady_timer delay_;
  bool refused_ = false;
  std::array<char, 4096> scratch_{};
};

// One listening port and its accept loop. The region number is passed on to each session, where it
// selects the routes and the delay.
class RegionalHub::Impl::Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(Impl& hub, int region, net::io_context& io) : hub_(hub), region_(region), acceptor_(io), retry_(io) {}

  // Each step runs only if the ones before it succeeded, so ec still holds the first failure when
  // the message is built. The address reuse option has to be set before bind.
  bool Bind(const tcp::endpoint& endpoint, std::string& error) {
    beast::error_code ec;
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
      error = "cannot listen on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()) + ": " +
              ec.message();
      return false;
    }
    return true;
  }

  // Gives the port really bound, also when 0 was asked for; 0 if the socket has no local endpoint.
  uint16_t port() const {
    beast::error_code ec;
    return acceptor_.local_endpoint(ec).port();
  }

  void Accept() {
    acceptor_.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted) return;
      if (ec) {
        engine::Debug::LogWarning("RegionalHub: accept failed: " + ec.message());
        self->retry_.expires_after(kAcceptRetry);
        self->retry_.async_wait([self](beast::error_code wec) {
          if (!wec) self->Accept();
        });
        return;
      }
      // ReadHeader calls shared_from_this, so the session must already be owned by a shared_ptr.
      std::make_shared<Session>(self->hub_, self->region_, std::move(socket))->ReadHeader();
      self->Accept();
    });
  }

  void Close() {
    beast::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
  }

 private:
  Impl& hub_;
  const int region_;
  tcp::acceptor acceptor_;
  net::steady_timer retry_;
};

RegionalHub::Impl::Answer RegionalHub::Impl::Route(int region, const http::request<http::string_body>& request) {
  std::string_view path(request.target().data(), request.target().size());
  // Drops the query: "/Stats?x=1" is routed as "/Stats". Without a '?', find returns npos and the
  // whole path stays.
  path = path.substr(0, path.find('?'));
  const bool get = request.method() == http::verb::get;
  Answer answer;
  auto methodNotAllowed = [&](const char* allow) {
    answer.status = http::status::method_not_allowed;
    answer.allow = allow;
    answer.body = "Method not allowed\n";
    return answer;
  };

  if (region < 0) {
    // The path is judged before the method, so a POST to an unknown path gets 404 and not 405.
    if (path != kHubListPath) {
      answer.status = http::status::not_found;
      answer.body = "Not found\n";
      return answer;
    }
    if (!get) return methodNotAllowed("GET");
    answer.contentType = "application/json";
    answer.body = RegionalHubsJson(regions);
    return answer;
  }

  if (path == "/") {
    if (!get) return methodNotAllowed("GET");
    std::lock_guard lock(mutex);
    answer.body = WorldListDocument(servers, options.devRows);
    return answer;
  }
  // rfind from position 0 can match only at the start, which makes this a prefix test. The rest is
  // the exact map key, with no percent-decoding.
  if (path.rfind(kCertificatePrefix, 0) == 0) {
    if (!get) return methodNotAllowed("GET");
    const std::string name(path.substr(kCertificatePrefix.size()));
    std::lock_guard lock(mutex);
    const auto found = certificates.find(name);
    if (found == certificates.end()) {
      answer.status = http::status::not_found;
      answer.body = "No certificate for this server\n";
      return answer;
    }
    answer.contentType = "application/x-pem-file";
    answer.body = found->second;
    return answer;
  }
  if (path == kStatsPath) {
    if (request.method() != http::verb::post) return methodNotAllowed("POST");
    const auto contentType = request[http::field::content_type];
    const auto stored = stats.Store(std::string_view(contentType.data(), contentType.size()), request.body());
    // The store decides the outcome; its status number becomes the HTTP status as it is.
    answer.status = static_cast<http::status>(stored.status);
    answer.body = stored.message;
    return answer;
  }
  answer.status = http::status::not_found;
  answer.body = "Not found\n";
  return answer;
}

RegionalHub::RegionalHub(HubOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

RegionalHub::~RegionalHub() { Stop(); }

// The options are checked before anything is opened, so a rejected one leaves the hub stopped.
bool RegionalHub::Start(std::string& error) {
  if (impl_->io) {
    error = "the hub is already running";
    return false;
  }
  const HubOptions& o = impl_->options;
  if (o.regions < 0 || o.regions > kMaxRegions) {
    error = "the region count must be between 0 and " + std::to_string(kMaxRegions);
    return false;
  }
  for (const int delay : o.regionDelaysMs) {
    if (delay < 0 || delay > kMaxDelayMs) {
      error = "region delays must be between 0 and " + std::to_string(kMaxDelayMs) + " ms";
      return false;
    }
  }
  // List port 65500 with 35 regions just fits, ending at 65535; 36 regions are refused. With port
  // 0 the system picks each port, so there is no range to check.
  if (o.listPort != 0 && static_cast<int>(o.listPort) + o.regions > 65535) {
    error = "the region ports after the list port " + std::to_string(o.listPort) + " run past 65535";
    return false;
  }
  beast::error_code ec;
  const auto address = net::ip::make_address(o.address, ec);
  if (ec) {
    error = "the hub address \"" + o.address + "\" is not an IP address";
    return false;
  }

  impl_->io = std::make_unique<net::io_context>(1);
  for (int i = -1; i < o.regions; ++i) {
    // With list port 8000, i = −1 gives 8000 itself, region 0 gets 8001 and region 1 gets 8002.
    const uint16_t port = o.listPort == 0 ? 0 : static_cast<uint16_t>(o.listPort + 1 + i);
    auto listener = std::make_shared<Impl::Listener>(*impl_, i, *impl_->io);
    if (!listener->Bind(tcp::endpoint(address, port), error)) {
      listener.reset();  // its sockets must go before the context they belong to
      // Releases the listeners bound so far and clears io, so Start can be called again.
      Stop();
      return false;
    }
    impl_->listeners.push_back(std::move(listener));
  }

  impl_->regions.clear();
  for (int i = 0; i < o.regions; ++i) {
    // Read back from the listener, because the requested port may have been 0.
    const uint16_t port = impl_->listeners[static_cast<size_t>(i) + 1]->port();
    const std::string number = std::to_string(i + 1);
    impl_->regions.push_back(HubRegion{"local-" + number, "Local region " + number,
                                       o.address + ":" + std::to_string(port),
                                       "this machine, port " + std::to_string(port), kLocalRegionImage});
  }
  // Pending accepts must be queued before the thread starts: run() returns at once when the
  // context has no work.
  for (auto& listener : impl_->listeners) listener->Accept();
  impl_->thread = std::thread([io = impl_->io.get()] { io->run(); });
  return true;
}

// The thread is joined first, so no handler runs while the listeners and the context go away.
// Answers still waiting out a delay are dropped. A second call does nothing.
void RegionalHub::Stop() {
  if (!impl_->io) return;
  impl_->io->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  for (auto& listener : impl_->listeners) listener->Close();
  impl_->listeners.clear();
  // Destroying the context drops the pending handlers and with them every open connection.
  impl_->io.reset();
}

uint16_t RegionalHub::listPort() const { return impl_->listeners.empty() ? 0 : impl_->listeners.front()->port(); }

std::vector<uint16_t> RegionalHub::regionPorts() const {
  std::vector<uint16_t> ports;
  for (size_t i = 1; i < impl_->listeners.size(); ++i) ports.push_back(impl_->listeners[i]->port());
  return ports;
}

std::vector<std::string> RegionalHub::regionAddresses() const {
  std::vector<std::string> addresses;
  for (const auto& region : impl_->regions) addresses.push_back(region.ipPort);
  return addresses;
}

// Replaces the whole list; the next world list request shows the new rows.
void RegionalHub::SetServers(std::vector<HubServerRow> servers) {
  std::lock_guard lock(impl_->mutex);
  impl_->servers = std::move(servers);
}

// A second certificate under the same name replaces the first.
void RegionalHub::AddCertificate(std::string commonName, std::string pem) {
  std::lock_guard lock(impl_->mutex);
  impl_->certificates[std::move(commonName)] = Trim(pem);
}

std::optional<StatsStore::StoredReport> RegionalHub::NewestStatsReport() { return impl_->stats.Newest(); }

}  // namespace devserver
