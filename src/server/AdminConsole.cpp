/*
 * Turns raw console input into lines, and a line into a checked command. Poll reads what the
 * descriptor has ready and hands it to Feed, which collects it in pending_; TakeLines then cuts
 * the finished lines out. Parse touches none of that state: it looks the first word up in Verbs,
 * whose argument kind decides how the rest is read, and returns a command, an error text, or
 * neither for a blank line.
 */
#include "server/AdminConsole.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace devserver {

namespace {

// The result points into the caller's text, so that text must outlive it. Stripping '\r' lets
// lines that end in CRLF parse like the others.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text has to be one number: "5x" stops before the end and empty text gives an error
  // code. from_chars also accepts "inf" and "nan", which the finite check turns away.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct VerbInfo {
  std::string_view name;
  AdminVerb verb;
  enum { None, Number, Text } argument;
};

// A new command needs the array size raised as well, and one that takes a Number needs its own
// case in CheckRange, or every finite value passes.
constexpr std::array<VerbInfo, 14> Verbs = {{
    {"list", AdminVerb::List, VerbInfo::None},
    {"kick", AdminVerb::Kick, VerbInfo::Number},
    {"say", AdminVerb::Say, VerbInfo::Text},
    {"fps", AdminVerb::Fps, VerbInfo::Number},
    {"restart", AdminVerb::Restart, VerbInfo::None},
    {"loss", AdminVerb::Loss, VerbInfo::Number},
    {"delay", AdminVerb::Delay, VerbInfo::Number},
    {"stop-feed", AdminVerb::StopFeed, VerbInfo::Number},
    {"resync", AdminVerb::Resync, VerbInfo::Number},
    {"kill", AdminVerb::Kill, VerbInfo::Text},
    {"resurrect", AdminVerb::Resurrect, VerbInfo::Text},
    {"shutdown", AdminVerb::Shutdown, VerbInfo::None},
    {"help", AdminVerb::Help, VerbInfo::None},
    {"stats", AdminVerb::Stats, VerbInfo::None},
}};

// The range each numeric command accepts; an error text when the value is outside it.
std::string CheckRange(AdminVerb verb, double value) {
  switch (verb) {
    case AdminVerb::Kick:
      // 32767 is the largest int16_t, the type client ids have. A fraction such as 2.5 is refused,
      // not rounded.
      return value >= 0 && value <= 32767 && value == std::floor(value) ? "" : "kick needs a client number";
    case AdminVerb::Fps:
      return value >= 1 && value <= AdminConsole::MaxFps && value == std::floor(value)
                 ? ""
                 : "fps needs a whole number from 1 to " + std::to_string(AdminConsole::MaxFps);
    case AdminVerb::Loss: return value >= 0 && value <= 100 ? "" : "loss needs a percentage from 0 to 100";
    case AdminVerb::Delay: return value >= 0 && value <= 10000 ? "" : "delay needs milliseconds from 0 to 10000";
    case AdminVerb::StopFeed: return value >= 0 && value <= 3600 ? "" : "stop-feed needs seconds from 0 to 3600";
    case AdminVerb::Resync:
      // The record carries whole milliseconds in one byte.
      return value >= 0 && value <= 255 && value == std::floor(value) ? "" : "resync needs milliseconds from 0 to 255";
    default: return "";
  }
}

// A kill's trailing "BONE FX FY FZ", taken off `player` (which may hold spaces, as nicknames do).
std::optional<world::RagdollShot> TakeShot(std::string& player) {
  std::array<std::string_view, 4> words;
  std::string_view rest = player;
  // Takes words from the back, so spaces in the name do no harm: "Big Bob 3 0 1.5 -2" gives bone
  // 3, force 0, 1.5, -2 and leaves "Big Bob". Each word needs a space before it, so "3 0 1 2"
  // alone yields no shot and stays a player.
  for (size_t i = words.size(); i-- > 0;) {
    rest = Trim(rest);
    const auto space = rest.find_last_of(" \t");
    if (space == std::string_view::npos) return std::nullopt;
    words[i] = rest.substr(space + 1);
    rest = rest.substr(0, space);
  }
  world::RagdollShot shot;
  const auto bone = ParseNumber(words[0]);
  // The range test must come before the cast below, since converting a double that int32_t cannot
  // hold is undefined.
  if (!bone || *bone != std::floor(*bone) || std::abs(*bone) > 2147483647.0) return std::nullopt;
  shot.bone = static_cast<int32_t>(*bone);
  float force[3];
  for (size_t i = 0; i < 3; ++i) {
    const auto value = ParseNumber(words[i + 1]);
    if (!value) return std::nullopt;
    force[i] = static_cast<float>(*value);
  }
  shot.force = {force[0], force[1], force[2]};
  // Changed only once everything has parsed, so on failure the caller keeps the full text as the
  // player. The words and rest point into this string and must not be used afterwards.
  player = std::string(Trim(rest));
  return shot;
}

}  // namespace

