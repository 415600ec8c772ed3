// The interface shortcuts of the heads-up display: a click or touch on the world closes the dialogs, Tab
// focuses the chat field, and in developer mode Ctrl/Cmd+T unlocks the developer buttons and
// Ctrl/Cmd+U or a three-finger tap hides and shows the interface.

#include <cctype>

#include "devtools/SwarmUI.h"
#include "events/GameObjectExtension.h"
#include "platform/core/Transform.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/services/Application.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/DeviceShortcuts.h"
#include "replication/ClientState.h"

namespace {

using engine::Key;

// Fingers that hide or show the interface when they touch together.
constexpr int kInterfaceToggleFingers = 3;

// A pointer ray at the screen position hits an interface element.
bool IsOverInterface(const engine::Vector2& position) {
  const engine::EventSystem* events = engine::EventSystem::current();
  return events && !events->RaycastAll(position).empty();
}

bool WasPressed(const engine::Keyboard* keyboard, Key key) {
  return keyboard && keyboard->key(key).wasPressedThisFrame();
}

bool IsHeld(const engine::Keyboard* keyboard, Key key) { return keyboard && keyboard->key(key).isPressed(); }

// The toggle allows hiding: absent, or on.
bool Allows(const engine::Toggle* toggle) { return !toggle || toggle->isOn(); }
// The toggle keeps the part shown while the interface is hidden: present and off.
bool KeepsShown(const engine::Toggle* toggle) { return toggle && !toggle->isOn(); }

// Shift-hiding keeps only tags with a chosen name: default names end in the player number.
bool HasChosenName(const engine::GameObject& tag) {
  const auto* label = tag.GetComponent<engine::TextLabel>();
  if (!label || label->text().empty()) return false;
  return !std::isdigit(static_cast<unsigned char>(label->text().back()));
}

}  // namespace

void HUDUI::UpdateInput() {
  const engine::Keyboard* keyboard = engine::Keyboard::current();
  if (!engine::Application::isMobilePlatform()) {
    const engine::Mouse* mouse = engine::Mouse::current();
    if (mouse && mouse->leftButton().wasPressedThisFrame() && !IsOverInterface(mouse->position().ReadVector2())) {
      CloseFirstOpenDialog();
    }
    if (WasPressed(keyboard, Key::Tab)) {
      if (engine::InputField* field = inputFieldChat.get()) field->ActivateInputField();
    }
  } else if (const engine::Touchscreen* touchscreen = engine::Touchscreen::current()) {
    const engine::TouchControl& primary = touchscreen->primaryTouch();
    if (primary.phase() == engine::TouchPhase::Began && !IsOverInterface(primary.position().ReadVector2())) {
      CloseAllDialogs();
    }
  }

  if (!ClientCore::devMode) return;
  if (DeviceShortcuts::CommandShortcut(keyboard, Key::T)) ToggleTools();
  if (DeviceShortcuts::CommandShortcut(keyboard, Key::U) ||
      DeviceShortcuts::FingersLanded(engine::Touchscreen::current(), kInterfaceToggleFingers)) {
    ToggleInterface();
  }
}

void HUDUI::ToggleTools() {
  toolsUnlocked = !toolsUnlocked;
  if (SwarmUI* swarm = swarmUI.get()) {
    swarm->MaxSpawners = toolsUnlocked ? SwarmUI::UnlockedMaxSpawners : SwarmUI::DefaultMaxSpawners;
  }
  for (const engine::Ref<engine::GameObject>& button : hiddenToolsButtons) {
    if (button) button->SetActive(toolsUnlocked);
  }
  ClientCore::ConsoleMessage(toolsUnlocked ? "TOOLS UNLOCKED!" : "TOOLS LOCKED!");
}

void HUDUI::ToggleInterface() {
  enableUI = !enableUI;
  if (Allows(toggleHideTouchscreen)) {
    if (ClientState* cs = clientState()) {
      if (!enableUI) {
        lastUIMode = cs->clientUIMode();
        cs->SetClientUIMode(ClientUIMode::UIHidden);
      } else {
        cs->SetClientUIMode(lastUIMode);
      }
    }
  }
  if (engine::GameObject* panel = demoStats.get()) panel->SetActive(enableUI && demoStatsEnabled);
  if (engine::TextLabel* chat = textChatMessages.get()) {
    chat->gameObject()->SetActive(enableUI || KeepsShown(toggleHideChatText));
  }
  const bool buttonsShown = enableUI || KeepsShown(toggleHideUIButtons);
  for (const engine::Ref<engine::GameObject>& object : allInteractableUIGameObjects) {
    if (object) object->SetActive(buttonsShown);
  }

  const ClientCore* client = clientBehaviour.get();
  if (!Allows(toggleHideNames) || !client) return;
  const bool shift = IsHeld(engine::Keyboard::current(), Key::LeftShift);
  const engine::Transform* root = client->transform();
  for (size_t i = 0; i < root->childCount(); ++i) {
    const engine::Transform* child = root->GetChild(i);
    if (!child->gameObject()->name().starts_with("Avatar")) continue;
    engine::Transform* tag = GameObjectExtension::FindChildObjectByName(child, "NameTag");
    if (!tag) continue;
    engine::GameObject* tagObject = tag->gameObject();
    tagObject->SetActive(shift ? HasChosenName(*tagObject) : enableUI);
  }
}
