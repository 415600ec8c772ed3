// STUB (owner: input helper) — replaced by the real input half.
#include "presentation/ClientBehaviour.h"

#define STUB_HANDLERS(name)                                     \
  void ClientBehaviour::Started##name(const CallbackContext&) {} \
  void ClientBehaviour::Cancel##name(const CallbackContext&) {}
STUB_HANDLERS(DPad_Up)
STUB_HANDLERS(DPad_Right)
STUB_HANDLERS(DPad_Down)
STUB_HANDLERS(DPad_Left)
STUB_HANDLERS(Button_North)
STUB_HANDLERS(Button_East)
STUB_HANDLERS(Button_South)
STUB_HANDLERS(Button_West)
STUB_HANDLERS(ThumbStick_Left)
STUB_HANDLERS(ThumbStick_Right)
STUB_HANDLERS(Shoulder_Left)
STUB_HANDLERS(Shoulder_Right)
STUB_HANDLERS(Trigger_Left)
STUB_HANDLERS(Trigger_Right)
STUB_HANDLERS(LMB)
STUB_HANDLERS(RMB)
STUB_HANDLERS(Touch0)
STUB_HANDLERS(Touch1)
STUB_HANDLERS(Touch2)
void ClientBehaviour::UpdateInput() {}
void ClientBehaviour::EnablePlayerControls() {}
void ClientBehaviour::DisablePlayerControls() {}
void ClientBehaviour::EnableMouseLook(bool) {}
void ClientBehaviour::UpdateTrigger_Left() {}
void ClientBehaviour::UpdateTrigger_Right() {}
void ClientBehaviour::UpdateMousePosition() {}
void ClientBehaviour::UpdateTouch0() {}
void ClientBehaviour::UpdateTouch1() {}
void ClientBehaviour::UpdateTouch2() {}
bool ClientBehaviour::IsTouchOverUIObject(engine::Vector2) { return false; }
bool ClientBehaviour::IsTouchOverAlreadyHandledObject(engine::Vector2) { return false; }
void ClientBehaviour::OnFirstNavigate(const CallbackContext&) {}
void ClientBehaviour::OnFirstNavigateSubmit(const CallbackContext&) {}
void ClientBehaviour::OnEnable() {}
void ClientBehaviour::OnDisable() {}