AdminParseResult AdminConsole::Parse(std::string_view line) {
  line = Trim(line);
  if (line.empty()) return {};
  const auto space = line.find_first_of(" \t");
  // Without a space the position is npos, and substr then takes the whole line.
  const std::string_view word = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space));

  for (const VerbInfo& info : Verbs) {
    if (info.name != word) continue;
    AdminCommand command;
    command.verb = info.verb;
    switch (info.argument) {
      case VerbInfo::None:
        if (!rest.empty()) return {std::nullopt, std::string(word) + " takes no argument"};
        break;
      case VerbInfo::Text:
        if (rest.empty()) {
          const bool player = info.verb == AdminVerb::Kill || info.verb == AdminVerb::Resurrect;
          return {std::nullopt, std::string(word) + (player ? " needs a player" : " needs a text")};
        }
        command.text = std::string(rest);
        // No shot is not an error here: the kill goes ahead with the text unchanged.
        if (info.verb == AdminVerb::Kill) command.shot = TakeShot(command.text);
        break;
      case VerbInfo::Number: {
        const auto value = ParseNumber(rest);
        if (!value) return {std::nullopt, std::string(word) + " needs a number"};
        if (auto problem = CheckRange(info.verb, *value); !problem.empty()) return {std::nullopt, problem};
        command.number = *value;
        break;
      }
    }
    return {command, ""};
  }
  return {std::nullopt, "unknown command \"" + std::string(word) + "\" (help lists them)"};
}

const char* AdminConsole::HelpText() {
  // Kept by hand, separately from Verbs, so a new command has to be added in both.
  return "commands: list | kick N | say TEXT | fps N | restart | loss PCT | delay MS | stop-feed SECONDS | "
         "resync MS | kill PLAYER [BONE FX FY FZ] | resurrect PLAYER | shutdown | stats | help";
}

std::vector<std::string> AdminConsole::Poll() {
  if (!ended_ && fd_ >= 0) {
    pollfd p{fd_, POLLIN, 0};
    // Reads at most a few buffers per frame so a flood of input cannot stall the loop.
    for (int round = 0; round < 4 && ::poll(&p, 1, 0) > 0; ++round) {
      // A hangup or error still goes on to the read, because its result is what reveals the end of
      // input.
      if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) break;
      std::array<char, 4096> buffer{};
      // The descriptor may be a blocking one, so each read follows a poll that reported something;
      // a second read without it could stall the frame loop.
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n <= 0) {
        ended_ = true;
        break;
      }
      Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
  }
  return TakeLines();
}

void AdminConsole::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n') {
      // The end of an overlong line ends its discarding; the line itself is gone already.
      if (discarding_) {
        discarding_ = false;
      } else {
        pending_.push_back('\n');
      }
      continue;
    }
    if (discarding_) continue;
    pending_.push_back(c);
    // Bytes of the current, unfinished line.
    const auto lineStart = pending_.rfind('\n');
    // Counts from the last newline, so finished lines still waiting in pending_ don't add to the
    // length.
    const size_t lineBytes = lineStart == std::string::npos ? pending_.size() : pending_.size() - lineStart - 1;
    if (lineBytes > MaxLineBytes) {
      // Cuts off only the unfinished line. With "list\n" waiting, the 4097th byte of the next line
      // shrinks pending_ from 4102 bytes back to 5, and "list" survives.
      pending_.resize(pending_.size() - lineBytes);
      discarding_ = true;
    }
  }
}

std::vector<std::string> AdminConsole::TakeLines() {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n', start)) {
    lines.emplace_back(pending_.substr(start, nl - start));
    start = nl + 1;
  }
  // Keeps the unfinished tail for the next call: "list\nfps 3" returns "list" and leaves "fps 3".
  pending_.erase(0, start);
  // Once the input has ended no newline can arrive from it, so a last line without one is
  // delivered as it is.
  if (ended_ && !pending_.empty() && !discarding_) {
    lines.push_back(std::move(pending_));
    pending_.clear();
  }
  return lines;
}

}  // namespace devserver
