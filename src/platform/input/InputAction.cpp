/*
 * Turns the state of input controls into started, performed and canceled callbacks for one named
 * action. Enable() calls Resolve(), which matches the map's bindings against the available devices
 * and builds a list of sources, each a single control or a composite of four directions.
 * Evaluate() then reads the sources, picks the most actuated one and moves the phase along
 * according to the action type; PassThrough actions skip the contest and report each source by
 * itself. When the device list has changed, Evaluate() first calls Refresh() to rebuild the
 * sources while keeping the state of those that remain. Phase, value and active control are shared
 * by all these steps and are set before a callback fires.
 */
#include "platform/input/InputAction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputControl.h"
#include "platform/input/InputControlPath.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {

namespace {

// A button released to below this share of its press point counts as let go (stops analog chatter).
constexpr float kReleaseShare = 0.75f;

// Uses the absolute value for floats, so an axis at -1 competes as strongly as one at 1.
float Magnitude(const InputValue& v) {
  if (!v.hasValue) return 0;
  return v.isVector ? v.vector.magnitude() : std::fabs(v.vector.x);
}

// Compares the flags too, so an empty value differs from a present zero.
bool Same(const InputValue& a, const InputValue& b) {
  return a.hasValue == b.hasValue && a.isVector == b.isVector && a.vector.Equals(b.vector);
}

std::string Lowered(std::string text) {
  // The cast to unsigned char is required: std::tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

template <>
float InputValue::As<float>(const std::string& what) const {
  // Tested before the kind, so a handler for canceled, whose value is empty, can read either type
  // without an exception.
  if (!hasValue) return 0;
  if (isVector) throw std::invalid_argument("cannot read the 2-vector value of '" + what + "' as a float");
  return vector.x;
}

template <>
Vector2 InputValue::As<Vector2>(const std::string& what) const {
  if (!hasValue) return {};
  if (!isVector) throw std::invalid_argument("cannot read the float value of '" + what + "' as a 2-vector");
  return vector;
}

InputAction::InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type,
                         std::string expectedControlType, bool initialStateCheck)
    : map_(map),
      name_(std::move(name)),
      id_(std::move(id)),
      type_(type),
      expectedControlType_(std::move(expectedControlType)),
      initialStateCheck_(initialStateCheck) {}

// Tells InputSystem even if the action was never enabled; no canceled callback fires here.
InputAction::~InputAction() { InputSystem::ActionDisabled(this); }

std::vector<const InputBinding*> InputAction::bindings() const {
  std::vector<const InputBinding*> own;
  const auto& all = map_->bindings();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].isPartOfComposite || all[i].action != name_) continue;
    own.push_back(&all[i]);
    // Parts belong to the composite directly before them in the map's list, so the run ends at the
    // first binding that is not a part.
    if (all[i].isComposite)
      for (size_t j = i + 1; j < all.size() && all[j].isPartOfComposite; ++j) own.push_back(&all[j]);
  }
  return own;
}

void InputAction::Enable() {
  if (enabled_) return;
  enabled_ = true;
  phase_ = InputActionPhase::Waiting;
  pressed_ = false;
  value_ = {};
  // Starts from a clean state and resolves before registering, so the sources are ready by the
  // time InputSystem learns of the action.
  Resolve();
  InputSystem::ActionEnabled(this);
}

void InputAction::Disable() {
  if (!enabled_) return;
  InputSystem::ActionDisabled(this);
  enabled_ = false;
  // Phase and control are saved because the lines below clear them, yet the canceled callback
  // still needs them. A PassThrough action stays Performed after a report, so disabling it then
  // also sends canceled.
  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  InputControl* control = activeControl_;
  value_ = {Vector2::zero(), value_.isVector, false};
  activeSource_ = -1;
  activeControl_ = nullptr;
  phase_ = InputActionPhase::Disabled;
  // Fired last, so a handler sees the action already disabled and may enable it again.
  if (inProgress) Fire(canceled_, InputActionPhase::Canceled, control);
}

