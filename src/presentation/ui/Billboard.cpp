/*
 * Copies the client camera's rotation to its object each frame, which keeps the object parallel to
 * the view. The camera is reached through the core and its client state, and if one of these links
 * is missing the rotation stays as it was.
 */
#include "presentation/ui/Billboard.h"

#include "connection/ClientCore.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "replication/ClientState.h"

void Billboard::Start() { clientCore = engine::FindObjectOfType<ClientCore>(); }

void Billboard::Update() {
  const ClientCore* core = clientCore.get();
  const ClientState* state = core ? core->clientState.get() : nullptr;
  const engine::GameObject* camera = state ? state->objClientCamera.get() : nullptr;
  if (camera) transform()->SetRotation(camera->transform()->rotation());
}

VANTREL_REFLECT(Billboard) { type.Field("clientCore", &Billboard::clientCore); }
