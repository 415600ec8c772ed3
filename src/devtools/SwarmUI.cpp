/*
 * Resets the clone limit to 9 at start and registers it for reflection.
 */
#include "devtools/SwarmUI.h"

#include "platform/reflection/TypeBuilder.h"

void SwarmUI::Start() { MaxSpawners = DefaultMaxSpawners; }

VANTREL_REFLECT(SwarmUI) { type.Field("MaxSpawners", &SwarmUI::MaxSpawners); }
