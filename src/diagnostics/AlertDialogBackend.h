#pragma once
// A native dialog with up to three buttons. The desktop window and an Android port implement it; without
// one, programs answer from a setting (see AndroidUtility).

#include <functional>
#include <optional>
#include <string>

struct AlertDialogRequest {
  std::string description;
  // An absent name means no such button.
  std::optional<std::string> positiveButtonName;
  std::optional<std::string> negativeButtonName;
  std::optional<std::string> neutralButtonName;
};

class AlertDialogBackend {
 public:
  // Button indices passed to the click callback.
  static constexpr int PositiveButton = 0;
  static constexpr int NegativeButton = 1;
  static constexpr int NeutralButton = 2;

  virtual ~AlertDialogBackend() = default;

  // Shows the dialog; calls onClick once with the pressed button's index, on the main thread.
  virtual void Show(const AlertDialogRequest& request, std::function<void(int)> onClick) = 0;
};
