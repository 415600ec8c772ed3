/*
 * Carries one HTTP request from its setup to a final result, using a libcurl easy handle that
 * WebRequestService drives. Send checks the address, configures the handle and passes the request
 * to the service; curl then calls OnHeader and OnBody with what arrives, and Finish turns curl's
 * code and the HTTP status into a result. The handle and the lists it refers to live in Transfer,
 * which exists only while a transfer is running. A request is sent once at most, and its result is
 * final once done_ is set.
 */
#include "platform/services/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/services/WebRequestService.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 8;
constexpr const char* kAllowedProtocols = "http,https";
// Loopback never goes through a proxy, whatever the environment says.
constexpr const char* kNoProxy = "localhost,127.0.0.1,::1";
constexpr std::string_view kUnsupportedProtocol = "Unsupported protocol";

bool IsHttpAddress(std::string_view url) {
  std::string head(url.substr(0, std::min<std::size_t>(url.size(), 8)));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Accepts visible ASCII except the colon, which would end the name early in the "name: value"
// line.
bool IsHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c > 0x20 && c < 0x7f && c != ':';
  });
}

bool IsHeaderValue(std::string_view value) {
  // A line break would start another header, and a zero would cut the text short when it is passed
  // as a C string. The explicit length 3 is needed because the zero would otherwise end the set
  // itself.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
  return std::string(text);
}

}  // namespace

std::string_view WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: break;
  }
  return "DataProcessingError";
}

struct WebRequest::Transfer {
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    // The easy handle goes first because it still refers to the form and the header list. Both
    // free functions accept null.
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
  }
};

void WebForm::AddField(std::string name, std::string value) {
  parts_.push_back(Part{std::move(name), std::move(value), {}, {}, false});
}

void WebForm::AddBinaryData(std::string fieldName, std::vector<std::uint8_t> data, std::string fileName,
                            std::string mimeType) {
  AddBinaryData(std::move(fieldName), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                std::move(fileName), std::move(mimeType));
}

void WebForm::AddBinaryData(std::string fieldName, std::string_view data, std::string fileName, std::string mimeType) {
  if (fieldName.empty()) fieldName = kDefaultFileField;
  // The field name must be settled first: with both names empty the file becomes "file.dat".
  if (fileName.empty()) fileName = fieldName + ".dat";
  if (mimeType.empty()) mimeType = "application/octet-stream";
  parts_.push_back(Part{std::move(fieldName), std::string(data), std::move(fileName), std::move(mimeType), true});
}

// Get and Post create the request inside a shared_ptr, which shared_from_this in Send and Abort
// depends on.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_shared<WebRequest>(Token{}, "GET", std::move(url), WebForm{});
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, WebForm form) {
  return std::make_shared<WebRequest>(Token{}, "POST", std::move(url), std::move(form));
}

WebRequest::WebRequest(Token, std::string method, std::string url, WebForm form)
    : method_(std::move(method)), url_(std::move(url)), form_(std::move(form)) {}

// Defined here because destroying the unique_ptr needs the complete Transfer type, which the
// header only declares.
WebRequest::~WebRequest() = default;

void* WebRequest::curlHandle() const { return transfer_ ? transfer_->easy : nullptr; }

void WebRequest::ReleaseTransfer() { transfer_.reset(); }

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (sent_) {
    Debug::LogError("WebRequest: header " + std::string(name) + " set after Send; ignored");
    return;
  }
  if (!IsHeaderName(name) || !IsHeaderValue(value)) {
    Debug::LogError("WebRequest: invalid header " + std::string(name) + "; ignored");
    return;
  }
  headers_.emplace_back(name, value);
}

