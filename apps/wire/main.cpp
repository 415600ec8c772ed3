// vantrel-wire: the protocol inspector. Parses the command line and runs one of the wire commands.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "platform/services/Debug.h"
#include "wire/WireCommands.h"

namespace {

// Builds a command line with one subcommand per wire command, parses it into locals of main, and
// passes the chosen subcommand's values to the matching WireCommands method, whose result becomes
// the exit code. CLI11 holds references to the bound variables and fills them during the parse, so
// each is declared before its option and has to outlive the parse. The order is therefore fixed:
// register, parse, set the log level, dispatch. The help texts of pack and unpack take their
// function names from WireCommands itself, so the list is not repeated here.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  // The separator goes in front of a name once text holds something, so there is no trailing
  // comma: "a" and "b" give "a, b", and an empty list gives an empty string.
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// Exits 0 for a help request, UsageError for a command line that does not parse, and otherwise
// with the command's own code.
int main(int argc, char** argv) {
  CLI::App app{
      "vantrel-wire: the protocol inspector (name hashes, packed wire numbers, versions, client packets and "
      "decoding server packets)"};
  // Exactly one subcommand has to be given. The dispatch at the end relies on this when it reaches
  // pack without a test.
  app.require_subcommand(1);

  std::vector<std::string> texts;
  CLI::App* hash = app.add_subcommand("hash", "Print the name hash of each TEXT, one signed decimal per line");
  // A vector target lets the option take several texts; required() makes the parse fail when there
  // is none.
  hash->add_option("TEXT", texts, "Texts to hash (UTF-8)")->required();

  std::string decoder;
  // Kept as text because the further parameters depend on the decoder. The option is not required,
  // so a missing code gets past the parser and is left to Unpack.
  std::vector<std::string> decodeArguments;
  CLI::App* unpack = app.add_subcommand("unpack", "Decode a packed CODE with a decoder, printed with 9 digits");
  unpack->add_option("FUNC", decoder, "Decoder: " + Joined(WireCommands::DecoderNames()))->required();
  unpack->add_option("CODE ARGS", decodeArguments, "The code (decimal or 0x hex), then the decoder's parameters");

  std::string encoder;
  std::vector<std::string> encodeArguments;
  CLI::App* pack = app.add_subcommand("pack", "Encode a VALUE with an encoder and print the integer code");
  pack->add_option("FUNC", encoder, "Encoder: " + Joined(WireCommands::EncoderNames()))->required();
  pack->add_option("VALUE ARGS", encodeArguments, "The value, then the encoder's parameters");

  std::string versionText;
  CLI::App* version = app.add_subcommand("version", "Print the 32-bit number of a version TEXT (10 bits per part)");
  version->add_option("TEXT", versionText, "A version such as 1.2.3")->required();

  // The document arrives as one raw argument. The parser only checks that it is present; its
  // content is handled by EncodeHello.
  std::string helloJson;
  CLI::App* hello = app.add_subcommand("encode-hello", "Print the hello packet for the state in JSON, as hex");
  hello
      ->add_option("JSON", helloJson,
                   "Object with any of: disconnectRequest, restartHandshakeRequest, appVersion, globalClientJoinAs, "
                   "playerID (decimal text), helloParameters ([[key, value], ...], a null value sent as the empty "
                   "string; this machine's when absent)")
      ->required();

  std::string stateJson;
  CLI::App* state =
      app.add_subcommand("encode-client-state", "Print the client state packet for the state in JSON, as hex");
  state
      ->add_option(
          "JSON", stateJson,
          "Object with any of: disconnectRequest, packetNumber (of the previous packet), gameTime, "
          "lastGameTimeSent, clientRoundTripTime, compressionDeltaRefresh, globalSettingsChanged, devMode, "
          "settingsAllowed, bitpackFlags, encodingFlags, allowedVisibleObjects, visibilityClipDistance, "
          "farMaxDeltaFactor, CameraBackoffDistance, CameraNearDistance, SphericalK, SendCameraLossless, "
          "cameraPosition [x,y,z], cameraRotation [x,y,z,w], fieldOfView (60), aspect (16/9), clientCamLastFOV "
          "and clientCamLastAspect (0: the lens has not been sent), lastPacketFOVAspectChanged, worldMin, "
          "worldMax, inputState {movement, triggerLeft, triggerRight, touchNow, buttonDown[16]}, "
          "clientEvents [{\"type\":\"ChatMessage\",\"message\":...}, PlayerState/state, "
          "Nickname/nickname, ClientUIAction/action]")
      ->required();

  // The fields' initial values act as the defaults: an option that is not given leaves its field
  // untouched. capture_default_str copies the value at the time of the call into the help text, so
  // a default has to be set before its option is registered.
  DecodeServerOptions decodeOptions;
  CLI::App* decode = app.add_subcommand(
      "decode-server",
      "Decode server packets from stdin, one hex line each, with the client's receiver; one JSON line each");
  decode->add_option("--moving", decodeOptions.moving, "Moving objects, 0..4095 (ignored with --handshake)")
      ->capture_default_str();
  decode->add_option("--avatar", decodeOptions.avatar, "The client's avatar id, -1 for none (an avatar object exists)")
      ->capture_default_str();
  // The delimiter splits a single argument into elements, so "3,7" gives the ids 3 and 7.
  decode->add_option("--not-scalable", decodeOptions.notScalable, "Ids of objects that carry no scale, comma-separated")
      ->delimiter(',');
  decode->add_option("--spherical-k", decodeOptions.sphericalK, "SphericalK of the client's settings")
      ->capture_default_str();
  decode->add_option("--clip-distance", decodeOptions.clipDistance, "visibilityClipDistance of the client's settings")
      ->capture_default_str();
  decode->add_option("--near", decodeOptions.nearDistance, "CameraNearDistance of the client's settings")
      ->capture_default_str();
  decode->add_option("--fov", decodeOptions.fieldOfView, "Vertical field of view of the client camera, degrees")
      ->capture_default_str();
  decode->add_option("--aspect", decodeOptions.aspect, "Aspect ratio of the client camera")->capture_default_str();
  decode->add_option("--server-fps", decodeOptions.serverFps, "Server frames per second")->capture_default_str();
  decode->add_flag("--handshake", decodeOptions.handshake,
                   "Start at the moving object list instead of after the handshake; the completed list sets the "
                   "moving count");
  decode->footer(
      "Input: one server packet per line, hexadecimal, stage byte included. The receiver keeps its state from "
      "line to line like a connected client; without --handshake the handshake counts as complete.\n"
      "Output, one object per input line: stage; for stage 6, accepted (false for a late packet, whose events "
      "alone are read, and for a state packet during the handshake) and echo, frame, players when the packet "
      "was read; events [{type, ...wire fields}] (listed, never executed); for accepted states, replaced [ids] "
      "and objects [{id, pos, rot [x,y,z,w], scale, vel, ooSlerpTime, scaleVel}] for the ids below the moving "
      "count, as their interpolation state after the packet; log [console, warning and error lines]. Fields a "
      "packet does not carry are left out; floats have 9 significant digits. A line that is not hex prints "
      "{\"error\": reason} and decoding goes on. See docs/inspector.md.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a help request as a ParseError too, with exit code 0. app.exit prints the help
    // or the error message and returns the code; any nonzero one, such as 106 for a missing
    // required option, is folded into UsageError.
    return app.exit(e) == 0 ? 0 : WireCommands::UsageError;
  }

  // The client's own trace lines would bury the one result line.
  engine::Debug::SetMinimumLevel(engine::LogLevel::Warning);
  // The dereference matters: a CLI::App converts to true when its subcommand was parsed, while the
  // bare pointer would be true for every run.
  if (*hash) return WireCommands::Hash(texts, std::cout, std::cerr);
  if (*unpack) return WireCommands::Unpack(decoder, decodeArguments, std::cout, std::cerr);
  if (*version) return WireCommands::Version(versionText, std::cout, std::cerr);
  if (*hello) return WireCommands::EncodeHello(helloJson, std::cout, std::cerr);
  if (*state) return WireCommands::EncodeClientState(stateJson, std::cout, std::cerr);
  // Only this command reads standard input; the others get everything from their arguments.
  if (*decode) return WireCommands::DecodeServer(decodeOptions, std::cin, std::cout, std::cerr);
  // Pack is what remains after the six tests above. A new subcommand needs its own test before
  // this line, or it would run Pack with an empty encoder name.
  return WireCommands::Pack(encoder, encodeArguments, std::cout, std::cerr);
}
