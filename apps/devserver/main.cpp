// vantrel-devserver: a local game server and regional hub. Parses the command line into ServerOptions
// and runs GameServer. Exit codes: 0 after a clean shutdown, 2 for bad options, 1 when start-up failed.

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "replication/ClientState.h"
#include "server/GameServer.h"
#include "server/ServerOptions.h"

namespace {

// A flag byte given as decimal or 0x hex.
bool ParseFlagByte(const std::string& text, uint8_t& value) {
  // The size test comes first, so the two index reads stay inside the text. It also keeps a bare
  // "0x" out of the hex case: that is read as decimal, stops at the "x" and is refused below.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // std::from_chars does not accept a "0x" prefix even in base 16, so the prefix is skipped by
  // hand.
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  // Wider than a byte on purpose: "300" arrives as 300 and fails the range test, where a byte
  // could not hold it.
  unsigned parsed = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, parsed, hex ? 16 : 10);
  // `ptr != end` refuses trailing characters, as in "12a", and `ec` covers text with no digits, a
  // minus sign and numbers too large for unsigned. "0x1F" passes as 31. On failure `value` is left
  // untouched.
  if (ec != std::errc() || ptr != end || parsed > 255 || begin == end) return false;
  value = static_cast<uint8_t>(parsed);
  return true;
}

// A signal can interrupt the program at any instruction, so the handler just passes on the request
// and leaves the stopping to the server. RequestShutdown is static because a handler has no server
// object to call.
void OnSignal(int) { devserver::GameServer::RequestShutdown(); }

}  // namespace

