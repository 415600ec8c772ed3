#pragma once
// The heads-up display. Its chat list is static so that any part of the client can add a line, also
// before the HUD of a newly loaded scene exists; the HUD shows chatText when it lays out.

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

class HUDUI {
 public:
  static constexpr int MaxChatLines = 8;
  // Seconds between removals of the oldest line while the list is idle.
  static constexpr float ChatScrollInterim = 10.0f;

  // Oldest first.
  static inline std::vector<std::string> chatMessages;
  // Seconds since the list last changed.
  static inline float chatScrollTimer = 0.0f;
  // Highlight behind the lines.
  static inline engine::Color32 backgroundColor{31, 31, 31, 191};
  // The lines as rich text for the chat label.
  static inline std::string chatText;

  // backgroundColor as eight upper-case hexadecimal digits, red, green, blue, alpha.
  static std::string hexCC();

  // Appends a line; consecutive "joined the game." announcements share one line while it is short.
  static void AddChatMessage(std::string_view message);
  static void ClearChatMessages();

  static void ResetStatics();

 private:
  static void RenderChatMessages();
};
