#pragma once
// An action: a named input the game reads ("Move", "Jump"), fed by its bindings' controls.
//
// Kinds: a Value action follows the most actuated of its controls (started when one leaves rest,
// performed on every change, canceled when all are back at rest); a Button action starts when a
// control leaves rest, performs once per press when it reaches the press point, and cancels on
// release; a PassThrough action performs on every change of any control, with that control's value.
// An action that is not set to check the initial state ignores a control held at enable time until the
// control changes. Disabling an action in progress cancels it.

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/input/InputBinding.h"
#include "platform/math/Vector2.h"
#include "platform/reflection/Reflected.h"

namespace engine {

class InputActionMap;
class InputControl;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// A control's value. Reading one of the other shape (a 2-vector as a float or the reverse) throws
// std::invalid_argument; no value reads as zero of either shape.
struct InputValue {
  Vector2 vector;
  bool isVector = false;
  bool hasValue = false;

  template <class T>
  T As(const std::string& what) const;
};

class InputAction {
 public:
  // Reflected, so that handlers bound in content can take it.
  struct CallbackContext : Reflected {
    VANTREL_TYPE(CallbackContext, Reflected)

   public:
    CallbackContext() = default;
    CallbackContext(InputAction* firing, InputControl* driving, InputActionPhase now, InputValue read)
        : action(firing), control(driving), phase(now), value(read) {}

    InputAction* action = nullptr;
    InputControl* control = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    InputValue value;

    template <class T>
    T ReadValue() const {
      return value.As<T>(action ? action->name() : std::string());
    }
  };

  InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type,
              std::string expectedControlType, bool initialStateCheck);
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;
  // Leaves the input system without notifying anyone.
  ~InputAction();

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionType type() const { return type_; }
  const std::string& expectedControlType() const { return expectedControlType_; }
  bool initialStateCheck() const { return initialStateCheck_; }
  InputActionMap* actionMap() const { return map_; }
  // This action's bindings, in the map's order (composites followed by their parts).
  std::vector<const InputBinding*> bindings() const;

  bool enabled() const { return enabled_; }
  void Enable();
  void Disable();
  InputActionPhase phase() const { return phase_; }

  Event<const CallbackContext&>& started() { return started_; }
  Event<const CallbackContext&>& performed() { return performed_; }
  Event<const CallbackContext&>& canceled() { return canceled_; }

  // The current value: that of the driving control while the action is in progress, else zero.
  template <class T>
  T ReadValue() const {
    return value_.As<T>(name_);
  }
  InputControl* activeControl() const { return activeControl_; }
  // Every control the bindings resolved to.
  std::vector<InputControl*> controls() const;

  // Finds the controls again (devices, the binding mask or the device list changed).
  void Refresh();

 private:
  friend class InputSystem;
  struct Composite {
    int mode = 1;  // 0 analog, 1 digital normalised, 2 digital
    std::vector<InputControl*> up, down, left, right;
  };
  struct Source {
    InputControl* control = nullptr;  // a plain binding's control; null for a composite
    int composite = -1;
    bool suppressed = false;  // held at enable time and ignored until it changes
    InputValue atEnable;
    bool seen = false;  // pass-through: `last` holds a reported value
    InputValue last;
  };

  void Resolve();
  InputValue Read(const Source& source) const;
  void Evaluate();
  void Fire(Event<const CallbackContext&>& event, InputActionPhase phase, InputControl* control);
  InputControl* ControlOf(const Source& source) const;

  InputActionMap* map_;
  std::string name_;
  std::string id_;
  InputActionType type_;
  std::string expectedControlType_;
  bool initialStateCheck_;

  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  bool pressed_ = false;
  int resolvedVersion_ = -1;
  std::vector<Source> sources_;
  std::vector<Composite> composites_;
  int activeSource_ = -1;
  InputControl* activeControl_ = nullptr;
  InputValue value_;
  Event<const CallbackContext&> started_;
  Event<const CallbackContext&> performed_;
  Event<const CallbackContext&> canceled_;
};

template <>
float InputValue::As<float>(const std::string& what) const;
template <>
Vector2 InputValue::As<Vector2>(const std::string& what) const;

}  // namespace engine
