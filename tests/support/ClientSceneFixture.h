#pragma once
// The shipped "Client" scene on a manual clock, its client connecting at once to a closed loopback port
// (nothing answers), with the interface statics reset before and after.

#include "GameTypes.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/OnScreenControl.h"
#include "platform/services/Application.h"
#include "platform/services/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace test_support {

class ClientSceneFixture : public EngineTest {
 protected:
  ClientSceneFixture() {
    ResetInterface();
    ResetReceiverStatics();
    RegisterGameTypes();
    ServerConfig::ResetStatics();
    ServerConfig::loaded = true;
    ServerConfig::configData.serverRegion = "direct";
    ServerConfig::configData.serverIP = "127.0.0.1";
    ServerConfig::configData.serverPort = 1;
    // The local analytics service writes into the data folder.
    engine::Application::SetPersistentDataPath(dir.path());
    ClientAnalytics::ResetStatics();
  }
  ~ClientSceneFixture() override {
    // The client's action set goes before the devices it reads.
    if (auto* client = engine::FindObjectOfType<ClientBehaviour>())
      engine::Object::DestroyImmediate(client->gameObject());
    ResetInterface();
    ClientAnalytics::ResetStatics();
    engine::Application::ResetStatics();
  }

  static void ResetInterface() {
    engine::InputSystem::ResetStatics();
    engine::OnScreenControl::ResetStatics();
    engine::EventSystem::ResetStatics();
    engine::GraphicRaycaster::ResetStatics();
    engine::Screen::ResetStatics();
    UIState::ResetStatics();
  }

  // The scene running on a phone-sized screen, its client alive.
  ClientBehaviour* Start() {
    engine::Screen::SetResolution(1080, 2400);
    engine::SceneManager::LoadScene("Client");
    Frames(2);
    auto* client = engine::FindObjectOfType<ClientBehaviour>();
    client->clientState->SetClientUIMode(ClientUIMode::Alive);
    Frame();
    return client;
  }

  TempDir dir;
};

}  // namespace test_support