std::vector<InputControl*> InputAction::controls() const {
  std::vector<InputControl*> all;
  for (const Source& s : sources_) {
    if (s.control) {
      all.push_back(s.control);
      continue;
    }
    const Composite& c = composites_[static_cast<size_t>(s.composite)];
    for (const auto* part : {&c.up, &c.down, &c.left, &c.right}) all.insert(all.end(), part->begin(), part->end());
  }
  return all;
}

void InputAction::Refresh() {
  if (!enabled_) return;
  // Resolve() clears these members, so copies are taken first to match old sources with new ones.
  const std::vector<Source> oldSources = sources_;
  const std::vector<Composite> oldComposites = composites_;
  const int oldActive = activeSource_;
  InputControl* oldControl = activeControl_;
  Resolve();

  // Controls that stay keep their state, so a device coming or going elsewhere does not interrupt a
  // held control.
  const auto same = [&](const Source& a, const Source& b) {
    // A composite has no control of its own, so a composite and a single control never match here.
    // Two composites match when all four direction lists hold the same controls.
    if (a.control || b.control) return a.control == b.control;
    const Composite& x = composites_[static_cast<size_t>(a.composite)];
    const Composite& y = oldComposites[static_cast<size_t>(b.composite)];
    return x.up == y.up && x.down == y.down && x.left == y.left && x.right == y.right;
  };
  int newActive = -1;
  for (size_t i = 0; i < sources_.size(); ++i)
    for (size_t j = 0; j < oldSources.size(); ++j) {
      if (!same(sources_[i], oldSources[j])) continue;
      // The old state is taken over whole, but the composite index must stay the new one, since
      // composites_ was rebuilt and positions may have shifted.
      const int composite = sources_[i].composite;
      sources_[i] = oldSources[j];
      sources_[i].composite = composite;
      if (static_cast<int>(j) == oldActive) newActive = static_cast<int>(i);
      break;
    }

  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  // The source that drove the action is gone, so the action is canceled with the control it had.
  // Resolve() has already cleared the active source and control.
  if (inProgress && newActive < 0) {
    value_ = {Vector2::zero(), value_.isVector, false};
    phase_ = InputActionPhase::Waiting;
    pressed_ = false;
    Fire(canceled_, InputActionPhase::Canceled, oldControl);
    return;
  }
  activeSource_ = newActive;
  activeControl_ = newActive >= 0 ? ControlOf(sources_[static_cast<size_t>(newActive)]) : nullptr;
}

void InputAction::Resolve() {
  sources_.clear();
  composites_.clear();
  activeSource_ = -1;
  activeControl_ = nullptr;
  // Remembers which device list these sources were built from; Evaluate() compares it to know when
  // to refresh.
  resolvedVersion_ = InputSystem::devicesVersion();

  const InputActionAsset* asset = map_->asset();
  std::vector<InputDevice*> devices = InputSystem::devices();
  // An asset with its own device list restricts the search to those devices; without one, every
  // device takes part.
  if (asset && asset->devices())
    std::erase_if(devices, [&](InputDevice* d) {
      const auto& allowed = *asset->devices();
      return std::find(allowed.begin(), allowed.end(), d) == allowed.end();
    });
  const std::optional<std::string> mask = asset ? asset->bindingMask() : std::nullopt;
  // With a mask set, bindings outside that group are dropped. For composites the test is made on
  // each part, not on the composite itself.
  const auto masked = [&](const InputBinding& b) { return mask && !b.HasGroup(*mask); };

  const auto& all = map_->bindings();
  for (size_t i = 0; i < all.size(); ++i) {
    const InputBinding& b = all[i];
    if (b.isPartOfComposite || b.action != name_) continue;
    if (!b.isComposite) {
      if (masked(b)) continue;
      for (InputControl* control : InputControlPath::FindControls(b.path, devices)) {
        Source source;
        source.control = control;
        sources_.push_back(source);
      }
      continue;
    }
    // Takes the text before the parenthesis, or the whole path if there is none:
    // "2DVector(mode=1)" gives "2dvector".
    const std::string kind = Lowered(b.path.substr(0, b.path.find('(')));
    const bool known = kind == "2dvector" || kind == "dpad";
    if (!known) Debug::LogWarning("InputAction: unknown composite '" + b.path + "' on '" + name_ + "'");
    Composite composite;
    const size_t mode = b.path.find("mode=");
    if (mode != std::string::npos) {
      // Reads the single character after "mode=", with a blank standing in when the path ends
      // there, which leads to the warning.
      const char digit = mode + 5 < b.path.size() ? b.path[mode + 5] : ' ';
      if (digit >= '0' && digit <= '2')
        composite.mode = digit - '0';
      else
        Debug::LogWarning("InputAction: unknown composite mode in '" + b.path + "' on '" + name_ + "'");
    }
    for (size_t j = i + 1; j < all.size() && all[j].isPartOfComposite; ++j) {
      const InputBinding& part = all[j];
      if (masked(part)) continue;
      const std::string role = Lowered(part.name);
      std::vector<InputControl*>* into = role == "up"      ? &composite.up
                                         : role == "down"  ? &composite.down
                                         : role == "left"  ? &composite.left
                                         : role == "right" ? &composite.right
                                                           : nullptr;
      if (!into) continue;
      for (InputControl* control : InputControlPath::FindControls(part.path, devices)) into->push_back(control);
    }
    // An unknown composite has had its warnings by now and adds no source.
    if (!known) continue;
    composites_.push_back(std::move(composite));
    Source source;
    source.composite = static_cast<int>(composites_.size() - 1);
    sources_.push_back(source);
  }

  for (Source& s : sources_) {
    const InputValue now = Read(s);
    // Something already held at this moment must not trigger the action by itself. Unless the
    // initial state is to be checked, such a source is muted until its value differs from the one
    // stored in atEnable. PassThrough relies on seen and last instead.
    s.suppressed = !initialStateCheck_ && type_ != InputActionType::PassThrough && Magnitude(now) > 0;
    s.atEnable = now;
    s.seen = !initialStateCheck_;
    s.last = now;
  }
}