std::shared_ptr<WebRequest> WebRequest::Send() {
  auto self = shared_from_this();
  if (sent_) {
    Debug::LogWarning("WebRequest: " + url_ + " was already sent");
    return self;
  }
  // Set before anything can fail, so a request that fails to start cannot be sent again either.
  sent_ = true;
  if (!IsHttpAddress(url_)) {
    Fail(WebRequestResult::ConnectionError, std::string(kUnsupportedProtocol));
    WebRequestService::Completed(self);
    return self;
  }

  WebRequestService::EnsureCurl();
  transfer_ = std::make_unique<Transfer>();
  CURL* easy = transfer_->easy = curl_easy_init();
  if (easy == nullptr) {
    transfer_.reset();
    Fail(WebRequestResult::ConnectionError, "Cannot create a transfer");
    WebRequestService::Completed(self);
    return self;
  }
  const std::string userAgent = std::string(Application::productName()) + "/" + std::string(Application::version());
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  // The handle carries a plain pointer back to this request, as do the two callbacks below, so the
  // request must outlive the transfer.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  // The address check above sees only the first URL; this applies the same limit to redirect
  // targets.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Keeps libcurl from using signals for timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, kNoProxy);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
  // Refuses a body whose announced length is too large. The length can be missing, so OnBody
  // counts the received bytes as well.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));
  if (timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout) * 1000L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

  for (const auto& [name, value] : headers_) {
    // "Name;" is curl's way to send a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // curl copies the line, so the temporary string may go. The list itself is not copied by the
    // handle and has to stay in Transfer until the handle is gone.
    transfer_->headers = curl_slist_append(transfer_->headers, line.c_str());
  }
  if (transfer_->headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer_->headers);

  if (method_ == "POST") {
    if (form_.parts().empty()) {
      // The size comes first because COPYPOSTFIELDS uses it to decide how much to copy.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, "");
    } else {
      transfer_->mime = curl_mime_init(easy);
      for (const WebForm::Part& part : form_.parts()) {
        curl_mimepart* mp = curl_mime_addpart(transfer_->mime);
        curl_mime_name(mp, part.name.c_str());
        // Passing the size keeps zero bytes inside binary data intact.
        curl_mime_data(mp, part.data.data(), part.data.size());
        if (part.isFile) {
          curl_mime_filename(mp, part.fileName.c_str());
          curl_mime_type(mp, part.mimeType.c_str());
        }
      }
      curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer_->mime);
    }
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  // A request the service does not accept is completed like any other failure, so callers need not
  // treat it separately.
  if (!WebRequestService::Start(self)) {
    transfer_.reset();
    Fail(WebRequestResult::ConnectionError, "Cannot start the transfer");
    WebRequestService::Completed(self);
  }
  return self;
}

void WebRequest::Abort() {
  // A finished request keeps its result.
  if (done_) return;
  auto self = shared_from_this();
  if (transfer_) {
    // Stop has to run while the easy handle still exists; self keeps the request alive in the
    // meantime.
    WebRequestService::Stop(*this);
    transfer_.reset();
  } else {
    WebRequestService::Completed(self);
  }
  // Keeps a request aborted before Send from being started later; Send then only logs a warning.
  sent_ = true;
  Fail(WebRequestResult::ConnectionError, "Request aborted");
}

float WebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  if (!transfer_) return 0.0f;
  curl_off_t total = 0;
  curl_off_t now = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_DOWNLOAD_T, &now);
  // curl reports -1 when the length is unknown, so progress stays 0 until the request is done.
  // With 50 of 200 bytes received it is 0.25.
  if (total <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(now) / static_cast<double>(total)));
}

void WebRequest::Fail(WebRequestResult result, std::string error) {
  done_ = true;
  result_ = result;
  error_ = std::move(error);
}

void WebRequest::Finish(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  // Must be read before the reset, which destroys the handle.
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &responseCode_);
  transfer_.reset();
  done_ = true;
  // Checked first because stopping in OnBody makes curl report a write error, which would
  // otherwise end up as a connection error.
  if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
    Fail(WebRequestResult::DataProcessingError, "Response too large");
  } else if (code == CURLE_BAD_CONTENT_ENCODING) {
    // The server answered, but its body cannot be decoded.
    Fail(WebRequestResult::DataProcessingError, curl_easy_strerror(code));
  } else if (code != CURLE_OK) {
    Fail(WebRequestResult::ConnectionError, curl_easy_strerror(code));
  } else if (responseCode_ >= 400) {
    // curl counts a 404 as a completed transfer, so the status has to be checked separately. If no
    // status line was kept, the text is built from the number, as in "HTTP 404".
    Fail(WebRequestResult::ProtocolError, statusLine_.empty() ? "HTTP " + std::to_string(responseCode_) : statusLine_);
  } else {
    result_ = WebRequestResult::Success;
  }
}

void WebRequest::NotifyCompleted() {
  // The callback is taken out before it runs, so a second notification does not call it again and
  // it may register a new one. The explicit null is needed because a moved-from std::function has
  // no guaranteed state.
  auto callback = std::move(onCompleted_);
  onCompleted_ = nullptr;
  if (callback) callback(*this);
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  const std::size_t n = size * count;
  // A body of exactly the limit is still accepted; the chunk that would exceed it is not stored.
  if (request->body_.size() + n > kMaxResponseBytes) {
    request->tooLarge_ = true;
    return 0;  // stops the transfer
  }
  request->body_.insert(request->body_.end(), data, data + n);
  return n;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  // The last status line wins: redirects and "100 Continue" come before the final answer.
  if (line.rfind("HTTP/", 0) == 0) {
    request->statusLine_ = Trimmed(line);
    // Drops bytes that belong to an earlier answer, so body_ holds only what follows the latest
    // status line.
    request->body_.clear();
  }
  return n;
}

}  // namespace engine
