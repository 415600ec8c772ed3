/*
 * Capture reads the display's scene objects and some shared client state into plain values, so
 * later code can compare or print them without touching the scene. Missing objects count as hidden
 * and missing labels as empty text. ToJson writes a reduced form: warnings appear by name only
 * while shown, and dialogs are left out.
 */
#include "client/HudView.h"

#include <cmath>

#include "events/EventComponentSetProperty.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeOf.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/ClientUIMode.h"

namespace {

// An object that is active itself but sits under an inactive parent counts as hidden.
bool IsShown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

std::string TextOf(const engine::TextLabel* label) { return label ? label->text() : std::string(); }

// The text is read even while the image is hidden, so it can still be reported when a warning goes
// off.
HudView::Shown Indicator(const char* name, const engine::Image* image, const engine::TextLabel* text) {
  return {name, image && IsShown(image->gameObject()), TextOf(text)};
}

std::string ModeName(ClientUIMode mode) {
  for (const auto& enumerator : engine::TypeOf<ClientUIMode>().enumerators())
    if (enumerator.value == static_cast<int32_t>(mode)) return enumerator.name;
  // A mode that matches no reflected enumerator is given as its number.
  return std::to_string(static_cast<int32_t>(mode));
}

}  // namespace

HudView HudView::Capture(const HUDUI& hud) {
  HudView view;
  // A hidden line leaves progress unset, while a shown line without text gives an empty string;
  // the two differ in JSON as null and "".
  if (const engine::TextLabel* line = hud.connectingText.get(); line && IsShown(line->gameObject()))
    view.progress = line->text();
  // HudWatch compares these entries with the previous ones by position, so their order, like that
  // of the dialogs, must be the same in every capture.
  view.warnings = {
      Indicator("connectionInterrupted", hud.imageConnectionInterrupted, hud.textConnectionInterrupted),
      Indicator("syncClocks", hud.imageSyncClocks, hud.textSyncClocks),
      Indicator("latency", hud.imageLatency, hud.textLatency),
      Indicator("unstableConnection", hud.imageUnstableConnection, hud.textUnstableConnection),
      Indicator("outOfOrder", hud.imageOutOfOrder, hud.textOutOfOrder),
  };
  view.dialogs = {
      {"settings", IsShown(hud.canvasSettings), {}}, {"about", IsShown(hud.canvasAbout), {}},
      {"credits", IsShown(hud.canvasCredits), {}},   {"people", IsShown(hud.canvasPeople), {}},
      {"nickname", IsShown(hud.canvasNickname), {}},
  };
  view.playerCount = TextOf(hud.textPlayerCount);
  view.chatLines = HUDUI::chatMessages;
  // The names come from the nickname map and not from the dialog's rows, so they are filled while
  // the people list is closed.
  for (const auto& [id, nickname] : VantrelSync::EventComponentSetProperty::mapNicknames)
    view.people.push_back(nickname);
  // The alpha counts only while the overlay is really drawn; otherwise fade keeps its default of
  // 0.
  if (const engine::Image* overlay = hud.imageFadeOverlay.get();
      overlay && overlay->enabled() && IsShown(overlay->gameObject()))
    view.fade = overlay->color().a;
  const ClientCore* client = hud.clientBehaviour.get();
  if (const ClientState* state = client ? client->clientState.get() : nullptr)
    view.uiMode = ModeName(state->clientUIMode());
  return view;
}

nlohmann::json HudView::ToJson() const {
  // Starting from an explicit array makes the result [] and not null when no warning is shown.
  nlohmann::json warningsShown = nlohmann::json::array();
  for (const Shown& warning : warnings)
    if (warning.shown) warningsShown.push_back(warning.name);
  // Three decimals follow a fade closely enough and keep the lines short.
  const double opacity = std::round(static_cast<double>(fade) * 1000.0) / 1000.0;
  return {{"progress", progress ? nlohmann::json(*progress) : nlohmann::json()},
          {"warnings", warningsShown},
          {"playerCount", playerCount},
          {"chatLines", chatLines},
          {"people", people},
          {"fade", opacity},
          {"uiMode", uiMode.empty() ? nlohmann::json() : nlohmann::json(uiMode)}};
}
