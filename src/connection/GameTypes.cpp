#include "connection/GameTypes.h"

#include "diagnostics/ClientAnalytics.h"
#include "events/EventRegistration.h"
#include "events/SyncTypes.h"

void RegisterGameTypes() {
  ClientAnalytics::StaticType();
  RegisterSyncTypes();
  VantrelSync::RegisterEventClasses();
}
