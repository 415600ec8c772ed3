#pragma once
// Controls of an input device, named as binding paths name them ("leftStick", "up", "touch0",
// "press"). Leaf controls (axes, buttons) hold the state; compound ones (sticks, the d-pad, touches)
// are built from leaves. State is written only by the input system while it applies queued input.

#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

namespace engine {

class InputDevice;

class InputControl {
 public:
  InputControl(std::string name, InputControl* parent, InputDevice* device);
  InputControl(const InputControl&) = delete;
  InputControl& operator=(const InputControl&) = delete;
  virtual ~InputControl() = default;

  const std::string& name() const { return name_; }
  InputControl* parent() const { return parent_; }
  InputDevice* device() const { return device_; }
  const std::vector<InputControl*>& children() const { return children_; }
  // Further names a path may use for this control ("leftCommand" for "leftMeta").
  const std::vector<std::string>& aliases() const { return aliases_; }
  void AddAlias(std::string alias) { aliases_.push_back(std::move(alias)); }
  // Roles such as "Submit" that "{Submit}" paths match.
  const std::vector<std::string>& usages() const { return usages_; }
  void AddUsage(std::string usage) { usages_.push_back(std::move(usage)); }
  // "/Keyboard/w".
  std::string path() const;

  // True when the value is two-dimensional.
  virtual bool isVector() const { return false; }
  virtual float ReadFloat() const { return 0; }
  virtual Vector2 ReadVector2() const { return {}; }
  // How far the control is actuated; 0 at rest.
  float magnitude() const;

  // Writes the state; called while queued input is applied.
  virtual void Write(float value);
  virtual void Write(const Vector2& value);

 protected:
  template <class T>
  T* AddChild(std::string name) {
    auto child = std::make_unique<T>(std::move(name), this, device_);
    T* raw = child.get();
    children_.push_back(raw);
    owned_.push_back(std::move(child));
    return raw;
  }

 private:
  std::string name_;
  InputControl* parent_;
  InputDevice* device_;
  std::vector<InputControl*> children_;
  std::vector<std::unique_ptr<InputControl>> owned_;
  std::vector<std::string> aliases_;
  std::vector<std::string> usages_;
};

class AxisControl : public InputControl {
 public:
  using InputControl::InputControl;
  float ReadFloat() const override { return value_; }
  Vector2 ReadVector2() const override { return {value_, 0}; }
  void Write(float value) override { value_ = value; }
  void Write(const Vector2& value) override { Write(value.x); }
  float value() const { return value_; }

 private:
  float value_ = 0;
};

// A button; analog ones (triggers, stick directions) count as pressed from pressPoint on.
class ButtonControl : public AxisControl {
 public:
  // Half travel: the usual press point for analog buttons; digital ones are 0 or 1.
  static constexpr float kDefaultPressPoint = 0.5f;

  using AxisControl::AxisControl;
  void Write(float value) override;
  using AxisControl::Write;

  float pressPoint() const { return pressPoint_; }
  bool isPressed() const { return ReadFloat() >= pressPoint_; }
  // Went down (or up) during the current input update, even if it came back within it.
  bool wasPressedThisFrame() const;
  bool wasReleasedThisFrame() const;

 private:
  float pressPoint_ = kDefaultPressPoint;
  int pressedUpdate_ = -1;
  int releasedUpdate_ = -1;
};

class KeyControl : public ButtonControl {
 public:
  using ButtonControl::ButtonControl;
};

class Vector2Control : public InputControl {
 public:
  Vector2Control(std::string name, InputControl* parent, InputDevice* device);
  bool isVector() const override { return true; }
  Vector2 ReadVector2() const override { return {x_->value(), y_->value()}; }
  void Write(const Vector2& value) override;
  using InputControl::Write;
  AxisControl& x() const { return *x_; }
  AxisControl& y() const { return *y_; }

 private:
  AxisControl* x_;
  AxisControl* y_;
};

// A stick with its four directions as buttons ("leftStick/up").
class StickControl : public Vector2Control {
 public:
  StickControl(std::string name, InputControl* parent, InputDevice* device);
  void Write(const Vector2& value) override;
  using Vector2Control::Write;
  ButtonControl& up() const { return *up_; }
  ButtonControl& down() const { return *down_; }
  ButtonControl& left() const { return *left_; }
  ButtonControl& right() const { return *right_; }

 private:
  ButtonControl* up_;
  ButtonControl* down_;
  ButtonControl* left_;
  ButtonControl* right_;
};

// Four buttons read together as a vector.
class DpadControl : public InputControl {
 public:
  DpadControl(std::string name, InputControl* parent, InputDevice* device);
  bool isVector() const override { return true; }
  Vector2 ReadVector2() const override;
  // Presses the buttons the vector points to.
  void Write(const Vector2& value) override;
  using InputControl::Write;
  ButtonControl& up() const { return *up_; }
  ButtonControl& down() const { return *down_; }
  ButtonControl& left() const { return *left_; }
  ButtonControl& right() const { return *right_; }

 private:
  ButtonControl* up_;
  ButtonControl* down_;
  ButtonControl* left_;
  ButtonControl* right_;
};

}  // namespace engine
