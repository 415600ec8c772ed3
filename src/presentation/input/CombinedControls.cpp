/*
 * Parses the JSON into one asset and copies its maps and actions into the raw pointers that the
 * accessors hand out. Two tables pair action names with the members that hold them; the
 * constructor and Dispose both walk them, so filling and clearing cover the same members. The
 * asset owns what the pointers refer to. Once Dispose has dropped it, the remaining calls do
 * nothing or return empty results.
 */
#include "presentation/input/CombinedControls.h"

#include <stdexcept>

// A new action needs a row here as well as its member and accessor: without a row the member stays
// null. A name that the "Player" map lacks makes construction throw.
const CombinedControls::ActionSlot CombinedControls::kPlayerSlots[] = {
    {"Move", &CombinedControls::m_Player_Move},
    {"Look_Mouse", &CombinedControls::m_Player_Look_Mouse},
    {"Look_Stick", &CombinedControls::m_Player_Look_Stick},
    {"Look_Touch0", &CombinedControls::m_Player_Look_Touch0},
    {"Look_Touch1", &CombinedControls::m_Player_Look_Touch1},
    {"Look_Touch2", &CombinedControls::m_Player_Look_Touch2},
    {"Button_North", &CombinedControls::m_Player_Button_North},
    {"Button_East", &CombinedControls::m_Player_Button_East},
    {"Button_South", &CombinedControls::m_Player_Button_South},
    {"Button_West", &CombinedControls::m_Player_Button_West},
    {"DPad_Up", &CombinedControls::m_Player_DPad_Up},
    {"DPad_Right", &CombinedControls::m_Player_DPad_Right},
    {"DPad_Down", &CombinedControls::m_Player_DPad_Down},
    {"DPad_Left", &CombinedControls::m_Player_DPad_Left},
    {"ThumbStick_Left", &CombinedControls::m_Player_ThumbStick_Left},
    {"ThumbStick_Right", &CombinedControls::m_Player_ThumbStick_Right},
    {"Shoulder_Left", &CombinedControls::m_Player_Shoulder_Left},
    {"Shoulder_Right", &CombinedControls::m_Player_Shoulder_Right},
    {"Trigger_Left", &CombinedControls::m_Player_Trigger_Left},
    {"Trigger_Right", &CombinedControls::m_Player_Trigger_Right},
    {"LMB", &CombinedControls::m_Player_LMB},
    {"RMB", &CombinedControls::m_Player_RMB},
    {"Touch0", &CombinedControls::m_Player_Touch0},
    {"Touch1", &CombinedControls::m_Player_Touch1},
    {"Touch2", &CombinedControls::m_Player_Touch2},
};

const CombinedControls::ActionSlot CombinedControls::kUISlots[] = {
    {"Navigate", &CombinedControls::m_UI_Navigate},
    {"Submit", &CombinedControls::m_UI_Submit},
    {"Cancel", &CombinedControls::m_UI_Cancel},
    {"Point", &CombinedControls::m_UI_Point},
    {"Click", &CombinedControls::m_UI_Click},
    {"ScrollWheel", &CombinedControls::m_UI_ScrollWheel},
    {"MiddleClick", &CombinedControls::m_UI_MiddleClick},
    {"RightClick", &CombinedControls::m_UI_RightClick},
    {"TrackedDevicePosition", &CombinedControls::m_UI_TrackedDevicePosition},
    {"TrackedDeviceOrientation", &CombinedControls::m_UI_TrackedDeviceOrientation},
};

CombinedControls::CombinedControls() : CombinedControls(Json) {}

// If a lookup throws, the destructor does not run, but the asset_ member is already built and
// still releases the asset.
CombinedControls::CombinedControls(const std::string& json) : asset_(engine::InputActionAsset::FromJson(json)) {
  m_Player = asset_->FindActionMap("Player", true);
  for (const ActionSlot& slot : kPlayerSlots) this->*slot.field = m_Player->FindAction(slot.name, true);
  m_UI = asset_->FindActionMap("UI", true);
  for (const ActionSlot& slot : kUISlots) this->*slot.field = m_UI->FindAction(slot.name, true);
}

CombinedControls::~CombinedControls() { Dispose(); }

// The view holds only the wrapper's address and reads m_Player at each call, so a view taken
// before Dispose finds null and does nothing.
void CombinedControls::PlayerActions::Enable() const {
  if (wrapper_->m_Player) wrapper_->m_Player->Enable();
}

void CombinedControls::PlayerActions::Disable() const {
  if (wrapper_->m_Player) wrapper_->m_Player->Disable();
}

void CombinedControls::UIActions::Enable() const {
  if (wrapper_->m_UI) wrapper_->m_UI->Enable();
}

void CombinedControls::UIActions::Disable() const {
  if (wrapper_->m_UI) wrapper_->m_UI->Disable();
}

void CombinedControls::SetBindingMask(std::optional<std::string> group) {
  if (asset_) asset_->SetBindingMask(std::move(group));
}

void CombinedControls::SetDevices(std::optional<std::vector<engine::InputDevice*>> devices) {
  if (asset_) asset_->SetDevices(std::move(devices));
}

const std::vector<engine::InputControlScheme>& CombinedControls::controlSchemes() const {
  // Static, so that the reference returned after Dispose outlives the call.
  static const std::vector<engine::InputControlScheme> none;
  return asset_ ? asset_->controlSchemes() : none;
}

std::vector<engine::InputAction*> CombinedControls::actions() const {
  return asset_ ? asset_->actions() : std::vector<engine::InputAction*>();
}

void CombinedControls::Dispose() {
  // The pointers do not own their targets, so they are cleared before the asset goes. The
  // destructor repeats this after an explicit Dispose and then only writes nulls again.
  m_Player = nullptr;
  m_UI = nullptr;
  for (const ActionSlot& slot : kPlayerSlots) this->*slot.field = nullptr;
  for (const ActionSlot& slot : kUISlots) this->*slot.field = nullptr;
  asset_.reset();
}

InputActionReference CombinedControls::Reference(engine::InputAction* action) const {
  // asset_ is tested first: after Dispose an action pointer kept by a caller may dangle and must
  // not be read.
  if (!asset_ || !action || !action->actionMap() || action->actionMap()->asset() != asset_.get()) return {};
  // The shared pointer points at the action but shares the asset's ownership count. Returned as a
  // weak pointer, it adds no lasting owner: the count goes from 1 to 2 and back to 1, and the
  // reference expires when Dispose takes it to 0.
  return std::shared_ptr<engine::InputAction>(asset_, action);
}
