/*
 * Switches the move stick on or off each frame according to the client's UI mode, and returns the
 * knob to its resting place while the player is dead. Start records that resting place, so it has
 * to run before the first reset in Update.
 */
#include "presentation/TouchScreenUI.h"

#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ClientBehaviour.h"
#include "replication/ClientState.h"

namespace {

// An interface knob is placed by its rectangle; anything else by its transform.
engine::Vector2 LocalPosition(const engine::GameObject& knob) {
  if (const auto* rect = knob.GetComponent<engine::RectTransform>()) return rect->anchoredPosition();
  const engine::Vector3 p = knob.transform()->localPosition();
  return {p.x, p.y};
}

// Chooses between rectangle and transform by the same test as LocalPosition, so a position read
// there can be written back here in the same coordinates. The transform branch sets z to 0.
void PlaceAt(engine::GameObject& knob, const engine::Vector2& position) {
  if (auto* rect = knob.GetComponent<engine::RectTransform>())
    rect->SetAnchoredPosition(position);
  else
    knob.transform()->SetLocalPosition({position.x, position.y, 0});
}

}  // namespace

void TouchScreenUI::Start() {
  if (const engine::GameObject* knob = movementKnob.get()) localCenteredPos = LocalPosition(*knob);
}

void TouchScreenUI::Update() {
  const ClientBehaviour* client = clientBehaviour.get();
  if (!client || !client->clientState) return;
  engine::GameObject* stick = MoveStick.get();
  const auto show = [stick](bool visible) {
    if (stick) stick->SetActive(visible);
  };
  switch (client->clientState->clientUIMode()) {
    case ClientUIMode::Alive: show(true); break;
    case ClientUIMode::Dead:
      show(false);
      // Repeated on every dead frame, so the stick reappears centred rather than where the last
      // drag left it.
      if (engine::GameObject* knob = movementKnob.get()) PlaceAt(*knob, localCenteredPos);
      break;
    case ClientUIMode::Replay: show(client->clientState->avatarID == -1); break;
    case ClientUIMode::Spectating:
      // Outside developer mode the stick keeps the state the previous mode gave it.
      if (ClientCore::devMode) show(client->clientState->avatarID == -1);
      break;
    // These modes also leave the stick as it was.
    case ClientUIMode::UIHidden:
    case ClientUIMode::ModelDialog: break;
  }
}

VANTREL_REFLECT(TouchScreenUI) {
  type.Field("clientBehaviour", &TouchScreenUI::clientBehaviour);
  type.Field("MoveStick", &TouchScreenUI::MoveStick);
  type.Field("movementKnob", &TouchScreenUI::movementKnob);
  type.Field("textDebug", &TouchScreenUI::textDebug);
  type.Field("localCenteredPos", &TouchScreenUI::localCenteredPos);
}
