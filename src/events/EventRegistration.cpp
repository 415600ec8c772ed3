/*
 * Ties each wire type code to the class that decodes it, and ties the frame count reset to the
 * code that restores round state. The two halves meet in EventResetFrameCount: it is registered
 * like the other events, and its Execute calls SceneState::ResetFrameCount, for which the hooks
 * are added here. Registration runs again on each call, while the hooks sit behind a
 * function-local static.
 */
#include "events/EventRegistration.h"

#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientStateSetProperty.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentEnableWithPosition.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventComponentSetPropertyProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventResetFrameCount.h"
#include "events/EventResyncTime.h"
#include "events/EventSound.h"
#include "events/EventSoundStop.h"
#include "events/EventTimeScale.h"
#include "events/EventWorldSize.h"
#include "events/RagDoll.h"
#include "replication/SceneState.h"

namespace VantrelSync {

void RegisterEventClasses() {
  // The calls follow the codes of EventType, from LoadScene = 0 to TimeScale = 22, so the 23 lines
  // can be checked against CoreEventsCount. A new event class needs both a code there and a line
  // here.
  SceneEvent::Register<EventLoadScene>();
  SceneEvent::Register<EventInstantiatePrefabPool>();
  SceneEvent::Register<EventInstantiatePrefab>();
  SceneEvent::Register<EventResyncTime>();
  SceneEvent::Register<EventAvatar>();
  SceneEvent::Register<EventAnim>();
  SceneEvent::Register<EventSound>();
  SceneEvent::Register<EventSoundStop>();
  SceneEvent::Register<EventMaterial>();
  SceneEvent::Register<EventComponentSetProperty>();
  SceneEvent::Register<EventComponentSetPropertyProperty>();
  SceneEvent::Register<EventComponentInvokeMethod>();
  SceneEvent::Register<EventComponentInvokeMethodWithArgs>();
  SceneEvent::Register<EventClientUIAction>();
  SceneEvent::Register<EventClientStateSetProperty>();
  SceneEvent::Register<EventChatMessage>();
  SceneEvent::Register<EventPlayerState>();
  SceneEvent::Register<EventNickname>();
  SceneEvent::Register<EventResetFrameCount>();
  SceneEvent::Register<EventWorldSize>();
  SceneEvent::Register<EventComponentEnable>();
  SceneEvent::Register<EventComponentEnableWithPosition>();
  SceneEvent::Register<EventTimeScale>();

  // A round restart puts the ragdolls, the replicated property values and the enable states back; added
  // once however often this runs.
  static const bool resetHooksAdded = [] {
    SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::Ragdolls, &RagDoll::ResetAllRagDolls);
    SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::PropertyValues,
                                       &EventComponentSetProperty::ResetAllToInitialState);
    SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::EnableStates,
                                       &EventComponentEnable::ResetAllToInitialState);
    // The value itself is unused; returning one lets the static's one-time initialisation run the
    // lambda.
    return true;
  }();
  (void)resetHooksAdded;
}

}  // namespace VantrelSync
