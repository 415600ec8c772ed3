#pragma once
// A loopback HTTP server for tests: binds 127.0.0.1 on a free port, answers with canned responses by
// request target (404 for anything else), records every request, and stops in its destructor.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace support {

struct HttpTestRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

struct HttpTestResponse {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::map<std::string, std::string> headers;
  // Held back this long before answering (the server stops waiting when it shuts down).
  std::chrono::milliseconds delay{0};
};

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  void Respond(std::string target, HttpTestResponse response);
  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + target
  std::string Url(std::string_view target) const;
  std::vector<HttpTestRequest> requests() const;

 private:
  struct Impl;
  void Run();
  void Serve();
  HttpTestResponse ResponseFor(const std::string& target) const;

  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  int serving_ = -1;  // descriptor of the connection being answered, shut down to stop a blocked read
  std::map<std::string, HttpTestResponse> responses_;
  std::vector<HttpTestRequest> requests_;
  std::thread thread_;
};

// A loopback port with nothing listening on it (connections are refused).
std::uint16_t UnusedLoopbackPort();

}  // namespace support
