#pragma once
// What the heads-up display shows, read from its scene objects: the progress line, the warning indicators,
// the dialogs, the player count, the chat panel, the people list, the fade overlay and the UI mode. The
// terminal prints its changes and puts it in the JSON status.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class HUDUI;

struct HudView {
  // A warning indicator or a dialog by its terminal name ("connectionInterrupted", "settings").
  struct Shown {
    std::string name;
    bool shown = false;
    // An indicator's text; empty for dialogs.
    std::string text;
  };

  // Null while the line is hidden (after the handshake, until a disconnect).
  std::optional<std::string> progress;
  // connectionInterrupted, syncClocks, latency, unstableConnection, outOfOrder.
  std::vector<Shown> warnings;
  // settings, about, credits, people, nickname.
  std::vector<Shown> dialogs;
  std::string playerCount;
  // The chat panel's lines, oldest first (merged announcements as one line).
  std::vector<std::string> chatLines;
  // The nicknames the people list would show, in its order.
  std::vector<std::string> people;
  // The overlay's opacity: 1 covers the world, 0 shows it.
  float fade = 0;
  // The client's UI mode ("Alive"); empty without a client state.
  std::string uiMode;

  static HudView Capture(const HUDUI& hud);
  // {"progress", "warnings" (the names shown), "playerCount", "chatLines", "people", "fade", "uiMode"}.
  nlohmann::json ToJson() const;
};
