/*
 * Calls StaticType on eight classes, discarding any result, and runs two group functions, so one
 * call covers them all. The order is fixed: UIState before ActiveOnUIState, RegisterSyncTypes
 * before RagDoll, and RegisterEventClasses last.
 */
#include "connection/GameTypes.h"

#include "diagnostics/ClientAnalytics.h"
#include "events/EventRegistration.h"
#include "events/RagDoll.h"
#include "events/SyncTypes.h"
#include "presentation/DoorControl.h"
#include "presentation/SquidWriggler.h"
#include "presentation/SquidWrigglerController.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/UIState.h"

void RegisterGameTypes() {
  ClientAnalytics::StaticType();
  UIState::StaticType();
  ActiveOnUIState::StaticType();
  RegisterSyncTypes();
  VantrelSync::RagDoll::StaticType();
  SquidWriggler::StaticType();
  SquidWrigglerController::StaticType();
  DoorControl::StaticType();
  CombinedLookInputProvider::StaticType();
  VantrelSync::RegisterEventClasses();
}
