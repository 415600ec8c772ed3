/*
 * Starts an additive scene load and finishes the work when the engine reports the scene as loaded.
 * Execute notes the start time and subscribes a shared copy of the event; OnSceneLoaded, running
 * on that copy, activates the scene, strips its joints and rigid bodies on a client, and then runs
 * the events that were waiting. The two times are static, so they describe the latest load and not
 * one event.
 */
#include "events/EventLoadScene.h"

#include <exception>
#include <memory>
#include <string>

#include "connection/ClientCore.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/MathFormat.h"
#include "platform/services/Debug.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/ui/UIState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace VantrelSync {

namespace {

// The scene whose presence during start-up ends once the server's scene is there.
constexpr const char* TitleScreenScene = "TitleScreen";

std::string ModeName(engine::LoadSceneMode mode) {
  return mode == engine::LoadSceneMode::Single ? "Single" : "Additive";
}

// At once, not at the end of the frame: the waiting events run right after and address components by
// their position in a list that no longer has these.
template <class T>
int DestroyBelow(engine::GameObject& root) {
  int destroyed = 0;
  for (T* component : root.GetComponentsInChildren<T>(true)) {
    engine::Object::DestroyImmediate(component);
    ++destroyed;
  }
  return destroyed;
}

}  // namespace

int32_t EventLoadScene::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(scene_name); }

// Reads only the name: the type byte that SceneEvent::Send puts first has already been used to
// pick the event class.
void EventLoadScene::Receive(PacketReader& reader) { scene_name = ReceiveString(reader); }

void EventLoadScene::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, scene_name);
}

bool EventLoadScene::Execute() {
  try {
    timeLoadStarted = static_cast<float>(engine::Time::realtimeSinceStartup());
    ClientCore::ConsoleMessage("LoadScene: " + scene_name);
    // Scene names resolve below the resources root only, so a name from the server cannot reach out.
    engine::SceneManager::LoadSceneAsync(scene_name, engine::LoadSceneMode::Additive);
    // The callback holds this copy through the shared pointer. The token is stored in the copy,
    // not in this event, because OnSceneLoaded unsubscribes with its own sceneLoadedToken.
    auto pending = std::make_shared<EventLoadScene>(*this);
    pending->sceneLoadedToken = engine::SceneManager::sceneLoaded().Subscribe(
        [pending](engine::Scene scene, engine::LoadSceneMode mode) { pending->OnSceneLoaded(scene, mode); });
  } catch (const std::exception& e) {
    engine::Debug::Log("EventLoadScene " + scene_name + " exception: " + e.what());
  }
  return true;
}

void EventLoadScene::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode) {
  engine::Debug::Log("Scene loaded " + scene.name() + " " + ModeName(mode));
  // Other scenes are reported to the same subscription; they leave it in place and the wait goes
  // on.
  if (scene.name() != scene_name) return;

  // Ended before the other steps, so a later load of the same scene is not handled by this copy
  // again.
  engine::SceneManager::sceneLoaded().Unsubscribe(sceneLoadedToken);
  sceneLoadedToken = 0;
  engine::SceneManager::SetActiveScene(scene);
  SceneState::loadedScene = true;
  // Seconds since Execute: started at 12.5 and loaded at 15.0 gives 2.5, printed below as 2.5s.
  timeSceneLoad = static_cast<float>(engine::Time::realtimeSinceStartup()) - timeLoadStarted;

  if (SceneState::isClient()) {
    try {
      int joints = 0;
      int bodies = 0;
      for (engine::GameObject* root : scene.GetRootGameObjects()) {
        // Joints go before the bodies they connect, so no joint below this root is left without
        // its body.
        joints += DestroyBelow<engine::HingeJoint>(*root);
        bodies += DestroyBelow<engine::Rigidbody>(*root);
      }
      if (SceneState::logAssetWarnings)
        ClientCore::ConsoleMessage("Destroyed " + std::to_string(bodies) + " rigid bodies and " +
                                   std::to_string(joints) + " hinge joints in " + scene.name());
    } catch (const std::exception& e) {
      HUDUI::AddChatMessage(std::string("Error: ") + e.what());
    }
  }

  // Must stay after the stripping, and outside its try block so that the waiting events also run
  // when stripping threw.
  SceneStateClient::ExecuteAnyWaitingEventsStatic();
  ClientCore::ConsoleMessage("Loaded Scene in " + engine::FormatFixed(timeSceneLoad, 1) + "s");
  // The check keeps later loads from unloading a title screen that has already gone.
  if (engine::SceneManager::GetSceneByName(TitleScreenScene).isLoaded())
    engine::SceneManager::UnloadSceneAsync(TitleScreenScene);
  UIState::OnSceneLoaded();
}

void EventLoadScene::ResetStatics() {
  timeLoadStarted = 0;
  timeSceneLoad = 0;
}

}  // namespace VantrelSync
