#pragma once
// The client core. So far it carries the client console (the short ring of status lines that every part
// of the client writes to, shown by the developer tools) and the swarm mode flag.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/ClientStats.h"

class ClientCore : public ClientStats {
 public:
  // Enough status lines to follow a connection attempt on one small panel.
  static constexpr int ConsoleLineCount = 8;

  // Swarm test mode: extra headless clients in this process; they connect over plain UDP, silently.
  static inline bool swarm = false;
  // Developer mode: unlocks the tools and, on the desktop, sends the protocol tuning settings.
  static inline bool devMode = false;
  // Real time at the start of the current frame.
  static inline float timeFrameStart = 0;

  static inline std::array<std::string, ConsoleLineCount> consoleLines{};
  // Lines written since the last clear.
  static inline int32_t consoleLine = 0;
  // The last (up to eight) lines, oldest first, joined by "\n".
  static inline std::string consoleText;

  // Also writes "ConsoleMessage: " + text to the engine log.
  static void ConsoleMessage(std::string_view text);
  // Empties the shown text; the ring keeps its entries until later lines overwrite them.
  static void ClearConsoleMessages();

  static void ResetStatics();
};
