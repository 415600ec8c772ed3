#include "replication/SceneState.h"

void SceneState::ResetStatics() { isServer = true; }
