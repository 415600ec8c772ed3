/*
 * Gives each test a fresh heads-up display and the means to drive it frame by frame. The
 * constructor clears static state, opens preferences in a temporary directory, adds the input
 * devices and an event system, fills in a client by hand and builds the display last, because the
 * display needs the client core. Keys and MouseClick queue input and run the frames that deliver
 * it. What the display sends in reply collects in the client state's event queue, which TakeEvents
 * turns into text and empties. The destructor clears the same static state again, so tests can run
 * in any order.
 */
#pragma once
// The heads-up display of support/HUDObjects.h on its 1000 × 500 landscape screen. The client it shows is
// a quiet client core with a client state and a scene decoder and no connection, connected with its
// handshake done; tests set the connection's state directly. Keyboard, mouse and touch input go through
// the input system; clicks through the event system.

#include <memory>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "connection/QuietClientCore.h"
#include "connection/ServerConfig.h"
#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "platform/components/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/services/Application.h"
#include "platform/services/Clipboard.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/HUDObjects.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace hud_test {

using engine::GameObject;
using engine::Key;
using engine::Vector2;

class HUDTest : public test_support::EngineTest {
 protected:
  HUDTest() {
    // Has to come first: the resets cover the screen, input, preferences and application, so a
    // later call would undo the set-up below.
    ResetAll();
    engine::Application::SetPersistentDataPath(dir.path());
    // The database lies in the test's own directory. That directory is a member, so it exists
    // before this body runs and outlasts the destructor's body, where the database is closed.
    engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    engine::Screen::SetResolution(test_support::kHUDWidth, test_support::kHUDHeight);
    keyboard = engine::InputSystem::AddDevice<engine::Keyboard>();
    mouse = engine::InputSystem::AddDevice<engine::Mouse>();
    touchscreen = engine::InputSystem::AddDevice<engine::Touchscreen>();
    events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    // Nothing in this set-up loads a server configuration or a scene, so both flags are raised by
    // hand.
    ServerConfig::loaded = true;
    SceneState::loadedScene = true;

    clientObject = GameObject::Create("Client");
    clientObject->SetActive(false);  // no start-up: the test sets the connection's state
    core = clientObject->AddComponent<QuietClientCore>();
    core->clientState = std::make_unique<ClientState>();
    // The scene state receives a plain pointer to the client state, so the client state must be
    // created first and stay in place as long as the scene state uses it.
    core->sceneState = std::make_unique<SceneStateClient>(25, core->clientState.get(), nullptr);
    core->connectingStage = ConnectingStage::Connected;
    core->clientState->handshakeStage = HandshakeStage::Completed;

    BuildHUD();
  }
  ~HUDTest() override {
    engine::Object::DestroyImmediate(clientObject);
    engine::PlayerPrefs::Close();
    ResetAll();
  }

  // Runs before and after each test. A class whose static state the display's tests change needs
  // its reset added here.
  static void ResetAll() {
    test_support::ResetReceiverStatics();
    ServerConfig::ResetStatics();
    engine::InputSystem::ResetStatics();
    engine::EventSystem::ResetStatics();
    engine::GraphicRaycaster::ResetStatics();
    engine::Screen::ResetStatics();
    engine::Application::ResetStatics();
    engine::Clipboard::ResetStatics();
    engine::AudioListener::ResetStatics();
    engine::PlayerPrefs::ResetStatics();
  }

  // Can be called again after the old HUD object was destroyed. It replaces hud, hudObject and
  // aboutButton but destroys nothing itself, so pointers copied from an earlier display must not
  // be used afterwards.
  void BuildHUD() {
    hud = test_support::BuildHUD(core);
    hudObject = hud->gameObject();
    // The built hierarchy must keep a child named ShowAbout that carries a Button.
    aboutButton = hudObject->transform()->Find("ShowAbout")->gameObject()->GetComponent<engine::Button>();
  }

  // The references from cs() and scene() hold only while the core keeps the same state objects.
  ClientState& cs() { return *core->clientState; }
  SceneStateClient& scene() { return *core->sceneState; }

  // The client events queued so far, as "PlayerState 1", "UIAction Join", "Nickname Ann", "Chat hi";
  // the queue is emptied.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> sent;
    for (const auto& e : cs().clientEvents) {
      if (const auto* state = dynamic_cast<const VantrelSync::EventPlayerState*>(e.get())) {
        sent.push_back("PlayerState " + std::to_string(state->state));
      } else if (const auto* action = dynamic_cast<const VantrelSync::EventClientUIAction*>(e.get())) {
        sent.push_back("UIAction " + action->action);
      } else if (const auto* name = dynamic_cast<const VantrelSync::EventNickname*>(e.get())) {
        sent.push_back("Nickname " + name->nickname);
      } else if (const auto* chat = dynamic_cast<const VantrelSync::EventChatMessage*>(e.get())) {
        sent.push_back("Chat " + chat->message);
      } else {
        // An event of another type still takes a place in the list, so a test comparing the whole
        // list notices it.
        sent.push_back("other");
      }
    }
    cs().clientEvents.clear();
    return sent;
  }

  // Keys go down (in order) for one frame, then up.
  void Keys(std::initializer_list<Key> keys) {
    // Press and release are queued in separate frames, so a handler sees the key held for one
    // whole frame. A call therefore costs two frames, which matters to tests that count time.
    for (Key k : keys) keyboard->QueueKey(k, true);
    Frame();
    for (Key k : keys) keyboard->QueueKey(k, false);
    Frame();
  }

  void MouseClick(Vector2 at) {
    // The move is queued with the press, so the pointer is already at the target when the button
    // goes down. No move follows, so the release lands on the same point.
    mouse->QueueMove(at);
    mouse->QueueButton(engine::MouseButton::Left, true);
    Frame();
    mouse->QueueButton(engine::MouseButton::Left, false);
    Frame();
  }

  test_support::TempDir dir;
  engine::Keyboard* keyboard = nullptr;
  engine::Mouse* mouse = nullptr;
  engine::Touchscreen* touchscreen = nullptr;
  engine::EventSystem* events = nullptr;
  // These objects belong to the engine and the pointers do not own them. The destructor destroys
  // only the client object explicitly.
  GameObject* clientObject = nullptr;
  QuietClientCore* core = nullptr;
  GameObject* hudObject = nullptr;
  HUDUI* hud = nullptr;
  engine::Button* aboutButton = nullptr;
};

}  // namespace hud_test
