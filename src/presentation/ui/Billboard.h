#pragma once
// Turns its object to face the way the client camera looks: each frame its rotation is the camera's.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class ClientCore;

class Billboard : public engine::MonoBehaviour {
  VANTREL_TYPE(Billboard, engine::MonoBehaviour)

 public:
  // The scene's client core, found at start. Its client state is read each frame, because the core makes
  // a new one for every connection.
  engine::Ref<ClientCore> clientCore;

 protected:
  void Start() override;
  void Update() override;
};
