#pragma once
// The system clipboard through a replaceable backend; headless runs have none.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual void SetText(std::string_view text) = 0;
  virtual std::string GetText() = 0;
};

class Clipboard {
 public:
  static void SetText(std::string_view text);
  static std::string GetText();
  // Null restores the headless backend.
  static void SetBackend(std::shared_ptr<ClipboardBackend> backend);

  static void ResetStatics();
};

}  // namespace engine
