#pragma once
// The dev server's admin console: one command per line, read from stdin without blocking the frame
// loop (the loop polls it), or given on the command line. Parsing is separate from reading so both
// paths and the tests share it; GameServer carries the commands out.
//
//   list               connected clients            kick N        refuse client N (stage 12)
//   say TEXT           chat line to everyone        fps N         server frame rate
//   restart            restart the round            loss PCT      drop PCT % of outgoing packets
//   delay MS           hold outgoing packets MS ms  stop-feed S   no state packets for S seconds
//   resync MS          clients resync their clock   shutdown      tell clients, then exit
//   kill PLAYER [BONE FX FY FZ]   the player's avatar dies (shot in BONE), down until resurrect
//   resurrect PLAYER   a downed avatar gets up      stats         newest statistics report
//   help               this list
// PLAYER is a client number or a nickname.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/world/Hazard.h"

namespace devserver {

enum class AdminVerb {
  List,
  Kick,
  Say,
  Fps,
  Restart,
  Loss,
  Delay,
  StopFeed,
  Resync,
  Kill,
  Resurrect,
  Shutdown,
  Help,
  Stats
};

struct AdminCommand {
  AdminVerb verb = AdminVerb::Help;
  double number = 0;                       // kick, fps, loss, delay, stop-feed, resync
  std::string text;                        // say; the player of kill and resurrect
  std::optional<world::RagdollShot> shot;  // kill
};

struct AdminParseResult {
  std::optional<AdminCommand> command;  // empty for a blank line or an error
  std::string error;                    // why the line was refused; empty otherwise
};

class AdminConsole {
 public:
  // A line longer than this is thrown away whole: a console command is a few words.
  static constexpr size_t MaxLineBytes = 4096;
  // Highest frame rate the fps command accepts; the client's own rate is 60.
  static constexpr int MaxFps = 120;

  static AdminParseResult Parse(std::string_view line);
  static const char* HelpText();

  // Reads from `fd` (stdin by default); it is never switched to non-blocking, only polled.
  explicit AdminConsole(int fd = 0) : fd_(fd) {}

  // Complete lines that arrived since the last call, without their line ends.
  std::vector<std::string> Poll();
  // Appends raw input as if read; Poll splits it into lines.
  void Feed(std::string_view bytes);
  // The input ended (stdin closed); Poll returns nothing more after the last line.
  bool ended() const { return ended_; }

 private:
  std::vector<std::string> TakeLines();

  int fd_;
  bool ended_ = false;
  bool discarding_ = false;  // inside an overlong line
  std::string pending_;
};

}  // namespace devserver
