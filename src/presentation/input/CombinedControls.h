#pragma once
// The game's one input action set, built from the JSON description it carries: the "Player" map
// (movement, look sources, the sixteen buttons of the input record, touches, mouse buttons) and the
// "UI" map (interface navigation and pointing). Every map and action is looked up by name once, at
// construction, and a missing one fails the construction.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "presentation/input/InputActionReference.h"

namespace engine {
class InputDevice;
}

class CombinedControls {
 public:
  // The embedded description the default set is built from.
  static const char* const Json;

  // Throws std::invalid_argument when the description is not valid or lacks a map or action by name.
  CombinedControls();
  explicit CombinedControls(const std::string& json);
  CombinedControls(const CombinedControls&) = delete;
  CombinedControls& operator=(const CombinedControls&) = delete;
  ~CombinedControls();

  // A view of the "Player" map, one accessor per action.
  class PlayerActions {
   public:
    explicit PlayerActions(CombinedControls& wrapper) : wrapper_(&wrapper) {}
    engine::InputAction* Move() const { return wrapper_->m_Player_Move; }
    engine::InputAction* Look_Mouse() const { return wrapper_->m_Player_Look_Mouse; }
    engine::InputAction* Look_Stick() const { return wrapper_->m_Player_Look_Stick; }
    engine::InputAction* Look_Touch0() const { return wrapper_->m_Player_Look_Touch0; }
    engine::InputAction* Look_Touch1() const { return wrapper_->m_Player_Look_Touch1; }
    engine::InputAction* Look_Touch2() const { return wrapper_->m_Player_Look_Touch2; }
    engine::InputAction* Button_North() const { return wrapper_->m_Player_Button_North; }
    engine::InputAction* Button_East() const { return wrapper_->m_Player_Button_East; }
    engine::InputAction* Button_South() const { return wrapper_->m_Player_Button_South; }
    engine::InputAction* Button_West() const { return wrapper_->m_Player_Button_West; }
    engine::InputAction* DPad_Up() const { return wrapper_->m_Player_DPad_Up; }
    engine::InputAction* DPad_Right() const { return wrapper_->m_Player_DPad_Right; }
    engine::InputAction* DPad_Down() const { return wrapper_->m_Player_DPad_Down; }
    engine::InputAction* DPad_Left() const { return wrapper_->m_Player_DPad_Left; }
    engine::InputAction* ThumbStick_Left() const { return wrapper_->m_Player_ThumbStick_Left; }
    engine::InputAction* ThumbStick_Right() const { return wrapper_->m_Player_ThumbStick_Right; }
    engine::InputAction* Shoulder_Left() const { return wrapper_->m_Player_Shoulder_Left; }
    engine::InputAction* Shoulder_Right() const { return wrapper_->m_Player_Shoulder_Right; }
    engine::InputAction* Trigger_Left() const { return wrapper_->m_Player_Trigger_Left; }
    engine::InputAction* Trigger_Right() const { return wrapper_->m_Player_Trigger_Right; }
    engine::InputAction* LMB() const { return wrapper_->m_Player_LMB; }
    engine::InputAction* RMB() const { return wrapper_->m_Player_RMB; }
    engine::InputAction* Touch0() const { return wrapper_->m_Player_Touch0; }
    engine::InputAction* Touch1() const { return wrapper_->m_Player_Touch1; }
    engine::InputAction* Touch2() const { return wrapper_->m_Player_Touch2; }

    engine::InputActionMap* Get() const { return wrapper_->m_Player; }
    void Enable() const;
    void Disable() const;

   private:
    CombinedControls* wrapper_;
  };

  // A view of the "UI" map; nothing in the client reads its actions one by one.
  class UIActions {
   public:
    explicit UIActions(CombinedControls& wrapper) : wrapper_(&wrapper) {}
    engine::InputActionMap* Get() const { return wrapper_->m_UI; }
    void Enable() const;
    void Disable() const;

   private:
    CombinedControls* wrapper_;
  };

  PlayerActions Player() { return PlayerActions(*this); }
  UIActions UI() { return UIActions(*this); }

  // Null after Dispose.
  engine::InputActionAsset* asset() const { return asset_.get(); }
  void SetBindingMask(std::optional<std::string> group);
  void SetDevices(std::optional<std::vector<engine::InputDevice*>> devices);
  const std::vector<engine::InputControlScheme>& controlSchemes() const;
  // Every action, map by map; none after Dispose.
  std::vector<engine::InputAction*> actions() const;
  // Destroys the action set: its actions stop notifying, every reference to them reads as none and
  // the maps and actions above read as null.
  void Dispose();

  // A reference to one of this set's actions that expires with the set; none for an action of another set.
  InputActionReference Reference(engine::InputAction* action) const;

 private:
  struct ActionSlot {
    const char* name;
    engine::InputAction* CombinedControls::*field;
  };
  static const ActionSlot kPlayerSlots[];
  static const ActionSlot kUISlots[];

  std::shared_ptr<engine::InputActionAsset> asset_;
  engine::InputActionMap* m_Player = nullptr;
  engine::InputAction* m_Player_Move = nullptr;
  engine::InputAction* m_Player_Look_Mouse = nullptr;
  engine::InputAction* m_Player_Look_Stick = nullptr;
  engine::InputAction* m_Player_Look_Touch0 = nullptr;
  engine::InputAction* m_Player_Look_Touch1 = nullptr;
  engine::InputAction* m_Player_Look_Touch2 = nullptr;
  engine::InputAction* m_Player_Button_North = nullptr;
  engine::InputAction* m_Player_Button_East = nullptr;
  engine::InputAction* m_Player_Button_South = nullptr;
  engine::InputAction* m_Player_Button_West = nullptr;
  engine::InputAction* m_Player_DPad_Up = nullptr;
  engine::InputAction* m_Player_DPad_Right = nullptr;
  engine::InputAction* m_Player_DPad_Down = nullptr;
  engine::InputAction* m_Player_DPad_Left = nullptr;
  engine::InputAction* m_Player_ThumbStick_Left = nullptr;
  engine::InputAction* m_Player_ThumbStick_Right = nullptr;
  engine::InputAction* m_Player_Shoulder_Left = nullptr;
  engine::InputAction* m_Player_Shoulder_Right = nullptr;
  engine::InputAction* m_Player_Trigger_Left = nullptr;
  engine::InputAction* m_Player_Trigger_Right = nullptr;
  engine::InputAction* m_Player_LMB = nullptr;
  engine::InputAction* m_Player_RMB = nullptr;
  engine::InputAction* m_Player_Touch0 = nullptr;
  engine::InputAction* m_Player_Touch1 = nullptr;
  engine::InputAction* m_Player_Touch2 = nullptr;
  engine::InputActionMap* m_UI = nullptr;
  engine::InputAction* m_UI_Navigate = nullptr;
  engine::InputAction* m_UI_Submit = nullptr;
  engine::InputAction* m_UI_Cancel = nullptr;
  engine::InputAction* m_UI_Point = nullptr;
  engine::InputAction* m_UI_Click = nullptr;
  engine::InputAction* m_UI_ScrollWheel = nullptr;
  engine::InputAction* m_UI_MiddleClick = nullptr;
  engine::InputAction* m_UI_RightClick = nullptr;
  engine::InputAction* m_UI_TrackedDevicePosition = nullptr;
  engine::InputAction* m_UI_TrackedDeviceOrientation = nullptr;
};
