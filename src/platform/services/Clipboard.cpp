/*
 * Forwards clipboard calls to one shared backend, starting with a headless one that logs each
 * call, discards text and reads back an empty string.
 */
#include "platform/services/Clipboard.h"

#include "platform/services/Debug.h"

namespace engine {
namespace {

class HeadlessClipboard final : public ClipboardBackend {
 public:
  void SetText(std::string_view) override { Report(); }
  std::string GetText() override {
    Report();
    return {};
  }

 private:
  static void Report() { Debug::Log("Clipboard: no clipboard in headless mode"); }
};

std::shared_ptr<ClipboardBackend>& backend() {
  static std::shared_ptr<ClipboardBackend> instance = std::make_shared<HeadlessClipboard>();
  return instance;
}

}  // namespace

void Clipboard::SetText(std::string_view text) { backend()->SetText(text); }
std::string Clipboard::GetText() { return backend()->GetText(); }

void Clipboard::SetBackend(std::shared_ptr<ClipboardBackend> replacement) {
  // Null is replaced here, so the stored backend is never null and SetText and GetText can call
  // through it unchecked.
  backend() = replacement ? std::move(replacement) : std::make_shared<HeadlessClipboard>();
}

void Clipboard::ResetStatics() { SetBackend(nullptr); }

}  // namespace engine
