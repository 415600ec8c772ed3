/*
 * Builds the keyboard device with one child control per Key value, tying each enum value to a path
 * name by its index. Lookups by Key go straight to the array, while lookups by name search the
 * child controls. Key changes are queued through InputSystem as 1 or 0 rather than written here.
 */
#include "platform/input/Keyboard.h"

#include "platform/input/InputSystem.h"

namespace engine {

namespace {

// Entries must stay in the order of the Key enum: index 26 is "0" because Key::Digit0 follows the
// 26 letters.
const char* const kKeyNames[Keyboard::kKeyCount] = {
    "a",         "b",          "c",         "d",          "e",           "f",        "g",        "h",
    "i",         "j",          "k",         "l",          "m",           "n",        "o",        "p",
    "q",         "r",          "s",         "t",          "u",           "v",        "w",        "x",
    "y",         "z",          "0",         "1",          "2",           "3",        "4",        "5",
    "6",         "7",          "8",         "9",          "space",       "enter",    "tab",      "escape",
    "backspace", "delete",     "backquote", "minus",      "equals",      "comma",    "period",   "slash",
    "upArrow",   "downArrow",  "leftArrow", "rightArrow", "home",        "end",      "pageUp",   "pageDown",
    "leftShift", "rightShift", "leftCtrl",  "rightCtrl",  "leftAlt",     "rightAlt", "leftMeta", "rightMeta",
    "f1",        "f2",         "f3",        "f4",         "f5",          "f6",       "f7",       "f8",
    "f9",        "f10",        "f11",       "f12",        "numpadEnter",
};

}  // namespace

Keyboard::Keyboard() : InputDevice("Keyboard", "Keyboard") {
  // Fills keys_ first, since the aliases and usages below dereference its entries through key().
  for (int i = 0; i < kKeyCount; ++i) keys_[static_cast<size_t>(i)] = AddChild<KeyControl>(kKeyNames[i]);
  // The platform names of the meta keys.
  for (const char* alias : {"leftCommand", "leftWindows", "leftApple"}) key(Key::LeftMeta).AddAlias(alias);
  for (const char* alias : {"rightCommand", "rightWindows", "rightApple"}) key(Key::RightMeta).AddAlias(alias);
  key(Key::Enter).AddUsage("Submit");
  key(Key::NumpadEnter).AddUsage("Submit");
  key(Key::Escape).AddUsage("Cancel");
}

// The cast also turns a control that is not a key into null.
KeyControl* Keyboard::FindKey(const std::string& name) const { return dynamic_cast<KeyControl*>(FindControl(name)); }

void Keyboard::QueueKey(Key k, bool down) { InputSystem::QueueValue(key(k), down ? 1.0f : 0.0f); }

}  // namespace engine
