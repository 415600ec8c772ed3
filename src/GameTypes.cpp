#include "GameTypes.h"

#include "connection/RegionConfig.h"
#include "devtools/SwarmUI.h"
#include "diagnostics/ClientAnalytics.h"
#include "events/EventRegistration.h"
#include "events/RagDoll.h"
#include "events/SyncTypes.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/DoorControl.h"
#include "presentation/SquidWriggler.h"
#include "presentation/SquidWrigglerController.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/ActiveOnOrientation.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/UIState.h"

void RegisterGameTypes() {
  ClientAnalytics::StaticType();
  UIState::StaticType();
  ActiveOnUIState::StaticType();
  ActiveOnOrientation::StaticType();
  RegisterSyncTypes();
  VantrelSync::RagDoll::StaticType();
  SquidWriggler::StaticType();
  SquidWrigglerController::StaticType();
  DoorControl::StaticType();
  CombinedLookInputProvider::StaticType();
  TouchScreenUI::StaticType();
  HUDUI::StaticType();
  SwarmUI::StaticType();
  ClientBehaviour::StaticType();
  RegionConfig::StaticType();
  VantrelSync::RegisterEventClasses();
}
