#pragma once
// A heads-up display built in code the way a scene lays it out on a 1000 × 500 landscape screen: the
// five dialogs, the message box, the indicators with their texts, the progress line, the fade overlay,
// the statistics panel with the timing line (hidden), the chat, the people list and the tool buttons,
// with the controls bound to the HUD's handlers as the scene binds them. Shared by the HUD tests and
// the HUD benchmark.

#include <functional>
#include <string>

#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "support/InterfaceObjects.h"

namespace test_support {

constexpr int kHUDWidth = 1000;
constexpr int kHUDHeight = 500;
// Where the controls are; the rest of the screen is world.
inline const engine::Vector2 kOnSettingsButton(25, 475);
inline const engine::Vector2 kOnDialog(500, 250);
inline const engine::Vector2 kOnWorld(700, 20);
inline const engine::Vector2 kOnOK(450, 150);
inline const engine::Vector2 kOnCancel(550, 150);

namespace hud_objects {

inline engine::GameObject* Box(const std::string& name, engine::GameObject* parent, engine::Rect box) {
  engine::GameObject* object = MakeBox(name, parent, box);
  object->AddComponent<engine::Image>();
  return object;
}

inline engine::TextLabel* Label(const std::string& name, engine::GameObject* parent) {
  return MakeBox(name, parent, {0, 0, 100, 20})->AddComponent<engine::UITextLabel>();
}

// An indicator image with its text as a child.
inline engine::Image* Indicator(const std::string& name, engine::GameObject* parent,
                                engine::Ref<engine::TextLabel>& text) {
  engine::GameObject* object = Box(name, parent, {900, 400, 50, 50});
  text = Label("Text", object);
  return object->GetComponent<engine::Image>();
}

inline engine::InputField* Field(const std::string& name, engine::GameObject* parent, engine::Rect box) {
  return Box(name, parent, box)->AddComponent<engine::InputField>();
}

}  // namespace hud_objects

// The HUD object ("HUD") is shown at the end, so the HUD wakes with every reference set; it starts with
// the next frame. `Hud` may be a type derived from HUDUI.
template <class Hud = HUDUI>
Hud* BuildHUD(ClientCore* client) {
  using engine::GameObject;
  using namespace hud_objects;
  GameObject* root = GameObject::Create("HUD");
  root->SetActive(false);
  root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::GraphicRaycaster>();
  Hud* hud = root->AddComponent<Hud>();
  hud->clientBehaviour = client;
  const engine::Ref<HUDUI> self(hud);
  // A button whose click runs `handler` on the HUD.
  const auto button = [&self](const std::string& name, GameObject* parent, engine::Rect box, void (HUDUI::*handler)()) {
    auto* control = Box(name, parent, box)->AddComponent<engine::Button>();
    if (handler) {
      control->onClick.Subscribe([self, handler] {
        if (HUDUI* h = self.get()) std::invoke(handler, h);
      });
    }
    return control;
  };

  hud->buttonShowSettings = button("ShowSettings", root, {0, 450, 50, 50}, &HUDUI::OnSettingsClicked)->gameObject();
  hud->buttonShowTools = button("ShowTools", root, {50, 450, 50, 50}, &HUDUI::OnShowClicked)->gameObject();
  hud->buttonShowInfo = button("ShowInfo", root, {100, 450, 50, 50}, &HUDUI::OnInfoClicked)->gameObject();
  button("ShowAbout", root, {150, 450, 50, 50}, &HUDUI::OnAboutClicked);
  hud->hiddenToolsButtons.emplace_back(Box("Swarm", root, {200, 450, 50, 50}));

  const engine::Rect dialogBox(250, 100, 500, 300);
  GameObject* settings = Box("Settings", root, dialogBox);
  hud->canvasSettings = settings;
  engine::InputField* nickname = Field("NickName", settings, {10, 250, 300, 40});
  hud->inputFieldNickName = nickname;
  nickname->onSubmit.Subscribe([self, field = engine::Ref<engine::InputField>(nickname)](const std::string&) {
    if (HUDUI* h = self.get()) h->OnNickNameSubmit(field.get());
  });
  hud->canvasAbout = Box("About", root, dialogBox);
  hud->canvasCredits = Box("Credits", root, dialogBox);
  GameObject* people = Box("People", root, dialogBox);
  hud->canvasPeople = people;
  hud->contentPeople = MakeBox("Content", people, {0, 0, 500, 300});
  hud->buttonPeopleRow = button("Row", hud->contentPeople, {0, 260, 500, 40}, nullptr);
  Label("Name", hud->buttonPeopleRow->gameObject());
  GameObject* prompt = Box("FirstNickname", root, dialogBox);
  hud->canvasNickname = prompt;
  hud->inputFieldNickNameFirstPrompt = Field("NickName", prompt, {10, 250, 300, 40});
  for (GameObject* dialog : {settings, hud->canvasAbout.get(), hud->canvasCredits.get(), people, prompt}) {
    dialog->SetActive(false);
  }

  GameObject* box = Box("MessageBox", root, {300, 100, 400, 200});
  hud->messageBox = box;
  hud->messageBoxText = Label("Text", box);
  engine::Button* ok = button("OK", box, {100, 0, 100, 100}, &HUDUI::OnMessageBoxOKClicked);
  hud->messageBoxOKText = Label("Label", ok->gameObject());
  engine::Button* cancel = button("Cancel", box, {200, 0, 100, 100}, &HUDUI::OnMessageBoxCancelClicked);
  hud->messageBoxCancel = cancel->gameObject();
  hud->messageBoxCancelText = Label("Label", cancel->gameObject());
  box->SetActive(false);

  hud->imageConnectionInterrupted = Indicator("Interrupted", root, hud->textConnectionInterrupted);
  hud->imageSyncClocks = Indicator("SyncClocks", root, hud->textSyncClocks);
  hud->imageLatency = Indicator("Latency", root, hud->textLatency);
  hud->imageOutOfOrder = Indicator("OutOfOrder", root, hud->textOutOfOrder);
  hud->imageUnstableConnection = Indicator("LatePacket", root, hud->textUnstableConnection);
  hud->connectingText = Label("Connecting", root);

  GameObject* stats = MakeBox("Stats", root, {800, 0, 200, 100});
  hud->demoStats = stats;
  hud->frameText = Label("Frames", stats);
  hud->visobjsText = Label("VisObjs", stats);
  hud->latencyText = Label("Latency", stats);
  hud->bandwidthText = Label("Bandwidth", stats);
  hud->playersText = Label("Players", stats);
  hud->entitiesText = Label("Entities", stats);
  hud->textDebug = Label("Timing", root);
  hud->textDebug->gameObject()->SetActive(false);

  hud->buttonChat = button("ChatButton", root, {0, 0, 50, 50}, &HUDUI::OnChatIconClicked)->gameObject();
  engine::InputField* chat = Field("ChatField", root, {50, 0, 400, 50});
  hud->inputFieldChat = chat;
  chat->onSelect.Subscribe([self](const std::string&) {
    if (HUDUI* h = self.get()) h->OnChatOpen();
  });
  chat->onDeselect.Subscribe([self](const std::string&) {
    if (HUDUI* h = self.get()) h->OnChatClose();
  });
  chat->onSubmit.Subscribe([self](const std::string&) {
    if (HUDUI* h = self.get()) h->OnChatSubmit();
  });
  hud->textChatMessages = Label("ChatText", root);
  hud->buttonPeople = button("PeopleButton", root, {450, 0, 50, 50}, &HUDUI::OnPeopleClicked)->gameObject();
  hud->textPlayerCount = Label("PlayerCount", hud->buttonPeople);

  // Drawn over everything, and never in the way of a pointer.
  engine::Image* fade = Box("Fade", root, {0, 0, kHUDWidth, kHUDHeight})->GetComponent<engine::Image>();
  fade->SetRaycastTarget(false);
  hud->imageFadeOverlay = fade;

  root->SetActive(true);
  return hud;
}

}  // namespace test_support
