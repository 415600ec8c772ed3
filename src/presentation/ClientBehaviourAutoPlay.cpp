// STUB (owner: rooms helper) — replaced by the real automatic player.
#include "presentation/ClientBehaviour.h"

void ClientBehaviour::UpdateAutoPlay(engine::GameObject*) {}
