/*
 * Runs the command-line functions of WireCommands in process and compares exit code, standard
 * output and error text. Command routes a command name to its function and captures both streams
 * in an Outcome. Successful runs are compared with literal numbers or hex bytes, so a change in
 * the wire format shows up as a changed string; one test instead compares the hello bytes with
 * those of ClientState::WriteHello. Failing runs must return UsageError, print nothing to standard
 * output and name the faulty input. The encoders work with ClientState statics and the player
 * identity, so some tests also check that these are left as they were.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/transport/PacketWriter.h"
#include "replication/BitPacker.h"
#include "replication/ClientState.h"
#include "wire/WireCommands.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The second argument is the function name for pack and unpack, the version text for version and
// the JSON for the two encoders; hash ignores it. A command name that matches no line leaves code
// at 0 with empty output, so a misspelt name in a success table shows up in the output comparison.
Outcome Command(const std::string& command, const std::string& function, const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  int code = 0;
  if (command == "hash") code = WireCommands::Hash(arguments, out, err);
  if (command == "unpack") code = WireCommands::Unpack(function, arguments, out, err);
  if (command == "pack") code = WireCommands::Pack(function, arguments, out, err);
  if (command == "version") code = WireCommands::Version(function, out, err);
  if (command == "encode-hello") code = WireCommands::EncodeHello(function, out, err);
  if (command == "encode-client-state") code = WireCommands::EncodeClientState(function, out, err);
  return {code, out.str(), err.str()};
}

TEST(WireCommandsTest, HashPrintsOneSignedLinePerText) {
  // The empty text still produces a line, and results are printed as signed numbers, hence the
  // negative second one. The third text is a single non-ASCII character given as two UTF-8 bytes.
  const Outcome run = Command("hash", "", {"", "Interactives/GameRooms/Door", "\xC3\xA9"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "371857150\n-755910253\n372029253\n");
}

TEST(WireCommandsTest, UnpackAndPackPrintResults) {
  struct Case {
    std::string command;
    std::string function;
    std::vector<std::string> arguments;
    std::string out;
  };
  // Codes spread a range evenly and encoders cut off the fraction: 0.5 in 0..1 is 32767.5 and
  // becomes 32767. Values outside the range are clamped, so 9 in -8..8 gives 65535. The 16-bit
  // quaternion form maps -1..1 to 0..65534, which makes 32767 an exact 0. In the signed 12-bit
  // form 0x800 is the sign bit alone, so it decodes to -2048. Pack12Exclusive yields 4096 at its
  // upper bound, one more than 12 bits can hold, because its range excludes that bound.
  const Case cases[] = {
      {"unpack", "Unpack16Q", {"32767"}, "0\n"},
      {"unpack", "Unpack14R", {"0", "256"}, "-256\n"},
      {"unpack", "Unpack16", {"19772", "-3.5", "7.25"}, "-0.256710052\n"},  // nine significant digits
      {"unpack", "Unpack12Signed", {"0x800", "2047"}, "-2048\n"},           // hex codes
      {"unpack", "Unpack7Qmin", {"0"}, "-0.707106769\n"},
      {"unpack", "Unpack8", {"255", "0", "1"}, "1\n"},
      {"pack", "Pack16Q", {"-1.5"}, "0\n"},
      {"pack", "Pack16Q", {"1e0"}, "65534\n"},
      {"pack", "Pack16", {"9", "-8", "8"}, "65535\n"},
      {"pack", "Pack16", {"0.5", "0", "1", "1"}, "32767\n"},  // the form with the reciprocal
      {"pack", "Pack8", {"0.1", "0", "0.1"}, "255\n"},
      {"pack", "Pack8R", {"0", "1", "0.5"}, "127\n"},
      {"pack", "Pack12Exclusive", {"10", "0", "10"}, "4096\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.function);
    const Outcome run = Command(c.command, c.function, c.arguments);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(WireCommandsTest, BadInputIsAUsageError) {
  struct Case {
    std::string command;
    std::string function;
    std::vector<std::string> arguments;
    std::string message;
  };
  // Code limits follow the width of the field: 256 is refused for an 8-bit function and 65536 for
  // a 16-bit one. A number must be used up completely, so '12x', '1.5.2', a bare '0x' and the
  // empty text are errors and not partial reads. With too few arguments the message shows the
  // expected form.
  const Case cases[] = {
      {"unpack", "Unpack17", {"1"}, "unknown function 'Unpack17'"},
      {"unpack", "Pack16Q", {"1"}, "unknown function 'Pack16Q'"},  // encoders are not decoders
      {"pack", "Unpack16Q", {"1"}, "unknown function 'Unpack16Q'"},
      {"unpack", "Unpack16", {"1"}, "Unpack16 CODE min max"},
      {"pack", "Pack8", {"1"}, "Pack8 VALUE min max oo_max_minis_min"},  // both forms listed
      {"unpack", "Unpack16Q", {}, "missing CODE"},
      {"unpack", "Unpack8Q", {"256"}, "bad code '256'"},  // beyond the byte field
      {"unpack", "Unpack16Q", {"65536"}, "bad code '65536'"},
      {"unpack", "Unpack16Q", {"-1"}, "bad code '-1'"},
      {"unpack", "Unpack16Q", {"12x"}, "bad code '12x'"},
      {"unpack", "Unpack16Q", {"0x"}, "bad code '0x'"},
      {"unpack", "Unpack16R", {"1", "wide"}, "bad number 'wide'"},
      {"pack", "Pack16Q", {"1.5.2"}, "bad number '1.5.2'"},
      {"pack", "Pack16Q", {""}, "bad number ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.function + " " + c.message);
    const Outcome run = Command(c.command, c.function, c.arguments);
    EXPECT_EQ(run.code, WireCommands::UsageError);
    // Nothing may reach standard output on failure, so a caller reading it cannot mistake part of
    // a result for a whole one.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  // Two hex digits and the terminating zero that snprintf writes.
  char pair[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Low byte first, as 16-bit values go on the wire: 0x38E3 becomes "e338".
std::string HexShort(uint16_t value) { return Hex(std::array<uint8_t, 2>{uint8_t(value & 0xFF), uint8_t(value >> 8)}); }

TEST(WireCommandsTest, VersionPrintsTheNumber) {
  // The parts are added after shifts of 20, 10 and 0 bits: 1.2.3 gives 1048576 + 2048 + 3 =
  // 1050627. Missing parts count as 0, so 2.5 is 2 * 1048576 + 5 * 1024 = 2102272.
  const std::pair<std::string, std::string> cases[] = {
      {"1.2.3", "1050627\n"},
      {"2.5", "2102272\n"},
      {"1.x.3", "1048579\n"},     // a part that is no number counts as 0
      {"0.1024.0", "1048576\n"},  // parts are not masked: 1024 spills into the field above
      {"", "0\n"},
      {"1.2.3.4", "1050627\n"},  // only three parts count
  };
  for (const auto& [text, out] : cases) {
    SCOPED_TRACE(text);
    const Outcome run = Command("version", text, {});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, out);
  }
}

TEST(WireCommandsTest, EncodeHelloWritesTheHelloBytes) {
  struct Case {
    std::string json;
    std::string hex;
  };
  const std::string header =
      "0000564e5452"
      "03081000";  // no request, "VNTR", version 1.2.3
  // After the header come the join flag, the low half of the player ID, the high half if the low
  // one is not 0, then the parameter count and length-prefixed strings. 4294967298 is 2^32 + 2, so
  // its halves are 2 and 1. The request is a signed 16-bit number: -1 (ffff) to disconnect and -2
  // (feff) to restart the handshake, and disconnecting wins when both are set. Without appVersion
  // the version is 0, and without globalClientJoinAs the flag is 1.
  const Case cases[] = {
      {R"({"appVersion":"1.2.3","globalClientJoinAs":0,"helloParameters":[["a","b"]]})", header + "00"
                                                                                                  "00000000"
                                                                                                  "01"
                                                                                                  "0161"
                                                                                                  "0162"},
      // Player number 2 on server 1: both halves are sent.
      {R"({"appVersion":"1.2.3","playerID":"4294967298","helloParameters":[]})", header + "01"
                                                                                          "02000000"
                                                                                          "01000000"
                                                                                          "00"},
      // Beyond 2^53: the text keeps every digit.
      {R"({"appVersion":"1.2.3","playerID":"9007199254740993","helloParameters":[]})", header + "01"
                                                                                                "01000000"
                                                                                                "00002000"
                                                                                                "00"},
      // Player number 0: the server half is left out too.
      {R"({"appVersion":"1.2.3","playerID":"4294967296","helloParameters":[]})", header + "01"
                                                                                          "00000000"
                                                                                          "00"},
      // A value the client does not know is sent as the empty string.
      {R"({"appVersion":"1.2.3","globalClientJoinAs":0,"helloParameters":[["a",null]]})", header + "00"
                                                                                                   "00000000"
                                                                                                   "01"
                                                                                                   "0161"
                                                                                                   "00"},
      {R"({"disconnectRequest":true,"restartHandshakeRequest":true,"helloParameters":[]})",
       "ffff564e5452"
       "00000000"
       "01"
       "00000000"
       "00"},
      {R"({"restartHandshakeRequest":true,"helloParameters":[]})",
       "feff564e5452"
       "00000000"
       "01"
       "00000000"
       "00"},
  };
  // An in-memory store keeps the test off the user's saved preferences and starts without a
  // PlayerID, which the final check depends on.
  engine::PlayerPrefs::Open(":memory:");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Outcome run = Command("encode-hello", c.json, {});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, c.hex + "\n");
  }
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerID"));  // the command keeps the identity to itself
}

TEST(WireCommandsTest, EncodeHelloMatchesTheClientWriter) {
  engine::PlayerPrefs::Open(":memory:");
  const ClientState::HelloParameters parameters = {{"Platform", "LinuxPlayer"}, {"Nickname", "Ann"}, {"empty", ""}};
  ClientState state;
  state.restartHandshakeRequest = true;
  // The upper half is 0x0A000001 and the lower half 0x4D2, so both parts of the ID are non-zero
  // and both are written.
  state.SetPlayerID(0x0A000001000004D2);
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestReplay;
  std::array<uint8_t, 1400> buffer{};
  PacketWriter writer(buffer);
  state.WriteHello(writer, parameters);
  // Clears the join flag set for the direct writer, so the command has to take it from the JSON.
  // It also sets the value that the last check expects to find again.
  ClientState::ResetStatics();

  // The ID is passed as decimal text, and the version is the application's own, since the direct
  // writer sends that one.
  const std::string json = R"({"restartHandshakeRequest":true,"globalClientJoinAs":3,"playerID":")" +
                           std::to_string(0x0A000001000004D2ULL) + R"(","appVersion":")" +
                           std::string(engine::Application::version()) +
                           R"(","helloParameters":[["Platform","LinuxPlayer"],["Nickname","Ann"],["empty",""]]})";
  const Outcome run = Command("encode-hello", json, {});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Hex(writer.Written()) + "\n");
  EXPECT_EQ(ClientState::globalClientJoinAs, ClientState::JoinFlag_RequestSpectator);  // put back afterwards
}

TEST(WireCommandsTest, EncodeHelloWithoutParametersSendsThoseOfThisMachine) {
  const Outcome run = Command("encode-hello", "{}", {});
  EXPECT_EQ(run.code, 0) << run.err;
  // Header, no identity, then the count of the 22 generated parameters and the first key.
  EXPECT_EQ(run.out.substr(0, 42),
            "0000564e5452"
            "00000000"
            "01"
            "00000000"
            "16"
            "08"
            "506c6174");
}

TEST(WireCommandsTest, EncodeClientStateWritesTheStateBytes) {
  struct Case {
    std::string json;
    std::string hex;
  };
  // With an empty world box the three position codes are 0. The rotation is sent as x, y and z,
  // and a component of 0 has the code 32767, low byte first "ff7f".
  const std::string camera =
      "000000000000"
      "ff7fff7fff7f";                    // empty world box, identity rotation
  const std::string input = "7f7f0000";  // centred stick, no buttons
  // Computed with the same packer and reciprocals as the client uses, for the case with 90 degrees
  // and aspect 2.
  const std::string lens = HexShort(BitPacker::Pack16(90, 0, 180, ClientState::OO_MinMax_FOV)) +
                           HexShort(BitPacker::Pack16(2, 0, 8, ClientState::OO_MinMax_Aspect));
  // The default camera, 60 degrees and 16/9, which a first packet announces.
  const std::string defaultLens = "5555e338";
  // The fifth byte tells which optional parts follow: 2 for the lens, 4 for client events and 8
  // for the settings, while 1 marks a compression refresh. The settings need devMode,
  // settingsAllowed and globalSettingsChanged together. A camera at x = 5 in a box from 0 to 10
  // gets the middle code, and a rotation with w = -1 is sent like the identity because both mean
  // the same rotation. Lossless mode writes position and rotation as six floats, so 1 becomes
  // "0000803f".
  const Case cases[] = {
      {"{}",
       "0100"
       "00"
       "00"
       "02" +
           camera + defaultLens + input},
      {R"({"clientCamLastFOV":60,"clientCamLastAspect":1.7777778})",
       "0100"
       "00"
       "00"
       "00" +
           camera + input},  // the lens already sent: the 21-byte minimum
      {R"({"packetNumber":32767,"gameTime":0.05,"clientRoundTripTime":0.3})",
       "0100"
       "7f"
       "ff"
       "02" +
           camera + defaultLens + input},
      {R"({"disconnectRequest":true,"compressionDeltaRefresh":true,"gameTime":0.15})",
       "ffff"
       "00"
       "00"
       "03" +
           camera + defaultLens + input},
      {R"({"devMode":true,"settingsAllowed":true})",
       "010000000a"
       "693bc8"
       "0f40"
       "0a0501"
       "00000042" +
           camera + defaultLens + input},
      {R"({"devMode":true})", "0100000002" + camera + defaultLens + input},  // the platform rule does not hold
      {R"({"devMode":true,"settingsAllowed":true,"globalSettingsChanged":false})",
       "0100000002" + camera + defaultLens + input},
      {R"({"fieldOfView":90,"aspect":2})", "0100000002" + camera + lens + input},
      {R"({"cameraPosition":[5,-1,0],"worldMin":[0,-1,0],"worldMax":[10,1,0],"cameraRotation":[0,0,0,-1]})",
       "0100000002" + HexShort(BitPacker::Pack16(5, 0, 10)) +
           "0000"
           "0000"
           "ff7fff7fff7f" +
           defaultLens + input},
      {R"({"SendCameraLossless":true,"cameraPosition":[1,0,0]})",
       "0100000002"
       "0000803f"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000" +
           defaultLens + input},
      {R"({"inputState":{"movement":[-1,1],"buttonDown":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1],"touchNow":[1,0]}})",
       "0100000002" + camera + defaultLens +
           "00fe0080"
           "ff00"
           "0f"},
      {R"({"clientEvents":[{"type":"ChatMessage","message":"hi"},{"type":"PlayerState","state":1},)"
       R"({"type":"Nickname","nickname":"Ann"},{"type":"ClientUIAction","action":"Join"}]})",
       "0100000006" + camera + defaultLens + input +
           "04"
           "0f026869"
           "1001"
           "1103416e6e"
           "0d044a6f696e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Outcome run = Command("encode-client-state", c.json, {});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, c.hex + "\n");
  }
}

TEST(WireCommandsTest, EncodeClientStateLeavesTheSettingsAsTheyWere) {
  // A value other than the one in the JSON, so that the check below can tell a restored static
  // from one the command overwrote.
  ClientState::bitpackFlags = 7;
  const Outcome run = Command("encode-client-state", R"({"bitpackFlags":1,"worldMax":[1,1,1],"devMode":true,
                                                        "settingsAllowed":true})",
                              {});
  EXPECT_EQ(run.code, 0) << run.err;
  // Digits 10 and 11 are the sixth byte, the first one after the five-byte header. Here it holds
  // the bitpackFlags of the settings block, which shows that the JSON value was really used.
  EXPECT_EQ(run.out.substr(10, 2), "01");
  EXPECT_EQ(ClientState::bitpackFlags, 7);
  // Writing the settings must not mark them as sent for the running process.
  EXPECT_TRUE(ClientState::globalSettingsChanged);
}

TEST(WireCommandsTest, BadEncodeInputIsAUsageError) {
  struct Case {
    std::string command;
    std::string json;
    std::string message;
  };
  // Keys are matched exactly, including case, and unknown ones are refused, so a typo cannot
  // silently fall back to a default. Types are strict too: "1" is no integer and 1 is no boolean.
  // Messages carry the path to the value, such as clientEvents[0].state. A player ID has to be
  // text because JSON numbers may lose digits beyond 2^53; 18446744073709551616 is 2^64, one more
  // than 64 bits can hold.
  const Case cases[] = {
      {"encode-client-state", "{", "bad JSON"},
      {"encode-hello", "", "bad JSON"},
      {"encode-client-state", "[]", "must be a JSON object"},
      {"encode-client-state", R"({"packetnumber":1})", "unknown key 'packetnumber'"},
      {"encode-client-state", R"({"inputState":{"buttons":[]}})", "inputState: unknown key 'buttons'"},
      {"encode-client-state", R"({"packetNumber":"1"})", "packetNumber: must be an integer -32768..32767"},
      {"encode-client-state", R"({"packetNumber":40000})", "packetNumber: must be an integer"},
      {"encode-client-state", R"({"bitpackFlags":1.5})", "bitpackFlags: must be an integer 0..255"},
      {"encode-client-state", R"({"encodingFlags":-1})", "encodingFlags: must be an integer 0..255"},
      {"encode-client-state", R"({"devMode":1})", "devMode: must be true or false"},
      {"encode-client-state", R"({"gameTime":null})", "gameTime: must be a number"},
      {"encode-client-state", R"({"cameraPosition":[1,2]})", "cameraPosition: must be an array of 3 numbers"},
      {"encode-client-state", R"({"inputState":{"buttonDown":[1]}})", "must be an array of 16 numbers"},
      {"encode-client-state", R"({"clientEvents":{}})", "clientEvents: must be an array"},
      {"encode-client-state", R"({"clientEvents":[{"type":"Avatar"}]})",
       "clientEvents[0].type: unknown client event type 'Avatar'"},
      {"encode-client-state", R"({"clientEvents":[{"message":"hi"}]})", "clientEvents[0]: missing key 'type'"},
      {"encode-client-state", R"({"clientEvents":[{"type":"ChatMessage","text":"hi"}]})",
       "clientEvents[0]: unknown key 'text'"},
      {"encode-client-state", R"({"clientEvents":[{"type":"PlayerState","state":256}]})",
       "clientEvents[0].state: must be an integer 0..255"},
      {"encode-hello", R"({"playerID":5})", "playerID: must be a string"},
      {"encode-hello", R"({"playerID":"-5"})", "playerID: must be an unsigned 64-bit decimal"},
      {"encode-hello", R"({"playerID":"18446744073709551616"})", "playerID: must be an unsigned 64-bit decimal"},
      {"encode-hello", R"({"helloParameters":[["a"]]})", "helloParameters[0]: must be a [key, value] pair"},
      {"encode-hello", R"({"helloParameters":{"a":"b"}})", "helloParameters: must be an array"},
      {"encode-hello", R"({"appversion":"1.0.0"})", "unknown key 'appversion'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.json);
    const Outcome run = Command(c.command, c.json, {});
    EXPECT_EQ(run.code, WireCommands::UsageError);
    EXPECT_EQ(run.out, "");
    // A substring is enough here, so the wording around the message can change without breaking
    // the table.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
