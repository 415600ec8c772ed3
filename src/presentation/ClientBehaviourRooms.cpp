// STUB (owner: rooms helper) — replaced by the real room visibility.
#include "presentation/ClientBehaviour.h"

void ClientBehaviour::UpdateRoomVisibility(engine::GameObject*) {}