InputValue InputAction::Read(const Source& source) const {
  if (source.control) {
    const InputControl& c = *source.control;
    // A float is stored in x, where Magnitude() and As<float>() look for it.
    return c.isVector() ? InputValue{c.ReadVector2(), true, true} : InputValue{{c.ReadFloat(), 0}, false, true};
  }
  const Composite& composite = composites_[static_cast<size_t>(source.composite)];
  const auto part = [&](const std::vector<InputControl*>& controls) {
    float best = 0;
    for (const InputControl* c : controls) {
      const float m = c->magnitude();
      // Mode 0 keeps analog strength; the other modes turn each part into 0 or 1 at the press
      // point.
      const float v = composite.mode == 0 ? m : (m >= ButtonControl::kDefaultPressPoint ? 1.0f : 0.0f);
      best = std::max(best, v);
    }
    return best;
  };
  // Opposite directions cancel out: left and right both at 1 give x = 0. With up and right fully
  // pressed the result is (1, 1), which mode 1 shortens to about (0.71, 0.71) so diagonals are no
  // stronger than straight directions.
  Vector2 v(part(composite.right) - part(composite.left), part(composite.up) - part(composite.down));
  if (composite.mode == 1) v = v.normalized();
  return {v, true, true};
}

InputControl* InputAction::ControlOf(const Source& source) const {
  if (source.control) return source.control;
  // The composite's most actuated part control.
  const Composite& c = composites_[static_cast<size_t>(source.composite)];
  // Stays null when no part is actuated.
  InputControl* best = nullptr;
  float bestMagnitude = 0;
  for (const auto* part : {&c.up, &c.down, &c.left, &c.right})
    for (InputControl* control : *part)
      if (control->magnitude() > bestMagnitude) {
        best = control;
        bestMagnitude = control->magnitude();
      }
  return best;
}

void InputAction::Fire(Event<const CallbackContext&>& event, InputActionPhase phase, InputControl* control) {
  // The context takes value_ as it is now, so callers must update it first. The action's own
  // listeners run before the global ones, and any of them may disable the action.
  const CallbackContext context(this, control, phase, value_);
  event.Invoke(context);
  InputSystem::actionChanged.Invoke(context);
}

