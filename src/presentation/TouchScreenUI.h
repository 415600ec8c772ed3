#pragma once
// Shows the on-screen move stick while the player can walk: always when alive, while watching a replay
// without an avatar, and while spectating in developer mode. Its debug text lists the touches on phones.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Vector2.h"
#include "platform/ui/TextLabel.h"

class ClientBehaviour;

class TouchScreenUI : public engine::MonoBehaviour {
  VANTREL_TYPE(TouchScreenUI, engine::MonoBehaviour)

 public:
  engine::Ref<ClientBehaviour> clientBehaviour;
  engine::Ref<engine::GameObject> MoveStick;
  engine::Ref<engine::GameObject> movementKnob;
  // Filled by the client behaviour while it is shown.
  engine::Ref<engine::TextLabel> textDebug;
  // Where the knob rests, taken at start.
  engine::Vector2 localCenteredPos;

 protected:
  void Start() override;
  void Update() override;
};
