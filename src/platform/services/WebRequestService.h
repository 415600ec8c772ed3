#pragma once
// Drives every running WebRequest through one curl multi handle. The engine loop calls Poll once per
// frame; completion callbacks run from Poll, on the caller's thread.

#include <cstddef>
#include <memory>

namespace engine {

class WebRequest;

class WebRequestService {
 public:
  // Moves all transfers along without blocking and reports the ones that finished.
  static void Poll();
  static std::size_t activeCount();
  // Aborts every transfer without calling back and releases curl's handles.
  static void Shutdown();
  static void ResetStatics();

 private:
  friend class WebRequest;
  static void EnsureCurl();
  static bool Start(const std::shared_ptr<WebRequest>& request);
  static void Stop(WebRequest& request);
  static void Completed(std::shared_ptr<WebRequest> request);
};

}  // namespace engine
