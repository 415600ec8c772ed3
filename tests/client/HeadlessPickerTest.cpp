// The picker screens on the terminal: the shipped scenes against loopback hubs, their tables printed once
// complete, the row the command line or "/pick N" chooses clicked, the message box printed and answered,
// and the program ended with status 3 when no choice can come.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "client/HeadlessCommands.h"
#include "client/HeadlessConsole.h"
#include "client/HeadlessOptions.h"
#include "client/StdinLineReader.h"
#include "connection/PickerFixture.h"
#include "connection/WorldListUI.h"
#include "platform/services/Application.h"
#include "replication/ClientState.h"
#include "support/TempDir.h"

namespace discovery_test {
namespace {

using Lines = std::vector<std::string>;

// The list has no appVersion, appVersionMax or playersTotal column, so the printed rows show how
// values the server did not send appear.
const std::string kWorlds =
    "VantrelSpace World List\nserverIP,serverCommonName,serverPort,worldName,fps,playersNow,playersMax,caHashUDP\n"
    "10.0.0.5,harbour.vantrel.net,7400,Harbour Town,30,3,12,0\n10.0.0.6,bay.vantrel.net,7410,Bay,30,0,12,0\n2\n";

// Replaces standard input with a pipe: tests write to typed[1], and the reader on typed[0]
// supplies the console as it would on a terminal.
class HeadlessPickerTest : public PickerFixture {
 protected:
  HeadlessPickerTest() {
    engine::Application::ResetStatics();
    HeadlessConsole::ResetStatics();
    EXPECT_EQ(::pipe(typed), 0);
    input = std::make_unique<StdinLineReader>(typed[0]);
    consoleObject = engine::GameObject::Create("HeadlessConsole");
    // The tests move from one scene to another. Without this the console would be destroyed with
    // the first scene and neither print nor react afterwards.
    engine().DontDestroyOnLoad(consoleObject);
    console = consoleObject->AddComponent<HeadlessConsole>();
    console->output = [this](const std::string& line) {
      // Status lines depend on how long a test runs, so they are left out to allow exact
      // comparisons of the rest.
      if (!line.starts_with("status ")) printed.push_back(line);
    };
    console->chatInput = input.get();
    stand.Write("scenes/Client.json", R"({"objects": [{"name": "Game"}]})");
  }
  ~HeadlessPickerTest() override {
    // The order matters: the console drops its plain pointer to the reader, the closed write end
    // gives the reader its end of input, and only then is the reader destroyed. Its read end is
    // closed last because the reader uses it until then.
    console->chatInput = nullptr;
    CloseInput();
    input.reset();
    ::close(typed[0]);
    engine::Application::ResetStatics();
  }

