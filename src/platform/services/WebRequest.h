#pragma once
// HTTP and HTTPS requests, driven by WebRequestService::Poll on the main thread (no threads of our own).
//
//   auto request = WebRequest::Get(url);
//   request->timeout = 5;
//   request->Send();
//   ... each frame: if (request->isDone()) use request->result(), text(), error() ...
//
// A routine waits for one with `co_await *request` (or `co_await request.get()`).
//
// Only http and https are fetched, redirects included; any other address completes at once with a
// connection error "Unsupported protocol".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
// The engine's name of a result kind ("ConnectionError"), as error texts show it.
std::string_view WebRequestResultName(WebRequestResult result);

// Fields and file parts of a multipart/form-data POST.
class WebForm {
 public:
  struct Part {
    std::string name;
    std::string data;
    std::string fileName;  // set for file parts only
    std::string mimeType;  // set for file parts only
    bool isFile = false;
  };

  // Field name of a file part added without one.
  static constexpr std::string_view kDefaultFileField = "file";

  void AddField(std::string name, std::string value);
  // Empty arguments take the defaults: field "file", file name "<field>.dat", "application/octet-stream".
  void AddBinaryData(std::string fieldName, std::vector<std::uint8_t> data, std::string fileName = {},
                     std::string mimeType = {});
  void AddBinaryData(std::string fieldName, std::string_view data, std::string fileName = {},
                     std::string mimeType = {});

  const std::vector<Part>& parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  struct Token {};

 public:
  // Bodies beyond this size fail as a data processing error rather than fill memory.
  static constexpr std::size_t kMaxResponseBytes = 64u * 1024u * 1024u;

  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Post(std::string url, WebForm form);

  WebRequest(Token, std::string method, std::string url, WebForm form);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Seconds for the whole transfer; 0 waits as long as it takes.
  int timeout = 0;

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

  // Ignored (with an error line) after Send or when the name or value could break the header block.
  void SetRequestHeader(std::string_view name, std::string_view value);

  // Starts the transfer; returns this request for chaining.
  std::shared_ptr<WebRequest> Send();
  // Stops a running transfer; it completes as a connection error "Request aborted".
  void Abort();

  bool isDone() const { return done_; }
  WebRequestResult result() const { return result_; }
  // curl's message for connection errors, the status line ("HTTP/1.1 404 Not Found") for protocol errors;
  // data processing errors are bodies too large to keep or that cannot be decoded.
  const std::string& error() const { return error_; }
  long responseCode() const { return responseCode_; }
  // The response body (also kept for protocol errors).
  std::string text() const { return std::string(body_.begin(), body_.end()); }
  const std::vector<std::uint8_t>& data() const { return body_; }
  // 0 .. 1; 1 once done.
  float downloadProgress() const;

  // Called once from WebRequestService::Poll after the request is done.
  void OnCompleted(std::function<void(WebRequest&)> callback) { onCompleted_ = std::move(callback); }

 private:
  friend class WebRequestService;
  struct Transfer;

  // The curl easy handle of the running transfer, or null.
  void* curlHandle() const;
  void ReleaseTransfer();

  void Fail(WebRequestResult result, std::string error);
  void Finish(int curlCode);
  void NotifyCompleted();
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

  std::string method_;
  std::string url_;
  WebForm form_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::unique_ptr<Transfer> transfer_;
  bool sent_ = false;
  bool done_ = false;
  bool tooLarge_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::string statusLine_;
  std::vector<std::uint8_t> body_;
  std::function<void(WebRequest&)> onCompleted_;
};

}  // namespace engine