void InputAction::Evaluate() {
  if (!enabled_) return;
  if (resolvedVersion_ != InputSystem::devicesVersion()) Refresh();

  // Kept parallel to sources_: the same index means the same source in both.
  std::vector<InputValue> values;
  values.reserve(sources_.size());
  for (Source& s : sources_) {
    InputValue v = Read(s);
    // A button held at 1 since enabling counts as empty until it moves. Its release lifts the
    // suppression, and the next press then works normally.
    if (s.suppressed) {
      if (Same(v, s.atEnable))
        v = {};
      else
        s.suppressed = false;
    }
    values.push_back(v);
  }

  if (type_ == InputActionType::PassThrough) {
    // Tests enabled_ on every round because a callback may disable the action midway.
    for (size_t i = 0; i < sources_.size() && enabled_; ++i) {
      Source& s = sources_[i];
      // A source seen before reports any change, including its return to zero. One not yet seen,
      // as happens with the initial state check, reports only if it is actuated.
      const bool report = s.seen ? !Same(values[i], s.last) : Magnitude(values[i]) > 0;
      s.seen = true;
      s.last = values[i];
      if (!report) continue;
      activeSource_ = static_cast<int>(i);
      activeControl_ = ControlOf(s);
      value_ = values[i];
      phase_ = InputActionPhase::Performed;
      Fire(performed_, InputActionPhase::Performed, activeControl_);
    }
    return;
  }

  int best = -1;
  float bestMagnitude = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const float m = Magnitude(values[i]);
    const bool current = static_cast<int>(i) == activeSource_;
    // On a tie the current source wins, so the action does not jump between equally pressed
    // controls. If sources 0 and 1 both read 1 and 1 is active, 0 is chosen first and then
    // replaced by 1.
    if (m > bestMagnitude || (m > 0 && m == bestMagnitude && current)) {
      best = static_cast<int>(i);
      bestMagnitude = m;
    }
  }

  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  // Every source is at rest or suppressed, which ends an action in progress. For a button this is
  // what sends canceled; dropping below the release level alone does not.
  if (best < 0) {
    if (!inProgress) return;
    InputControl* control = activeControl_;
    value_ = {Vector2::zero(), value_.isVector, false};
    activeSource_ = -1;
    activeControl_ = nullptr;
    pressed_ = false;
    phase_ = InputActionPhase::Waiting;
    Fire(canceled_, InputActionPhase::Canceled, control);
    return;
  }

  const InputValue now = values[static_cast<size_t>(best)];
  // Must be worked out before the next lines overwrite the active source and value it compares
  // against.
  const bool changed = best != activeSource_ || !Same(now, value_);
  activeSource_ = best;
  activeControl_ = ControlOf(sources_[static_cast<size_t>(best)]);
  value_ = now;

  if (!inProgress) {
    phase_ = InputActionPhase::Started;
    Fire(started_, InputActionPhase::Started, activeControl_);
    // The started callback may have disabled the action, and performed must not follow then.
    if (!enabled_) return;
    if (type_ == InputActionType::Value) {
      phase_ = InputActionPhase::Performed;
      Fire(performed_, InputActionPhase::Performed, activeControl_);
      return;
    }
  } else if (type_ == InputActionType::Value) {
    // A value held still sends nothing; a new value or a switch to another source sends performed
    // again.
    if (changed) Fire(performed_, InputActionPhase::Performed, activeControl_);
    return;
  }

  // Button: performed once per press, with hysteresis on release.
  const float pressPoint = ButtonControl::kDefaultPressPoint;
  // With a press point of 0.5, for example, 0.6 performs and 0.4 still counts as held, since
  // release needs less than 0.375. After a dip to 0.3, reaching 0.5 performs again.
  if (!pressed_ && bestMagnitude >= pressPoint) {
    pressed_ = true;
    phase_ = InputActionPhase::Performed;
    Fire(performed_, InputActionPhase::Performed, activeControl_);
  } else if (pressed_ && bestMagnitude < pressPoint * kReleaseShare) {
    pressed_ = false;
    // Goes back to Started without a callback, because the control is still partly actuated; a
    // further press performs without a second started.
    phase_ = InputActionPhase::Started;
  }
}

// The body is empty, so no properties or methods are registered for the type here.
VANTREL_REFLECT_AS(InputAction::CallbackContext, CallbackContext) {}

}  // namespace engine
