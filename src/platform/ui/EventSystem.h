#pragma once
// Routes the interface's input: which object is selected (keyboard and gamepad focus, the text field
// being typed in), and what a pointer at a screen position is over, through the shown graphic ray
// casters. The first event system shown is the current one. Pointer positions are reported by whoever
// reads the pointing devices (the input layer, scripts, tests).

#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RaycastResult.h"

namespace engine {

class GameObject;

class EventSystem final : public MonoBehaviour {
  VANTREL_TYPE(EventSystem, MonoBehaviour)

 public:
  // The pointer id of the mouse; touches use their finger id (0 and up).
  static constexpr int MousePointerId = -1;

  EventSystem() = default;

  // The current event system, or null when none is shown.
  static EventSystem* current();
  static void ResetStatics() { systems_.clear(); }

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Selected when the event system starts.
  GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
  void SetFirstSelectedGameObject(GameObject* object) { firstSelected_ = object; }
  // True while a selection change is telling the old and new objects; a change asked for then is refused.
  bool alreadySelecting() const { return alreadySelecting_; }
  // Moves the selection: the controls on the old object are told they lost it, those on the new one
  // that they have it. Null clears it.
  void SetSelectedGameObject(GameObject* selected);

  // Everything the ray casters hit at the screen position, topmost first: by canvas sorting order, then
  // by the canvas drawn later, then by draw order under the canvas.
  std::vector<RaycastResult> RaycastAll(const Vector2& screenPosition) const;

  // Where a pointer is now; a released pointer is over nothing.
  void SetPointerPosition(int pointerId, const Vector2& screenPosition) { pointers_[pointerId] = screenPosition; }
  void ReleasePointer(int pointerId) { pointers_.erase(pointerId); }
  // True when the pointer's last reported position is over a ray-target graphic.
  bool IsPointerOverGameObject(int pointerId = MousePointerId) const;

  // A pointer click at the position: the control under it (on the topmost hit or above it) is selected
  // and clicked; a click elsewhere clears the selection.
  void Click(const Vector2& screenPosition);
  // The submit key: the usable controls on the selected object act on it (a button clicks, a toggle
  // flips, a text field starts or ends its edit).
  void Submit();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  static std::vector<EventSystem*> systems_;

  Ref<GameObject> selected_;
  Ref<GameObject> firstSelected_;
  bool alreadySelecting_ = false;
  std::map<int, Vector2> pointers_;
};

}  // namespace engine