// Options that need no translation are bound straight to ServerOptions; the rest are collected in
// locals and converted after parsing. Bad input returns 2 before a GameServer is constructed, so a
// typing mistake never gets as far as opening a port.
int main(int argc, char** argv) {
  devserver::ServerOptions options;
  CLI::App app{
      "vantrel-devserver: a local game server (plain UDP, DTLS, WebSocket and secure WebSocket on four "
      "consecutive ports) and regional hub (HTTP) serving the demo world.\n"
      "Prints one line \"ready port=P hub=H ca=PATH cahash=N\" once every listener is up; admin commands are "
      "read from stdin (type help). Stops on SIGINT, SIGTERM or the shutdown command."};

  // With base port 7000, UDP is on 7000, DTLS on 7001, WebSocket on 7002 and secure WebSocket on
  // 7003.
  app.add_option("--port", options.port,
                 "Base port: UDP on it, DTLS, WebSocket, secure WebSocket on the next three; "
                 "0 picks a free block of four")
      ->capture_default_str();
  // With 8000 the list is on 8000, region 0 on 8001 and region 2 on 8003, so the largest allowed
  // count of 16 regions reaches up to 8016.
  app.add_option(
         "--hub-port", options.hubPort,
         "Port of GET /RegionalHubs.json; region i serves its hub on the port after it plus i; 0 picks free ports")
      ->capture_default_str();
  app.add_option("--regions", options.regions, "Number of regions (hub ports)")
      ->capture_default_str()
      ->check(CLI::Range(1, 16));
  // The range applies to each number by itself: "0,250,1000" gives three delays. Their count is
  // not compared with --regions here.
  app.add_option("--region-delay-ms", options.regionDelaysMs,
                 "Per region, milliseconds each hub answer is held back (comma-separated)")
      ->delimiter(',')
      ->check(CLI::Range(0, 60000));
  app.add_option("--fps", options.fps, "Server frames (and state packets) per second")
      ->capture_default_str()
      ->check(CLI::Range(1, 120));
  app.add_option("--world", options.world, "Scene under the resources folder to serve")->capture_default_str();
  app.add_option("--resources", options.resourcesDir, "Resources folder (default: the build's resources)");
  app.add_option("--max-players", options.maxPlayers,
                 "Connected clients accepted; further ones are told the server is full")
      ->capture_default_str()
      ->check(CLI::Range(0, 4000));
  // Held as text because the options store a version as a number; an empty string marks a bound
  // that was not given.
  std::string versionMin;
  std::string versionMax;
  app.add_option("--app-version-min", versionMin, "Oldest client version accepted, e.g. 1.2.3 (default: any)");
  app.add_option("--app-version-max", versionMax, "Newest client version accepted (default: any)");
  app.add_option("--common-name", options.commonName, "Name the server certificate carries and the hub lists")
      ->capture_default_str();
  app.add_option("--data-dir", options.dataDir, "Folder for ca.pem, server.pem, server.key and uploaded statistics")
      ->capture_default_str();
  app.add_option("--batch-size", options.batchSize, "Handshake items per batch")
      ->capture_default_str()
      ->check(CLI::Range(1, 4000));
  // A percentage and not a share: 0.5 means one packet in 200. The bounds are written as doubles
  // so that fractions are accepted.
  app.add_option("--loss", options.lossPercent, "Percent of outgoing packets dropped (UDP and DTLS)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 100.0));
  // The upper bound is the shaper's own constant, so the command line follows when that limit
  // changes.
  app.add_option("--delay-ms", options.delayMs, "Milliseconds every outgoing packet is held back")
      ->capture_default_str()
      ->check(CLI::Range(0, devserver::PacketShaper::MaxDelayMs));
  app.add_option("--seed", options.seed, "Seed of the packet loss draws")->capture_default_str();
  std::vector<std::string> disabled;
  app.add_option("--disable", disabled, "Listeners to leave closed, comma-separated: udp, dtls, ws, wss")
      ->delimiter(',')
      ->check(CLI::IsMember({"udp", "dtls", "ws", "wss"}));
  app.add_flag("--dev-rows", options.devRows, "Also list each server under a \"-dev-\" common name");
  // Kept as text so that hex can be read by ParseFlagByte and an option not given stays distinct
  // from a byte of 0.
  std::string forceBitpack;
  std::string forceEncoding;
  app.add_option("--force-bitpack", forceBitpack,
                 "Bitpack flag byte of every state packet instead of the client's request (decimal or 0x hex)");
  app.add_option("--force-encoding", forceEncoding,
                 "Encoding flag byte of every state packet instead of the client's request (decimal or 0x hex)");
  app.add_option("--extra-objects", options.extraObjects, "Generated moving objects added to the world")
      ->capture_default_str()
      ->check(CLI::Range(0, 4000));
  app.add_option("--admin", options.adminCommands,
                 "Admin command run once the server is ready, as if typed (repeatable), e.g. --admin \"loss 5\"");
  bool noConsole = false;
  app.add_flag("--no-console", noConsole, "Do not read admin commands from stdin");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The library returns 0 for --help and various nonzero codes for errors, which all become 2.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  options.console = !noConsole;
  // Converted only when given, so that a missing bound leaves the field at its default, which the
  // help describes as any version.
  if (!versionMin.empty()) options.appVersionMin = ClientState::VersionToUInt(versionMin);
  if (!versionMax.empty()) options.appVersionMax = ClientState::VersionToUInt(versionMax);
  // The result is dereferenced without a test because the IsMember check on --disable lets just
  // its four names through. A name added there must be known to ParseListenerKind too.
  for (const std::string& name : disabled) options.disabled.push_back(*devserver::ParseListenerKind(name));
  // The pairs hold pointers, so the copies made by the loop still write into `options`. Both flag
  // bytes thus share one parse and one error message.
  for (auto [text, target] :
       {std::pair{&forceBitpack, &options.forceBitpackFlags}, std::pair{&forceEncoding, &options.forceEncodingFlags}}) {
    if (text->empty()) continue;
    uint8_t value = 0;
    if (!ParseFlagByte(*text, value)) {
      std::cerr << "vantrel-devserver: a flag byte must be 0..255 (decimal or 0x hex), not \"" << *text << "\"\n";
      return 2;
    }
    *target = value;
  }
  // This is a trial parse: the result is dropped and the text itself stays in the options for the
  // server to run once ready. A misspelt command therefore stops the start at once. A failure
  // without an error text is reported as "empty".
  for (const std::string& line : options.adminCommands) {
    const auto parsed = devserver::AdminConsole::Parse(line);
    if (!parsed.command) {
      std::cerr << "vantrel-devserver: --admin \"" << line << "\": " << (parsed.error.empty() ? "empty" : parsed.error)
                << "\n";
      return 2;
    }
  }

  // Installed before Start, so that a signal during start-up becomes a shutdown request instead of
  // ending the process on the spot.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A client or test that closes our stdout must not kill us mid-shutdown.
  std::signal(SIGPIPE, SIG_IGN);

  // `options` is moved from here on, so checks and changes to it belong above this line.
  devserver::GameServer server(std::move(options));
  std::string error;
  if (!server.Start(error)) {
    std::cerr << "vantrel-devserver: " << error << "\n";
    return 1;
  }
  return server.Run();
}
