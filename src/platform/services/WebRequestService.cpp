/*
 * Each request is owned by the active map while curl transfers it, then moves to the completed
 * list, from which Poll runs its callback. Stop and Completed feed the same list, so their
 * callbacks wait for a Poll as well. The shared state has no lock, so everything but EnsureCurl
 * has to be called from one thread.
 */
#include "platform/services/WebRequestService.h"

#include <curl/curl.h>

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/services/Debug.h"
#include "platform/services/WebRequest.h"

namespace engine {
namespace {

struct State {
  CURLM* multi = nullptr;
  std::unordered_map<WebRequest*, std::shared_ptr<WebRequest>> active;
  std::vector<std::shared_ptr<WebRequest>> completed;  // done, callback not yet run
};

State& state() {
  static State instance;
  return instance;
}

}  // namespace

void WebRequestService::EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Debug::LogError("WebRequest: curl initialisation failed");
  });
}

bool WebRequestService::Start(const std::shared_ptr<WebRequest>& request) {
  State& s = state();
  if (s.multi == nullptr) s.multi = curl_multi_init();
  if (s.multi == nullptr) return false;
  // The request enters the map only after curl has taken its handle, so a refused request is not
  // kept alive here.
  if (curl_multi_add_handle(s.multi, request->curlHandle()) != CURLM_OK) return false;
  s.active.emplace(request.get(), request);
  return true;
}

void WebRequestService::Stop(WebRequest& request) {
  State& s = state();
  const auto it = s.active.find(&request);
  if (it == s.active.end()) return;
  if (s.multi != nullptr && request.curlHandle() != nullptr) curl_multi_remove_handle(s.multi, request.curlHandle());
  // The pointer is moved on before the erase, so the request keeps an owner throughout.
  s.completed.push_back(std::move(it->second));
  s.active.erase(it);
}

void WebRequestService::Completed(std::shared_ptr<WebRequest> request) {
  state().completed.push_back(std::move(request));
}

void WebRequestService::Poll() {
  State& s = state();
  if (s.multi != nullptr && !s.active.empty()) {
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      // The result is copied out first, because removing the handle invalidates the message curl
      // returned.
      const CURLcode code = msg->data.result;
      WebRequest* raw = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
      curl_multi_remove_handle(s.multi, easy);
      const auto it = s.active.find(raw);
      if (it == s.active.end()) continue;
      std::shared_ptr<WebRequest> request = std::move(it->second);
      s.active.erase(it);
      request->Finish(static_cast<int>(code));
      s.completed.push_back(std::move(request));
    }
  }
  // Callbacks may start new requests; those report on a later Poll.
  std::vector<std::shared_ptr<WebRequest>> ready = std::move(s.completed);
  // A moved-from vector has no guaranteed content, and callbacks may append to this list while the
  // loop walks ready.
  s.completed.clear();
  for (const auto& request : ready) request->NotifyCompleted();
}

std::size_t WebRequestService::activeCount() { return state().active.size(); }

void WebRequestService::Shutdown() {
  State& s = state();
  // With the map emptied first, a Stop made during the loop finds nothing and cannot disturb the
  // iteration.
  std::unordered_map<WebRequest*, std::shared_ptr<WebRequest>> active = std::move(s.active);
  s.active.clear();
  for (auto& [raw, request] : active) {
    if (s.multi != nullptr && request->curlHandle() != nullptr)
      curl_multi_remove_handle(s.multi, request->curlHandle());
    request->ReleaseTransfer();
    // Cleared before Fail, which then has no callback to run.
    request->onCompleted_ = nullptr;
    request->Fail(WebRequestResult::ConnectionError, "Request aborted");
  }
  s.completed.clear();
  // The easy handles must leave the multi handle before it is cleaned up. A later Start creates a
  // new one.
  if (s.multi != nullptr) curl_multi_cleanup(s.multi);
  s.multi = nullptr;
}

void WebRequestService::ResetStatics() { Shutdown(); }

}  // namespace engine
