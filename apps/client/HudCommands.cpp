/*
 * A line such as "/name argument" is split in Run and looked up in kCommands, the one table that
 * also feeds Help and the answer to an unknown command. An entry either calls its own function or
 * names a handler of the heads-up display, for which ButtonRunning finds a button to press. Both
 * ways need the display to exist. These functions send a reply only when something stops the
 * command; a command that goes through adds no message here.
 */
#include "client/HudCommands.h"

#include "client/CommandHelp.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/PersistentCall.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/text/WhiteSpace.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/ui/UIState.h"

namespace {

using Reply = HudCommands::Reply;

// Each entry sets either handler, together with unavailable, or act, and Run tests act first. The
// views point at string literals, so they stay valid for the whole run.
struct Command {
  std::string_view name;
  std::string_view argument;
  std::string_view help;
  // The HUD handler a shown button must run, pressed by the command; empty for the commands below that
  // run `act` instead.
  std::string_view handler;
  // Why no such button is shown.
  std::string_view unavailable;
  void (*act)(HUDUI& hud, std::string_view argument, const Reply& reply);
};

// Declared ahead because the table below takes the addresses of these functions before they are
// defined.
void Follow(HUDUI& hud, std::string_view argument, const Reply& reply);
void Nick(HUDUI& hud, std::string_view argument, const Reply& reply);
void HideInterface(HUDUI& hud, std::string_view argument, const Reply& reply);
void Click(HUDUI& hud, std::string_view argument, const Reply& reply);

// The handler names are compared as text with the names of the bound methods. Renaming such a
// method without changing its entry still compiles, but the command would then answer with its
// unavailable text.
constexpr Command kCommands[] = {
    {"/settings", "", "opens or closes the settings (the settings button)", "OnSettingsClicked",
     "no settings button is shown", nullptr},
    {"/about", "", "opens or closes the about dialog (the about button)", "OnAboutClicked", "no about button is shown",
     nullptr},
    {"/people", "", "opens or closes the people list and prints its rows as \"hud people N NAME\"", "OnPeopleClicked",
     "no people button is shown", nullptr},
    {"/follow", "N", "presses row N of the open people list (following works while spectating)", "", "", &Follow},
    {"/nick", "NAME", "types NAME (the rest of the line) into the shown nickname field and submits it", "", "", &Nick},
    {"/join", "", "presses Join (in the settings while spectating)", "OnJoinClicked",
     "no Join button is shown: it is in the settings (/settings) while spectating", nullptr},
    {"/spectate", "", "presses Spectate (in the settings while playing)", "OnSpectateClicked",
     "no Spectate button is shown: it is in the settings (/settings) while playing", nullptr},
    {"/disconnect", "", "presses Disconnect (in the settings): leaves for the world picker", "OnDisconnectClicked",
     "no Disconnect button is shown: it is in the settings (/settings)", nullptr},
    {"/hideui", "", "hides or shows the interface, as Ctrl+U does in developer mode", "", "", &HideInterface},
    {"/click", "OBJECTNAME",
     "sends the interface action OBJECTNAME through the interface state's click handler, as a click on a button "
     "of that name bound to it does",
     "", "", &Click},
};

void Say(const Reply& reply, std::string_view command, std::string_view what) {
  reply("command " + std::string(command) + ": " + std::string(what));
}

// The shown button whose click runs `handler` of this HUD, or null.
engine::Button* ButtonRunning(const HUDUI& hud, std::string_view handler) {
  for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
    if (!button->IsInteractable()) continue;
    // The target is compared as well as the name, so a method of the same name on another object
    // does not match. Only calls in persistentCalls are looked at, and the first matching button
    // is taken.
    for (const engine::PersistentCall& call : button->onClick.persistentCalls)
      if (call.target.get() == &hud && call.method && call.method->name() == handler) return button;
  }
  return nullptr;
}

void Follow(HUDUI& hud, std::string_view argument, const Reply& reply) {
  for (const engine::Ref<engine::Button>& row : hud.buttonPeopleRows) {
    // The argument is compared as text with the row's object name, so "03" or "3" followed by a
    // space does not find a row named "3".
    if (row && row->IsInteractable() && row->gameObject()->name() == argument) {
      row->Press();
      return;
    }
  }
  Say(reply, "/follow", "no people row " + std::string(argument) + " is shown (/people lists them)");
}

// The name reaches the field exactly as Run split it off, inner spaces included.
void Nick(HUDUI& hud, std::string_view argument, const Reply& reply) {
  if (argument.empty()) {
    Say(reply, "/nick", "the name follows the command: /nick NAME");
    return;
  }
  // The first-nickname prompt, when it asks, else the settings' field.
  engine::InputField* field = hud.canvasNickname && hud.canvasNickname->activeInHierarchy()
                                  ? hud.inputFieldNickNameFirstPrompt.get()
                                  : hud.inputFieldNickName.get();
  if (!field || !field->IsInteractable()) {
    Say(reply, "/nick", "no nickname field is shown: it is in the settings (/settings)");
    return;
  }
  field->ActivateInputField();
  // Submit takes no text of its own, so the name has to be in the field before it is called.
  field->SetText(std::string(argument));
  field->Submit();
}

void HideInterface(HUDUI& hud, std::string_view, const Reply&) { hud.ToggleInterface(); }

// The terminal shows no interface to click: the handler is handed a stand-in button of that name, which is
// all of a button it uses, so any name can be clicked.
void Click(HUDUI&, std::string_view argument, const Reply& reply) {
  const std::string name = engine::TrimWhiteSpace(argument);
  // The check follows the trimming, so an argument of nothing but spaces is refused like a missing
  // one.
  if (name.empty()) {
    Say(reply, "/click", "the button's name follows the command: /click OBJECTNAME");
    return;
  }
  UIState* handler = engine::FindObjectOfType<UIState>(true);
  if (!handler) {
    Say(reply, "/click", "there is no interface state to take the click");
    return;
  }
  engine::GameObject* standIn = engine::GameObject::Create(name);
  handler->OnClickedHandler(standIn->AddComponent<engine::Button>());
  engine::Object::Destroy(standIn);
}

}  // namespace

// True means the line was used up, even if the command failed or is unknown, so a mistyped command
// is not taken for chat.
bool HudCommands::Run(std::string_view line, const Reply& reply, std::span<const std::string> otherCommands) {
  if (!line.starts_with('/')) return false;
  const size_t space = line.find(' ');
  // Without a space, find gives npos and substr takes the whole line as the name. "/nick Red Fox"
  // splits into "/nick" and "Red Fox"; only the first space is removed, so a second one would
  // start the argument.
  const std::string_view name = line.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    HUDUI* hud = HUDUI::instance.get();
    // The display is looked up only after a name has matched, so an unknown command gets the list
    // of commands even before there is a display.
    if (!hud) {
      Say(reply, name, "there is no heads-up display yet");
      return true;
    }
    if (command.act) {
      command.act(*hud, argument, reply);
    } else if (engine::Button* button = ButtonRunning(*hud, command.handler)) {
      button->Press();
    } else {
      Say(reply, name, command.unavailable);
    }
    return true;
  }
  // Reached only when no entry matched, which includes a lone "/".
  std::string known;
  for (const Command& command : kCommands) known += " " + std::string(command.name);
  for (const std::string& other : otherCommands) known += " " + other;
  Say(reply, name, "unknown; the commands are" + known);
  return true;
}

std::string HudCommands::Help() {
  std::string text;
  for (const Command& command : kCommands) text += CommandHelpLine(command.name, command.argument, command.help);
  return text;
}
