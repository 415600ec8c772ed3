// vantrel-client against vantrel-devserver, both as subprocesses on free loopback ports: what a player
// sees, read from the client's own output (JSON status lines, console, chat and dialog lines) and the
// server's event lines. Every wait has a generous deadline and nothing is timed; the children are killed
// and reaped when a test ends, whatever happened.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/DevServerProcess.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using test_support::DevServerProcess;

// Generous: a loaded machine is slow, and nothing here measures speed.
constexpr double kDeadline = 30;
// Ten connect requests a second apart, then the next transport.
constexpr double kFallbackDeadline = 45;
// A child that outlives its test is still stopped by the destructor; this bounds a lost one too.
constexpr const char* kClientTimeLimit = "100";
// The automatic player looks for a door every 15 s and, by a coin toss per door, may find none.
constexpr double kWalkDeadline = 45;
// Far enough that the avatar has clearly walked, not just settled.
constexpr float kWalkDistance = 1.0f;

// The steady clock never jumps, so a change of the system time cannot shorten or stretch a
// deadline.
double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Gives an empty text when the file cannot be opened. Called on a running child's log, it returns
// what has been written so far.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ClientEndToEndTest : public ::testing::Test {
 protected:
  ~ClientEndToEndTest() override {
    // The destructor body runs before the members are destroyed, so both helpers can still be
    // polled here for their last output.
    if (HasFailure()) {
      client().Poll();
      std::cerr << "client output (last lines):\n";
      const auto& lines = client().lines();
      // The test on the size keeps the unsigned subtraction from wrapping when fewer than 60 lines
      // exist.
      for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
        std::cerr << "  " << lines[i].substr(0, 300) << "\n";
      std::cerr << "client stderr:\n" << client().StderrTail(3000) << "\nserver output:\n";
      server.Poll();
      for (const std::string& line : server.lines()) std::cerr << "  " << line << "\n";
      std::cerr << "server stderr:\n" << server.StderrTail(2000) << "\n";
    }
  }

  // Port 0 lets the system choose free ports, so tests can run side by side; the chosen ones are
  // read from server.port and server.hubPort afterwards. The return type has to stay void, because
  // ASSERT_TRUE leaves with a plain return.
  void StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--port", "0", "--hub-port", "0", "--data-dir", (dir / "server").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server.Start(VANTREL_DEVSERVER_PATH, args, dir / "server-stderr.txt", kDeadline))
        << server.StderrTail();
  }

  // This is the base port. The transports listen at fixed offsets above it, which the Transport
  // values list.
  std::string ServerAddress() const { return "127.0.0.1:" + std::to_string(server.port); }
  std::string HubListAddress() const {
    return "http://127.0.0.1:" + std::to_string(server.hubPort) + "/RegionalHubs.json";
  }
  // A configuration document with no region and no server, so the client runs the hub race.
  std::string EmptyConfig() {
    dir.Write("empty-config.json", "{}");
    return (dir / "empty-config.json").string();
  }

  void StartClient(std::vector<std::string> extra) {
    // WaitForStatus needs the JSON status lines, and the checks that read client-stderr.txt need
    // the log. The data folder is the same for each start within a test, so what the client caches
    // there survives ForgetClient.
    std::vector<std::string> args{"--data-dir", (dir / "client").string(), "--status-json", "--log-level", "info",
                                  "--seconds",  kClientTimeLimit};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(client().Spawn(VANTREL_CLIENT_PATH, args, dir / "client-stderr.txt"));
  }

  // The first line of `child` from `from` on that `accept` takes; `at` gets its index.
  std::optional<std::string> WaitFor(DevServerProcess& child, const std::function<bool(const std::string&)>& accept,
                                     double seconds, size_t from = 0, size_t* at = nullptr) {
    const double deadline = Seconds() + seconds;
    for (;;) {
      // Takes in the child's new output; without it lines() would not grow and the loop would run
      // until the deadline.
      child.Poll();
      const auto& lines = child.lines();
      for (size_t i = from; i < lines.size(); ++i) {
        if (accept(lines[i])) {
          if (at) *at = i;
          return lines[i];
        }
      }
      // The deadline is checked after a full scan, so a wait of 0 seconds still looks through the
      // lines already there. Callers use this to ask whether a line has been printed, or to check
      // that it has not.
      if (Seconds() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::optional<std::string> WaitForPrefix(DevServerProcess& child, const std::string& prefix, double seconds,
                                           size_t from = 0, size_t* at = nullptr) {
    // Searching backwards from position 0 can match just at the start, so this is a test for the
    // prefix.
    return WaitFor(
        child, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, seconds, from, at);
  }

  // The first JSON status from `from` on that `accept` takes.
  std::optional<json> WaitForStatus(const std::function<bool(const json&)>& accept, double seconds, size_t from = 0,
                                    size_t* at = nullptr) {
    std::optional<json> found;
    WaitFor(
        client(),
        [&](const std::string& line) {
          // Console, chat and dialog lines share the stream with the statuses, so lines that do
          // not open with a brace are passed over without parsing.
          if (line.empty() || line[0] != '{') return false;
          // With exceptions turned off, a broken line yields a discarded value instead of ending
          // the test.
          const json status = json::parse(line, nullptr, false);
          if (status.is_discarded() || !accept(status)) return false;
          // WaitFor hands back text, so the parsed status is carried out through this variable. It
          // stays empty on a timeout.
          found = status;
          return true;
        },
        seconds, from, at);
    return found;
  }

  static bool Playing(const json& status) {
    // A finished handshake is not enough: states must have arrived, moving objects must exist and
    // the own avatar must be known. The avatar is null until then, and tests index into it after
    // this has held.
    return status["handshakeStage"] == "Completed" && status["framesReceived"].get<int>() > 0 &&
           status["movingObjects"].get<int>() > 0 && !status["avatar"].is_null();
  }

  // Stops the client as Ctrl-C does: it disconnects, the server sees it leave, and it exits with 0.
  void StopClientCleanly() {
    server.Poll();
    // Noted before the signal, so that an earlier "leave" line, such as that of a kicked client,
    // cannot pass for this one.
    const size_t before = server.lines().size();
    client().Signal(SIGINT);
    EXPECT_EQ(client().WaitForExit(kDeadline), 0);
    EXPECT_TRUE(WaitForPrefix(server, "leave client=", kDeadline, before));
  }

  // The client, run by the same child-process helper; a new one for each start.
  DevServerProcess& client() { return *client_; }
  // The lines of the old client go away with its helper, so indexes from before this call mean
  // nothing afterwards. The data folder stays.
  void ForgetClient() { client_ = std::make_unique<DevServerProcess>(); }

  // Members are destroyed in reverse order, so the folder goes last, after the children that write
  // into it.
  test_support::TempDir dir;
  DevServerProcess server;

 private:
  std::unique_ptr<DevServerProcess> client_ = std::make_unique<DevServerProcess>();
};

struct Transport {
  const char* name;
  // Above the base port.
  int portOffset;
};

// GoogleTest finds this by the argument's namespace and prints the name in failure messages
// instead of raw bytes.
void PrintTo(const Transport& transport, std::ostream* out) { *out << transport.name; }

class ClientTransportTest : public ClientEndToEndTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(ClientTransportTest, PlaysWalksChatsAndLeavesCleanly) {
  const std::string transport = GetParam().name;
  StartServer();
  // The server's own CA file is handed over, so the encrypted transports can verify the server
  // without fetching a certificate first.
  StartClient({"--server", ServerAddress(), "--ca-file", server.caPath, "--transport", transport, "--join", "player",
               "--autoplay"});

  size_t playingAt = 0;
  const auto playing = WaitForStatus(Playing, kDeadline, 0, &playingAt);
  // Has to stop the test, because the lines below read through the optional.
  ASSERT_TRUE(playing) << "no completed handshake with moving objects and an avatar";
  EXPECT_EQ((*playing)["transport"], transport);
  EXPECT_EQ((*playing)["stage"], "Connected");
  const auto join = WaitForPrefix(server, "join client=", kDeadline);
  ASSERT_TRUE(join);
  EXPECT_TRUE(Contains(*join, "via=" + transport)) << *join;
  EXPECT_TRUE(Contains(*join, "as=player")) << *join;

  // Every console line is printed, so what the first frames wrote can be read back in full.
  const std::string connected = "console Connected to 127.0.0.1:" + std::to_string(server.port + GetParam().portOffset);
  EXPECT_TRUE(WaitForPrefix(client(), connected, 0, 0, nullptr)) << "no \"" << connected << "\"";
  // The handshake is over by now, so a look back without waiting is enough to show that no event
  // was raised too early.
  EXPECT_FALSE(WaitForPrefix(client(), "console Analytics not initialized", 0));
  // A server given directly, no hub list fetched: no lines about a server list.
  EXPECT_FALSE(WaitForPrefix(client(), "chat FAILED to fetch Server List", 0));
  EXPECT_FALSE(WaitForPrefix(client(), "chat ...from ", 0));

  // Said and clicked now, heard while the avatar walks.
  const std::string text = "hello over " + transport;
  // The transport's name makes the text easy to tell apart in a failure message; the same text is
  // searched for on both sides below.
  client().Send(text);
  client().Send("/click ShareButton");

  const auto start = (*playing)["avatar"];
  const auto walked = WaitForStatus(
      [&](const json& status) {
        if (status["avatar"].is_null()) return false;
        // Just the first and third coordinates count, so an avatar that drops to the ground has
        // not walked. Steps of 0.8 in both give about 1.13, which passes the distance of 1.
        const float dx = status["avatar"][0].get<float>() - start[0].get<float>();
        const float dz = status["avatar"][2].get<float>() - start[2].get<float>();
        return std::sqrt(dx * dx + dz * dz) > kWalkDistance;
      },
      kWalkDeadline, playingAt);
  EXPECT_TRUE(walked) << "the avatar did not walk under automatic play from " << start.dump();

  // The client and the server both begin such lines with "chat ", so one test serves for both
  // outputs.
  const auto chatWith = [&](const std::string& line) { return line.rfind("chat ", 0) == 0 && Contains(line, text); };
  EXPECT_TRUE(WaitFor(client(), chatWith, kDeadline)) << "the chat line did not come back";
  EXPECT_TRUE(WaitFor(server, chatWith, kDeadline)) << "the server did not get the chat line";
  // The id comes from the server's join line, which ties the click to this client.
  const std::string action = "action " + test_support::LineField(*join, "client") + " ShareButton";
  EXPECT_TRUE(WaitForPrefix(server, action, kDeadline)) << "the server did not get \"" << action << "\"";

  StopClientCleanly();
}

// The last argument names the tests after the transport instead of a number. GoogleTest takes
// letters, digits and underscores there, which these names keep to.
INSTANTIATE_TEST_SUITE_P(EveryTransport, ClientTransportTest,
                         ::testing::Values(Transport{"udp", 0}, Transport{"dtls", 1}, Transport{"ws", 2},
                                           Transport{"wss", 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ClientEndToEndTest, BadOptionsEndWithStatusTwoAndAReason) {
  // Each case breaks one thing. 65533 is a valid port by itself, but the "wss" offset of 3 would
  // make it 65536, one past the highest port.
  const std::vector<std::vector<std::string>> cases{{"--server", "nowhere"},
                                                    {"--server", "127.0.0.1:65533"},
                                                    {"--transport", "pigeon"},
                                                    {"--ca-file", (dir / "absent.pem").string()},
                                                    {"--hub-list", "ftp://hub/list.json"},
                                                    {"--no-such-option"}};
  for (const auto& options : cases) {
    // Each case needs a fresh helper, so the exit status and the output belong to that start
    // alone.
    ForgetClient();
    StartClient(options);
    EXPECT_EQ(client().WaitForExit(kDeadline), 2) << options[0];
    EXPECT_FALSE(client().StderrTail().empty()) << options[0];
  }
}

TEST_F(ClientEndToEndTest, WithoutPlainUdpTheHubRaceClientFallsBackToDtls) {
  // The client is given no transport, so it begins with plain UDP, which this server does not
  // offer.
  StartServer({"--disable", "udp"});
  StartClient({"--config", EmptyConfig(), "--hub-list", HubListAddress(), "--join", "player"});

  size_t failedAt = 0;
  // Needs the longer deadline, because the client makes ten attempts a second apart before it
  // gives up on a transport.
  const auto failed = WaitForPrefix(client(), "console Failed to connect! ", kFallbackDeadline, 0, &failedAt);
  ASSERT_TRUE(failed) << "the plain UDP attempt did not fail";
  EXPECT_TRUE(Contains(*failed, "MaxConnectionAttempts")) << *failed;
  // Searching from the failure on makes sure that the status belongs to the second transport.
  const auto playing = WaitForStatus(Playing, kFallbackDeadline, failedAt);
  ASSERT_TRUE(playing);
  EXPECT_EQ((*playing)["transport"], "dtls");
  // Silent: a reconnect after a hub list download shows no dialog.
  EXPECT_FALSE(WaitForPrefix(client(), "dialog ", 0));
  StopClientCleanly();
}

TEST_F(ClientEndToEndTest, TheDownloadedCertificateIsCachedForTheNextStart) {
  StartServer();
  // No CA file is passed, so the client has to find a matching certificate by itself. Both starts
  // use the same options, and the server keeps running with the same CA.
  const std::vector<std::string> options{"--config",    EmptyConfig(), "--hub-list", HubListAddress(),
                                         "--transport", "dtls",        "--join",     "player"};
  StartClient(options);
  const auto downloaded = WaitForPrefix(client(), "console Downloaded ClientCA", kDeadline);
  ASSERT_TRUE(downloaded) << "the built-in CA should not match the dev server's";
  auto playing = WaitForStatus(Playing, kDeadline);
  ASSERT_TRUE(playing) << "the downloaded CA did not verify the server";
  EXPECT_EQ((*playing)["transport"], "dtls");
  StopClientCleanly();

  ForgetClient();
  // The data folder is the one from the first start, so the certificate downloaded then is there
  // to be compared with the hub's hash.
  StartClient(options);
  playing = WaitForStatus(Playing, kDeadline);
  ASSERT_TRUE(playing);
  EXPECT_EQ((*playing)["transport"], "dtls");
  EXPECT_TRUE(WaitForPrefix(client(), "console Cached ClientCA hash matches", 0));
  // The client is already playing, so a request for the certificate would have been printed by
  // now.
  EXPECT_FALSE(WaitForPrefix(client(), "console Requesting ClientCA Certificate", 0)) << "the cache was not used";
  StopClientCleanly();
}

struct Refusal {
  const char* name;
  std::vector<std::string> serverOptions;
  // An admin line once the client plays, with "{client}" for its id; empty for refusals at the hello.
  std::string admin;
  // Written as the client prints it: the line breaks appear as a backslash and an "n", and the
  // buttons follow in brackets, separated by bars.
  const char* dialog;
  // The button that leaves for the world picker.
  const char* answer;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class ClientRefusalTest : public ClientEndToEndTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ClientRefusalTest, ShowsTheRefusalAndLeavesForTheWorldPicker) {
  const Refusal& refusal = GetParam();
  StartServer(refusal.serverOptions);
  StartClient(
      {"--server", ServerAddress(), "--ca-file", server.caPath, "--join", "player", "--dialog-answer", refusal.answer});
  // Nobody will pick at the world picker: the client ends there.
  client().CloseStdin();
  // There are two ways to be refused. With an admin line, the client must first be playing, so
  // that there is someone to kick or to tell about the shutdown; without one, the server's options
  // turn it away at the hello.
  if (!refusal.admin.empty()) {
    const auto playing = WaitForPrefix(server, "playing client=", kDeadline);
    ASSERT_TRUE(playing);
    std::string admin = refusal.admin;
    const size_t slot = admin.find("{client}");
    // The 8 is the length of "{client}". "shutdown" has no such slot and is sent as it is.
    if (slot != std::string::npos) admin.replace(slot, 8, test_support::LineField(*playing, "client"));
    server.Send(admin);
  }

  const auto dialog = WaitForPrefix(client(), "dialog ", kDeadline);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(*dialog, std::string("dialog ") + refusal.dialog);
  // Status 3 is how the client ends at a picker when its input is closed and nobody can choose.
  EXPECT_EQ(client().WaitForExit(kDeadline), 3);
  EXPECT_TRUE(WaitForPrefix(client(), "picker WorldPicker", 0));
}

// The answer is a button's position, counted from 0: "1" is "Not now" beside "Update", and "0" is
// the single "OK". A limit of 0 players makes the server full for the very first client.
INSTANTIATE_TEST_SUITE_P(
    Stages9To12, ClientRefusalTest,
    ::testing::Values(
        Refusal{"VersionMismatch",
                {"--app-version-min", "99.0.0"},
                "",
                "Connection Refused:\\nYou need to update your client app to join this server [Update|Not now]",
                "1"},
        Refusal{"ServerFull",
                {"--max-players", "0"},
                "",
                "Connection Refused:\\nThe server is full\\nTry again later or another server [OK]",
                "0"},
        Refusal{"ShuttingDown", {}, "shutdown", "Connection Refused:\\nThe server is shutting down [OK]", "0"},
        Refusal{"Kicked", {}, "kick {client}", "Connection Refused:\\nYou were kicked from the server [OK]", "0"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ClientEndToEndTest, AStoppedFeedShowsTheConnectionDownDialogOnceUntilStatesResume) {
  StartServer();
  StartClient({"--server", ServerAddress(), "--ca-file", server.caPath, "--join", "player"});
  size_t playingAt = 0;
  ASSERT_TRUE(WaitForStatus(Playing, kDeadline, 0, &playingAt));

  // No later command starts the feed again; the server resumes it by itself, and the waits below
  // rely on that.
  server.Send("stop-feed 11");
  size_t dialogAt = 0;
  const auto dialog = WaitForPrefix(client(), "dialog ", kDeadline, playingAt, &dialogAt);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(*dialog,
            "dialog Server connection down.\\nEither your internet is down or the server crashed. [Quit|Wait]");

  // States come again: the feed is no longer interrupted and frames keep arriving.
  size_t resumedAt = 0;
  // Begins at the dialog, as the statuses from before the stop also say that nothing is
  // interrupted.
  const auto resumed =
      WaitForStatus([](const json& s) { return !s["interrupted"].get<bool>(); }, kDeadline, dialogAt, &resumedAt);
  ASSERT_TRUE(resumed);
  const int frames = (*resumed)["framesReceived"].get<int>();
  // More frames than at the moment of resuming proves that states flow again, beyond the flag
  // being cleared.
  EXPECT_TRUE(
      WaitForStatus([&](const json& s) { return s["framesReceived"].get<int>() > frames; }, kDeadline, resumedAt));
  // The search starts one line after the first dialog, which would otherwise match itself.
  EXPECT_FALSE(WaitForPrefix(client(), "dialog ", 0, dialogAt + 1)) << "the dialog was opened again";
  // The closing of a dialog goes to the log on stderr, so it is read from the file and not from
  // the output lines.
  const std::string log = ReadFile(dir / "client-stderr.txt");
  EXPECT_TRUE(Contains(log, "Dialog closed")) << "the dialog did not close";
  StopClientCleanly();
}

TEST_F(ClientEndToEndTest, ANicknameTypedInTheSettingsReachesTheNameTagAndThePeopleList) {
  StartServer();
  StartClient({"--server", ServerAddress(), "--ca-file", server.caPath, "--join", "player"});
  size_t playingAt = 0;
  ASSERT_TRUE(WaitForStatus(Playing, kDeadline, 0, &playingAt));

  client().Send("/settings");
  size_t openAt = 0;
  ASSERT_TRUE(WaitForPrefix(client(), "hud dialog settings open", kDeadline, playingAt, &openAt));
  // Sent once the settings are reported open, because the nickname is typed into that dialog.
  client().Send("/nick Zed Quill");
  // The server writes the name on the avatar's tag; the people list shows what the tags say.
  const auto named = WaitForStatus(
      [](const json& s) { return !s["hud"].is_null() && s["hud"]["people"] == json::array({"Zed Quill"}); }, kDeadline,
      openAt);
  ASSERT_TRUE(named) << "the name tag did not take the nickname";
  server.Send("list");
  EXPECT_TRUE(WaitFor(
      server,
      [](const std::string& line) { return line.rfind("client ", 0) == 0 && Contains(line, " nick=Zed Quill "); },
      kDeadline));

  // The settings close; the people list opens with the new name.
  client().Send("/settings");
  client().Send("/people");
  EXPECT_TRUE(WaitForPrefix(client(), "hud dialog people open", kDeadline, openAt));
  // Row numbers start at 0 in this list, and the only player is in the first row.
  EXPECT_TRUE(WaitForPrefix(client(), "hud people 0 Zed Quill", kDeadline, openAt));
}

// The state of the ragdoll with the given id, or of the client's own avatar when `id` is absent.
std::optional<std::string> RagdollState(const json& status, std::optional<int> id = std::nullopt) {
  // Gives nothing when no ragdoll matches. Comparing that with a state is simply false, so callers
  // can wait for a ragdoll that has not appeared yet.
  for (const json& ragdoll : status["ragdolls"])
    if (id ? ragdoll["id"].get<int>() == *id : ragdoll["avatar"].get<bool>())
      return ragdoll["state"].get<std::string>();
  return std::nullopt;
}

TEST_F(ClientEndToEndTest, AKilledPlayerFallsOnEveryClientThenFreezesAndIsAnimatedAgainOnceResurrected) {
  StartServer();
  StartClient({"--server", ServerAddress(), "--ca-file", server.caPath, "--join", "player"});
  // Passed both as the start and as the result of the waits on this client. The start is copied on
  // entry, so each search goes on from the last match, and the states must come in order:
  // animated, falling, frozen, animated.
  size_t at = 0;
  const auto playing =
      WaitForStatus([](const json& s) { return Playing(s) && RagdollState(s) == "animated"; }, kDeadline, 0, &at);
  ASSERT_TRUE(playing) << "no animated ragdoll for the own avatar";
  // The other client does not see this character as its own avatar, so it has to be looked up
  // there by id.
  int avatarId = -1;
  for (const json& ragdoll : (*playing)["ragdolls"])
    if (ragdoll["avatar"].get<bool>()) avatarId = ragdoll["id"].get<int>();
  const auto joined = WaitForPrefix(server, "playing client=", kDeadline);
  ASSERT_TRUE(joined);
  const std::string clientId = test_support::LineField(*joined, "client");

  // Another player, who sees the first one's character.
  DevServerProcess other;
  ASSERT_TRUE(other.Spawn(VANTREL_CLIENT_PATH,
                          {"--data-dir", (dir / "other").string(), "--status-json", "--seconds", kClientTimeLimit,
                           "--server", ServerAddress(), "--ca-file", server.caPath, "--join", "player"},
                          dir / "other-stderr.txt"));
  // Searches the other client's whole output each time, so it tells that a state has been shown at
  // some point, not that it is the current one. That is why the return to "animated" is checked on
  // the own client, where an index is kept.
  const auto seen = [&](const std::string& state) {
    return WaitFor(
        other,
        [&](const std::string& line) {
          const json status = json::parse(line, nullptr, false);
          // A line holding a bare number or string is valid JSON too, so the value must be an
          // object before its ragdolls are looked up.
          return !status.is_discarded() && status.is_object() && RagdollState(status, avatarId) == state;
        },
        kDeadline);
  };
  ASSERT_TRUE(seen("animated")) << "the other client does not see the character";

  server.Send("kill " + clientId + " 2 0 5 10");
  EXPECT_TRUE(WaitForPrefix(server, "killed client=" + clientId, kDeadline));
  EXPECT_TRUE(WaitForStatus([](const json& s) { return RagdollState(s) == "falling"; }, kDeadline, at, &at))
      << "the killed player's own client";
  EXPECT_TRUE(seen("falling")) << "the client that sees it";
  // An admin kill stays down: the body freezes after its five seconds and stays so.
  EXPECT_TRUE(WaitForStatus([](const json& s) { return RagdollState(s) == "frozen"; }, kDeadline, at, &at));
  EXPECT_TRUE(seen("frozen"));

  server.Send("resurrect " + clientId);
  EXPECT_TRUE(WaitForPrefix(server, "resurrected client=" + clientId, kDeadline));
  EXPECT_TRUE(WaitForStatus([](const json& s) { return RagdollState(s) == "animated"; }, kDeadline, at));
  const auto methodError = [](const std::string& line) {
    return Contains(line, "console GetMethod") || Contains(line, "console InvokeMethod");
  };
  // Looks back over the whole run: errors from calling a ragdoll method by name would show up as
  // console lines.
  EXPECT_FALSE(WaitFor(client(), methodError, 0)) << "a ragdoll method was not reached";
  StopClientCleanly();
}

TEST_F(ClientEndToEndTest, TheHubRaceChoosesTheRegionThatWinsTwice) {
  // The delays put local-1 ahead by 300 ms, enough for it to win on a busy machine as well.
  StartServer({"--regions", "3", "--region-delay-ms", "0,300,600"});
  StartClient({"--config", EmptyConfig(), "--hub-list", HubListAddress(), "--join", "player"});
  ASSERT_TRUE(WaitForStatus(Playing, kDeadline));
  const std::string log = ReadFile(dir / "client-stderr.txt");
  // Races count from 0 and regions from 1. A region must win twice, so the choice falls after race
  // 1 at the earliest.
  EXPECT_TRUE(Contains(log, "Region local-1 won race 0 ONCE")) << "race 0";
  EXPECT_TRUE(Contains(log, "Region local-1 won race 1 TWICE")) << "race 1";
  EXPECT_TRUE(WaitForPrefix(client(), "chat Region: local-1 ping = ", 0));
  StopClientCleanly();
}

TEST_F(ClientEndToEndTest, WhenEveryRegionIsTooSlowTheRacesEndInTheRegionPicker) {
  // Each hub answers after 200 ms, above the limit of 125 ms in the message, so no region can win
  // a race.
  StartServer({"--regions", "3", "--region-delay-ms", "200,200,200"});
  StartClient({"--config", EmptyConfig(), "--hub-list", HubListAddress(), "--join", "player"});
  // With its input closed, the client cannot be given a choice, so it ends at the picker instead
  // of waiting there.
  client().CloseStdin();
  EXPECT_EQ(client().WaitForExit(kDeadline), 3);
  EXPECT_TRUE(WaitForPrefix(client(), "picker RegionPicker", 0));
  EXPECT_TRUE(WaitForPrefix(client(), "chat No regions found with ping < 125ms, retrying...", 0));
}

// The lines of `child` from `from` on that start with `prefix`.
std::vector<std::string> LinesFrom(DevServerProcess& child, const std::string& prefix, size_t from) {
  // Polls by itself, so a caller sees the newest lines without a wait before it.
  child.Poll();
  std::vector<std::string> found;
  for (size_t i = from; i < child.lines().size(); ++i)
    if (child.lines()[i].rfind(prefix, 0) == 0) found.push_back(child.lines()[i]);
  return found;
}

TEST_F(ClientEndToEndTest, FromTheRegionPickerTheQuickestRegionAndTheFirstWorldLeadIntoTheGame) {
  // The quickest region is the second one, so a pick of simply the first region would be noticed.
  StartServer({"--regions", "3", "--region-delay-ms", "600,0,300"});
  StartClient({"--config", EmptyConfig(), "--start-at", "region", "--hub-list", HubListAddress(), "--pick-world",
               "first", "--join", "player"});
  size_t pickerAt = 0;
  ASSERT_TRUE(WaitForPrefix(client(), "picker RegionPicker", kDeadline, 0, &pickerAt));
  // The condition ignores the line it is given and counts the rows printed since the picker
  // opened. It holds once there are three, one for each region.
  ASSERT_TRUE(WaitFor(
      client(), [&](const std::string&) { return LinesFrom(client(), "row ", pickerAt).size() == 3; }, kDeadline));

  // Every hub answered; the one that answered first is taken by its row number.
  std::string quickest, quickestRow;
  // Starts above a billion, so the first row always replaces it. On a tie the earlier row is kept.
  int bestPing = 1 << 30;
  for (const std::string& row : LinesFrom(client(), "row ", pickerAt)) {
    const int ping = std::stoi(test_support::LineField(row, "ping"));
    if (ping < bestPing) {
      bestPing = ping;
      quickest = test_support::LineField(row, "region");
      // "row " is four characters long, and the number runs up to the next space: "row 2
      // region=..." gives "2".
      quickestRow = row.substr(4, row.find(' ', 4) - 4);
    }
  }
  EXPECT_EQ(quickest, "local-2");
  client().Send("/pick " + quickestRow);

  size_t worldsAt = 0;
  ASSERT_TRUE(WaitForPrefix(client(), "picker WorldPicker", kDeadline, pickerAt, &worldsAt));
  // The world list is searched from its own picker line on, because the region picker printed a
  // "row 1" as well.
  EXPECT_TRUE(WaitForPrefix(client(), "row 1 serverName=localhost ", kDeadline, worldsAt));
  ASSERT_TRUE(WaitForStatus(Playing, kDeadline, worldsAt)) << "the first world was not joined";
  const auto join = WaitForPrefix(server, "join client=", kDeadline);
  ASSERT_TRUE(join);
  EXPECT_TRUE(Contains(*join, "as=player")) << *join;
  StopClientCleanly();
}

TEST_F(ClientEndToEndTest, AFullServerSendsBackToTheWorldPickerAndASecondPickJoinsOnceASlotFrees) {
  StartServer({"--max-players", "1"});
  DevServerProcess first;
  ASSERT_TRUE(first.Spawn(VANTREL_CLIENT_PATH,
                          {"--data-dir", (dir / "first").string(), "--server", ServerAddress(), "--ca-file",
                           server.caPath, "--join", "player", "--seconds", kClientTimeLimit},
                          dir / "first-stderr.txt"));
  // The first client must hold the only slot before the second one starts, or the second might be
  // let in.
  const auto playing = WaitForPrefix(server, "playing client=", kDeadline);
  ASSERT_TRUE(playing);

  // The region is picked by option, but no world is, so both picks at the world picker are made by
  // the test. The dialog answer 0 presses "OK" on the refusal.
  StartClient({"--config", EmptyConfig(), "--start-at", "region", "--hub-list", HubListAddress(), "--pick-region",
               "first", "--join", "player", "--dialog-answer", "0"});
  size_t worldsAt = 0;
  ASSERT_TRUE(WaitForPrefix(client(), "picker WorldPicker", kDeadline, 0, &worldsAt));
  // Waits for the row to be listed, as a pick by number needs something to refer to.
  ASSERT_TRUE(WaitForPrefix(client(), "row 1 ", kDeadline, worldsAt));
  client().Send("/pick 1");
  size_t refusedAt = 0;
  const auto refused = WaitForPrefix(client(), "dialog ", kDeadline, worldsAt, &refusedAt);
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, "dialog Connection Refused:\\nThe server is full\\nTry again later or another server [OK]");

  // "OK" leaves for the world picker, which lists the server again.
  size_t againAt = 0;
  // Starts at the refusal, so the picker line from before the first attempt is not taken for the
  // return.
  ASSERT_TRUE(WaitForPrefix(client(), "picker WorldPicker", kDeadline, refusedAt, &againAt));
  ASSERT_TRUE(WaitForPrefix(client(), "row 1 ", kDeadline, againAt));
  server.Poll();
  const size_t beforeKick = server.lines().size();
  server.Send("kick " + test_support::LineField(*playing, "client"));
  // The second pick must wait until the server has seen the first client leave; before that the
  // slot is still taken and the refusal would repeat.
  ASSERT_TRUE(WaitForPrefix(server, "leave client=", kDeadline, beforeKick));
  client().Send("/pick 1");
  ASSERT_TRUE(WaitForStatus(Playing, kDeadline, againAt)) << "the second pick did not join";
  StopClientCleanly();
}

TEST_F(ClientEndToEndTest, AConfirmedStatisticsUploadLandsOnTheHomeHub) {
  StartServer();
  // The same answer 0 serves for the upload question, where it presses the first button and so
  // confirms it.
  StartClient({"--config", EmptyConfig(), "--start-at", "region", "--hub-list", HubListAddress(), "--pick-region",
               "first", "--pick-world", "first", "--join", "player", "--dialog-answer", "0"});
  size_t playingAt = 0;
  ASSERT_TRUE(WaitForStatus(Playing, kDeadline, 0, &playingAt));
  client().Send("/upload-stats");
  const auto summary = WaitForPrefix(client(), "console Stats: ", kDeadline, playingAt);
  ASSERT_TRUE(summary);
  ASSERT_TRUE(WaitForPrefix(client(), "console Stats uploaded.", kDeadline, playingAt));
  // The dialog is looked up without waiting, from the line where play began.
  EXPECT_TRUE(
      WaitForPrefix(client(), "dialog Stats uploaded. Thankyou for your network data. [You're Welcome]", 0, playingAt));

  server.Poll();
  // Noted before the command, so that only the reply to this "stats" is read.
  const size_t before = server.lines().size();
  server.Send("stats");
  // The count of 1 shows that the report was stored once, with no repeated upload.
  const auto stored = WaitForPrefix(server, "stats reports=1 ", kDeadline, before);
  ASSERT_TRUE(stored);
  // The console line carries the summary's line break written out.
  std::string line = summary->substr(std::string("console Stats: ").size());
  // The summary ends with a line break, which the console prints as a backslash and an "n". Those
  // two characters are cut off because the server's summary is compared without them.
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\\n") == 0) line.resize(line.size() - 2);
  EXPECT_TRUE(Contains(*stored, " summary=" + line)) << *stored << "\n" << line;
  StopClientCleanly();
}

}  // namespace