  void Install(const HeadlessOptions& options) { HeadlessCommands::Install(*consoleObject, *console, options); }
  // The newline completes the line; without it the reader would hold the text back until the input
  // ends.
  void Type(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(typed[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseInput() {
    // The -1 marks the end as closed, so a test may call this before the destructor does without
    // closing the same descriptor twice.
    if (typed[1] >= 0) ::close(typed[1]);
    typed[1] = -1;
  }
  // Serves the world list and starts at the world picker; the game scene it leads to is a stand-in.
  void StartAtWorlds(const std::string& worlds = kWorlds) {
    ServeHubs({{"eu", "Europe", "", Reply("unused")}});
    worldList.Respond("/", Reply(worlds));
    // Set before the scene is loaded, so that the picker asks the loopback server and not the
    // default home address.
    RegionConfig::homeServer = worldList.Url("");
    engine::SceneManager::LoadScene("WorldPicker");
    Frame();
    // The root changes only after a frame has brought up the shipped WorldPicker scene. From then
    // on "Client" resolves to the small scene written in the constructor.
    engine::Resources::SetRoot(stand.path());
  }
  bool Printed(const std::string& line) {
    return RunUntil([&] { return std::find(printed.begin(), printed.end(), line) != printed.end(); }, kFrame);
  }
  bool InScene(const std::string& scene) {
    return RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == scene; }, kFrame);
  }

  int typed[2] = {-1, -1};
  std::unique_ptr<StdinLineReader> input;
  engine::GameObject* consoleObject = nullptr;
  HeadlessConsole* console = nullptr;
  Lines printed;
  support::HttpTestServer worldList;
  test_support::TempDir stand;
};

TEST_F(HeadlessPickerTest, TheWorldTableIsPrintedOnceFetchedAndTheChosenRowTaken) {
  HeadlessOptions options;
  options.pickWorld = "first";
  Install(options);
  // Set by hand as if it came from the command line. Taking a world row must not overwrite it,
  // which the last check confirms.
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestPlayer;
  StartAtWorlds();
  ASSERT_TRUE(InScene("Client"));
  // Comparing the complete output proves that the table came only once. A value with a space is
  // quoted, as in "Harbour Town", and an empty one prints as a pair of quotes.
  EXPECT_EQ(printed, (Lines{"picker WorldPicker",
                            "row 1 serverName=harbour worldName=\"Harbour Town\" appName=App playersNow=3 "
                            "playersMax=12 serverIP=10.0.0.5 serverCommonName=harbour.vantrel.net serverPort=7400 "
                            "fps=30 caHashUDP=0 appVersion=\"\" appVersionMax=\"\" playersTotal=\"\"",
                            "row 2 serverName=bay worldName=Bay appName=App playersNow=0 playersMax=12 "
                            "serverIP=10.0.0.6 serverCommonName=bay.vantrel.net serverPort=7410 fps=30 caHashUDP=0 "
                            "appVersion=\"\" appVersionMax=\"\" playersTotal=\"\""}));
  EXPECT_EQ(ServerConfig::configData.serverIP, "10.0.0.5");
  EXPECT_EQ(ClientState::globalClientJoinAs, ClientState::JoinFlag_RequestPlayer) << "the terminal's join request";
}

TEST_F(HeadlessPickerTest, ATypedPickTakesThatRowAndOneThatNamesNoRowIsReported) {
  // Default options choose no row, so the picker stays open until something is typed.
  Install({});
  StartAtWorlds();
  ASSERT_TRUE(
      Printed("row 2 serverName=bay worldName=Bay appName=App playersNow=0 playersMax=12 "
              "serverIP=10.0.0.6 serverCommonName=bay.vantrel.net serverPort=7410 fps=30 caHashUDP=0 "
              "appVersion=\"\" appVersionMax=\"\" playersTotal=\"\""));
  // Row 0 is the table's header. The refusal must leave the picker usable, since the next pick is
  // typed into the same screen.
  Type("/pick 0");
  ASSERT_TRUE(Printed("error /pick: no row Row0")) << "the header row cannot be taken";
  Type("/pick 2");
  ASSERT_TRUE(InScene("Client"));
  EXPECT_EQ(ServerConfig::configData.serverIP, "10.0.0.6");
}

TEST_F(HeadlessPickerTest, WithoutAChoiceAndWithInputClosedTheProgramEndsWithStatusThree) {
  Install({});
  // The input is closed before the picker opens. With no row chosen by the options either, nothing
  // could ever answer it, so the program has to end by itself.
  CloseInput();
  StartAtWorlds();
  ASSERT_TRUE(RunUntil([] { return engine::Application::isQuitRequested(); }, kFrame));
  EXPECT_EQ(engine::Application::exitCode(), HeadlessConsole::ExitPicker);
  EXPECT_EQ(printed.front(), "picker WorldPicker");
}

TEST_F(HeadlessPickerTest, TheRegionOfTheChosenKeyIsTaken) {
  HeadlessOptions options;
  options.pickRegion = "us";
  Install(options);
  // "us" is the second hub, so choosing it shows that the key is matched rather than the first row
  // taken.
  ServeHubs({{"eu", "Europe", "", Reply(kWorlds)}, {"us", "America", "", Reply(kWorlds)}});
  engine::SceneManager::LoadScene("RegionPicker");
  ASSERT_TRUE(Printed("picker WorldPicker"));
  EXPECT_EQ(ServerConfig::configData.serverRegion, "us");
  // The wait stopped as soon as the world picker was announced, before its own rows are printed,
  // so these two rows belong to the region table.
  EXPECT_EQ(std::count_if(printed.begin(), printed.end(), [](const std::string& l) { return l.starts_with("row "); }),
            2);
}

TEST_F(HeadlessPickerTest, TheMessageBoxIsPrintedAndAnsweredByTyping) {
  Install({});
  ServeHubs({{"eu", "Europe", "", Reply("unused")}});
  // The failed reply's body, "down", is expected inside the message text below.
  worldList.Respond("/", Reply("down", 503));
  RegionConfig::homeServer = worldList.Url("");
  engine::SceneManager::LoadScene("WorldPicker");
  ASSERT_TRUE(Printed("picker-message <u>No Servers found</u>\\n<i>down</i>\\nAre you offline?"));
  // The server is repaired before the box is answered, because button 0 leads to the list being
  // fetched again.
  worldList.Respond("/", Reply(kWorlds));
  Type("/answer 1");
  ASSERT_TRUE(Printed("error /answer: no open dialog has button 1")) << "the box has one button";
  Type("/answer 0");
  // Row 2 is the last of the new table, so seeing it at the end means that the whole list was
  // printed after the answer.
  EXPECT_TRUE(RunUntil([&] { return printed.size() >= 4 && printed.back().starts_with("row 2 "); }, kFrame));
}

}  // namespace
}  // namespace discovery_test
