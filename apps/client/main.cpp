// vantrel-client: the game client without a window. Parses the command line into HeadlessOptions and runs
// the headless client.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "client/HeadlessClient.h"
#include "client/HeadlessCommands.h"
#include "client/HeadlessConsole.h"
#include "client/HudCommands.h"
#include "platform/services/Debug.h"

namespace {

// The picker screens and the device dialog: where to start, which rows to take.
void AddChoiceOptions(CLI::App& app, HeadlessOptions& options) {
  // The check runs inside app.parse, so a name other than the two listed ends the program with the
  // bad-options status before a client exists. The option has no default captured, so leaving it
  // out keeps whatever HeadlessOptions starts with.
  app.add_option("--start-at", options.startAt,
                 "Start at the world or region picker instead of the game scene (give --hub-list: the pickers read "
                 "the hub list)")
      ->check(CLI::IsMember({"world", "region"}));
  // Unlike --start-at, this takes any text: the region keys come from the hub list, which is not
  // known at parse time.
  app.add_option("--pick-region", options.pickRegion,
                 "At the region picker take the row of this region key, or the first row (first), once every hub "
                 "has answered or timed out");
  app.add_option("--pick-world", options.pickWorld,
                 "At the world picker take the row \"RowN\" (N), or the first row (first), once the list is fetched");
}

}  // namespace

// Each option is bound by reference to a field of `options`, so app.parse fills the struct
// directly. The order is fixed: register the options, parse, set the log level, then hand the
// finished struct to RunHeadlessClient, whose return value becomes the exit status.
int main(int argc, char** argv) {
  HeadlessOptions options;
  // This text is shown by --help. Its line prefixes and exit statuses are written by hand, so a
  // change to the output or to the status values has to be repeated here.
  CLI::App app{
      "vantrel-client: the game client on the terminal. It runs the \"Client\" scene with the configuration "
      "(resources/Config.json; options override its fields), prints a status line each second, the console and "
      "chat lines as they come, message boxes and what the heads-up display shows, runs the commands typed on "
      "stdin (lines starting with \"/\") and sends the other lines as chat.\n"
      "Output lines start with \"status \", \"console \", \"chat \", \"dialog \", \"hud \", \"command \", "
      "\"picker \", \"row \", \"picker-message \" or \"error \" (with --status-json the status is a JSON object "
      "starting with \"{\").\n"
      "Exit status: 0 at the time limit or on SIGINT/SIGTERM (after a clean disconnect), 1 when it cannot start, "
      "2 for bad options, 3 at a world or region picker when no choice can come (no --pick-region or "
      "--pick-world for it and standard input closed; the line \"picker NAME\" names it). At a picker the rows "
      "are printed (\"row N column=value ...\") and \"/pick N\" on standard input takes one; \"/answer N\" "
      "answers a device dialog and \"/upload-stats\" offers the statistics upload."};

  // The level goes to engine::Debug and not to the client, so it stays a local instead of a
  // HeadlessOptions field. The default passes through ParseLevel like typed text and must be a
  // name that it accepts, or a start without --log-level would end as a bad option.
  std::string logLevel = "warning";
  app.add_option("--config", options.configFile, "Configuration document to use instead of the shipped Config.json")
      ->check(CLI::ExistingFile);
  // There is no member check here; the name is tested after parsing, through ParseLevel.
  // capture_default_str copies the variable's value at this moment into the help, so `logLevel`
  // has to be set before this call.
  app.add_option("--log-level", logLevel, "Engine log on stderr from this level: info, warning or error")
      ->capture_default_str();
  app.add_option("--join", options.join, "Join request: player or spectator (default: the client's, spectator)")
      ->check(CLI::IsMember({"player", "spectator"}));
  app.add_flag("--autoplay", options.autoplay, "Automatic play: the avatar walks from door to door");
  app.add_flag("--dev", options.dev, "Developer mode");
  app.add_option("--data-dir", options.dataDir, "Folder for stored preferences and other persistent files");
  // The IPv4:PORT form is not checked during parsing; the text is passed on as typed.
  app.add_option("--server", options.server,
                 "Game server IPv4:PORT (base port), connected to at once; the region becomes \"direct\" when none "
                 "is configured");
  app.add_option("--region", options.region,
                 "Region key: without --server, a server is picked from the region's list on the home hub");
  app.add_option("--hub-list", options.hubList,
                 "Address of the regional hub list document (RegionalHubs.json); without --region and --server "
                 "the hubs are raced for the nearest region");
  app.add_option("--home", options.home, "Address of the home hub");
  // ExistingFile looks at the path alone: a missing file or a folder is refused, while the PEM
  // content is not read at this point.
  app.add_option("--ca-file", options.caFile,
                 "PEM file of the certificate authority the secure transports trust, used as given (no hub check)")
      ->check(CLI::ExistingFile);
  app.add_option("--transport", options.transport, "Allow only this transport: udp, dtls, ws or wss")
      ->check(CLI::IsMember({"udp", "dtls", "ws", "wss"}));
  // Zero is a real answer, the first button, so it must stay distinct from an option that was not
  // given. The check refuses -1, so a negative number cannot be used to mean "leave the box open".
  app.add_option("--dialog-answer", options.dialogAnswer,
                 "Answer message boxes and device dialogs with this button, 0 being the first (\"OK\", \"Quit\", "
                 "\"Update\" or \"Yes\"); unset leaves boxes open and device dialogs for \"/answer N\" (\"No\" "
                 "once standard input is closed)")
      ->check(CLI::NonNegativeNumber);
  // PositiveNumber refuses 0, so "--seconds 0" is a bad option and not a way to ask for an
  // unlimited run.
  app.add_option("--seconds", options.seconds, "Run time limit in seconds")->check(CLI::PositiveNumber);
  app.add_flag("--status-json", options.statusJson,
               "One JSON object per second instead of the status line (stage, transport, handshakeStage, "
               "handshakeItems, framesReceived, objectsInView, movingObjects, latencyMs, players, fps, interrupted, "
               "avatar, ragdolls, and hud: progress, warnings, playerCount, chatLines, people, fade, uiMode)");
  // Both lists come from the Help() of the classes that own the commands, so they need no second
  // copy here.
  app.footer(
      "Commands on stdin: the heads-up display's (they press its shown buttons and type into its fields; one "
      "that cannot answers \"command /NAME: ...\"):\n" +
      HudCommands::Help() +
      "and the picker's, the device dialog's and the statistics' (one that cannot run answers \"error ...\"):\n" +
      HeadlessCommands::Help());

  // This has to come before app.parse: an option not registered by then is reported as unknown.
  AddChoiceOptions(app, options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or the error message and returns the library's own code, which is 0
    // for --help. The other codes are folded into one: "--seconds 0" gives a nonzero code and so
    // ExitBadOptions, whichever number the library uses.
    const int code = app.exit(e);
    return code == 0 ? HeadlessConsole::ExitNormal : HeadlessConsole::ExitBadOptions;
  }
  const auto level = engine::Debug::ParseLevel(logLevel);
  if (!level) {
    std::cerr << "vantrel-client: --log-level wants info, warning or error, not \"" << logLevel << "\"\n";
    return HeadlessConsole::ExitBadOptions;
  }
  // Set before the client runs, so that its start-up messages are already filtered by the chosen
  // level.
  engine::Debug::SetMinimumLevel(*level);
  return RunHeadlessClient(options);
}
