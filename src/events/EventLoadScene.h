#pragma once
// Loads the server's scene additively. Once it has loaded, the scene becomes the active scene, loses the
// physics the client never simulates, and the events that were waiting for their targets run again.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"
#include "platform/content/Scene.h"

namespace VantrelSync {

class EventLoadScene : public SceneEvent {
 public:
  std::string scene_name;

  // Real time since start-up when the last load started, and how long that load took, in seconds.
  static inline float timeLoadStarted = 0;
  static inline float timeSceneLoad = 0;

  EventLoadScene() : SceneEvent(EventType::LoadScene) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Starts the load and subscribes a copy of this event to the scene-loaded notification (the decoder
  // drops the event itself once this returns). Never asks for a retry.
  bool Execute() override;

  // For every scene that finishes loading while subscribed; only scene_name ends the subscription.
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);

  static void ResetStatics();

 private:
  // The subscription to the scene-loaded notification; 0 while not subscribed.
  int sceneLoadedToken = 0;
};

}  // namespace VantrelSync
