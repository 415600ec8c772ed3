// The world picker as shipped: the home hub's server list as rows (development servers only in developer
// mode, which Ctrl+D toggles), the "serverName" cell, the configuration a click fills in (unparsable cells
// logged, their fields left at the reset values), the join request from the drop-down, the region's
// background picture and the box when the list cannot be fetched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/NetworkEncrpytion.h"
#include "connection/PickerFixture.h"
#include "connection/WorldListUI.h"
#include "platform/components/Material.h"
#include "platform/components/Texture.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "replication/ClientState.h"
#include "support/TempDir.h"

namespace discovery_test {
namespace {

using engine::Key;

// Twelve columns, in the same order as the cells Row writes; changing one means changing the
// other.
constexpr const char* kHeader =
    "serverIP,serverCommonName,serverPort,worldName,appName,appVersion,appVersionMax,fps,playersNow,playersMax,"
    "playersTotal,caHashUDP";

// Builds the text a hub sends: a title line, the header, the rows and a closing count. One row
// gives four lines but two buttons in the picker, since the title and the count do not become
// rows.
std::string List(const std::vector<std::string>& rows, const std::string& header = kHeader) {
  std::string text = "VantrelSpace World List\n" + header + "\n";
  for (const std::string& row : rows) text += row + "\n";
  return text + std::to_string(rows.size()) + " servers\n";
}

// The parameters are the cells the tests vary. They are text, not numbers, so that a test can also
// put unparsable words in them.
std::string Row(const std::string& commonName, const std::string& port = "7400", const std::string& fps = "30",
                const std::string& playersMax = "12", const std::string& caHash = "99") {
  return "10.0.0.5," + commonName + "," + port + ",Harbour,Vantrel,1.2.0,0," + fps + ",3," + playersMax + ",40," +
         caHash;
}

class WorldListUITest : public PickerFixture {
 protected:
  // The region "eu" matches the hub entry that Picker serves, and homeName is the text the picker
  // shows for the region.
  WorldListUITest() {
    keyboard = engine::InputSystem::AddDevice<engine::Keyboard>();
    ServerConfig::configData.serverRegion = "eu";
    RegionConfig::homeName = "Europe served from here";
  }

  // Both servers must have their replies ready before the scene loads, because the picker fetches
  // by itself once loaded. The list comes from homeServer, which is why the hub entry's own reply
  // is marked unused.
  WorldListUI* Picker(const std::string& servers, const std::string& image = "LocalRegion") {
    ServeHubs({{"eu", "Europe", image, Reply("unused")}});
    world.Respond("/", Reply(servers));
    RegionConfig::homeServer = world.Url("");
    WorldListUI* picker = Load<WorldListUI>("WorldPicker");
    // A fatal assertion needs a function returning void, so a failure is recorded here and the
    // null pointer goes back to the caller.
    EXPECT_NE(picker, nullptr);
    if (picker) {
      EXPECT_TRUE(Fetched(picker));
    }
    return picker;
  }
  bool Fetched(WorldListUI* picker) {
    // Both conditions are needed: rows alone do not show that the requests have ended, and an idle
    // picker without rows has no list yet.
    return RunUntil([&] { return !picker->buttonServerRows.empty() && picker->requestsRunning() == 0; }, kFrame);
  }
  // The game scene a click loads is a stand-in, so nothing connects.
  void StandInGameScene() {
    stand.Write("scenes/Client.json", R"({"objects": [{"name": "Game"}]})");
    // Call this only after the picker is loaded: from here on resources come from the temporary
    // directory, which holds the Client scene but no WorldPicker.
    engine::Resources::SetRoot(stand.path());
  }

  support::HttpTestServer world;
  engine::Keyboard* keyboard = nullptr;
  test_support::TempDir stand;
};

TEST_F(WorldListUITest, RowsOfTheHomeHubsListWithDevelopmentServersOnlyInDeveloperMode) {
  // Of these five servers only the first is shown outside developer mode. The dev and build names,
  // the private address and the loopback address are held back.
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net"), Row("eu-dev-1.vantrel.net"), Row("192.168.1.20"),
                                     Row("eu-build-7.vantrel.net"), Row("127.0.0.1")}));
  EXPECT_EQ(picker->textRegion->text(), "Europe served from here");
  EXPECT_EQ(Names(picker->buttonServerRows), (std::vector<std::string>{"Row0", "Row1"}));
  EXPECT_FALSE(picker->buttonServerRows[0]->interactable()) << "the header row";
  EXPECT_TRUE(picker->buttonServerRows[1]->interactable());
  EXPECT_EQ(Text(*picker->buttonServerRows[1], "worldName"), "Harbour");
  EXPECT_EQ(Text(*picker->buttonServerRows[1], "playersTotal"), "40") << "hidden columns are filled too";

  // Both keys are queued as down before the frame runs, so that the frame sees them held together.
  keyboard->QueueKey(Key::LeftCtrl, true);
  keyboard->QueueKey(Key::D, true);
  Frame();
  keyboard->QueueKey(Key::D, false);
  keyboard->QueueKey(Key::LeftCtrl, false);
  EXPECT_TRUE(ClientCore::devMode);
  // Toggling the mode fetches the list again; the result is the header plus all five servers, Row0
  // to Row5.
  ASSERT_TRUE(Fetched(picker));
  EXPECT_EQ(Names(picker->buttonServerRows),
            (std::vector<std::string>{"Row0", "Row1", "Row2", "Row3", "Row4", "Row5"}));
}

TEST_F(WorldListUITest, ServerNameShowsWhicheverOfAddressAndCommonNameComesLater) {
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net")}));
  struct Case {
    const char* header;
    const char* row;
    const char* serverName;
  };
  // The later of the two columns in the header wins, and worldName plays no part.
  // "harbour.vantrel.net" is cut to "harbour", whereas "bay.example.org" stays whole.
  for (const Case& c : {Case{"serverIP,serverCommonName", "10.0.0.5,harbour.vantrel.net", "harbour"},
                        Case{"serverCommonName,serverIP", "harbour.vantrel.net,10.0.0.5", "10.0.0.5"},
                        Case{"serverIP,worldName", "10.0.0.5,Harbour", "10.0.0.5"},
                        Case{"serverCommonName,worldName", "bay.example.org,Bay", "bay.example.org"}}) {
    SCOPED_TRACE(c.header);
    // Hands the text straight to the picker, so each header can be tried without another request.
    picker->OnServerListDownloaded(List({c.row}, c.header), true);
    ASSERT_EQ(picker->buttonServerRows.size(), 2u);
    EXPECT_EQ(Text(*picker->buttonServerRows[1], "serverName"), c.serverName);
  }
}

TEST_F(WorldListUITest, AClickFillsTheConfigurationAndTheJoinRequestAndLoadsTheGameScene) {
  // The frame rate "30.7" must arrive as 30: the fraction is dropped, not rounded up to 31.
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net", "7400", "30.7", "12", "99")}));
  picker->dropdownJoinAs->SetValue(2);
  // Starts switched off so that the check below proves the readable hash 99 switched it on.
  ServerConfig::configData.encryptUDP = false;
  StandInGameScene();
  picker->buttonServerRows[1]->Press();

  const ConfigData& config = ServerConfig::configData;
  EXPECT_EQ(config.serverIP, "10.0.0.5");
  EXPECT_EQ(config.serverCommonName, "harbour.vantrel.net");
  EXPECT_EQ(config.serverPort, 7400);
  EXPECT_EQ(config.serverFrameRate, 30);
  EXPECT_EQ(config.maxPlayers, 12);
  EXPECT_EQ(config.clientCAHash, 99);
  EXPECT_TRUE(config.encryptUDP);
  EXPECT_EQ(WorldListUI::appName, "Vantrel");
  EXPECT_EQ(WorldListUI::appVersion, "1.2.0");
  EXPECT_EQ(ClientState::globalClientJoinAs, 2);
  EXPECT_TRUE(log.Contains("Connect to 10.0.0.5:7400 as 2"));
  // The scene change is visible only after another frame.
  Frame();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Client");
}

TEST_F(WorldListUITest, UnparsableCellsAreLoggedAndLeaveTheResetValues) {
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net", "port", "fast", "lots", "abc")}));
  // A reference to the static configuration, so the checks after the click see what the click
  // changed.
  ConfigData& config = ServerConfig::configData;
  // Each starting value differs from what the row could set. The port does not stay 9000 because
  // it alone of these is reset, to 7314, while 25 and 64 survive.
  config.serverPort = 9000;
  config.serverFrameRate = 25;
  config.maxPlayers = 64;
  config.encryptUDP = true;
  StandInGameScene();
  picker->buttonServerRows[1]->Press();
  EXPECT_EQ(config.serverPort, 7314) << "reset before the row is read";
  EXPECT_EQ(config.serverFrameRate, 25);
  EXPECT_EQ(config.maxPlayers, 64);
  EXPECT_FALSE(config.encryptUDP) << "an unparsable hash turns the secure transport off";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to parse serverPort port"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to parse serverFPS fast"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to parse playersMax lots"));
}

TEST_F(WorldListUITest, ARowWithoutAHashCellKeepsTheSecureTransportAsItWas) {
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net")}));
  engine::Button& row = *picker->buttonServerRows[1];
  // Removed at once, so the click below already finds no hash cell.
  engine::Object::DestroyImmediate(PickerTable::FindText(row, "caHashUDP")->gameObject());
  ServerConfig::configData.encryptUDP = true;
  ServerConfig::configData.clientCAHash = 5;
  StandInGameScene();
  row.Press();
  // A hash cell has three outcomes: readable turns encryption on, unreadable turns it off, and a
  // missing one leaves both the flag and the hash, here 5, untouched.
  EXPECT_TRUE(ServerConfig::configData.encryptUDP);
  EXPECT_EQ(ServerConfig::configData.clientCAHash, 5);
}

TEST_F(WorldListUITest, TheRegionsPictureBecomesTheBackground) {
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net")}));
  EXPECT_TRUE(picker->loadedBackground);
  // Fatal, because the pointer is followed on the next line.
  ASSERT_NE(picker->materialBackground(), nullptr);
  const engine::Texture* texture = picker->materialBackground()->mainTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name(), "LocalRegion");
  // Compares pointers: the image must use the picker's own material, not a copy.
  EXPECT_EQ(picker->imageRegion->material(), picker->materialBackground());
  EXPECT_TRUE(log.Contains("Background=LocalRegion"));
  EXPECT_TRUE(log.Contains("Loaded OK"));
}

TEST_F(WorldListUITest, AMissingPictureIsLoggedAndTheBackgroundStaysPlain) {
  // Picker still waits for the rows here, so a picture that cannot be loaded must not hold up the
  // server list.
  WorldListUI* picker = Picker(List({Row("harbour.vantrel.net")}), "Nowhere");
  EXPECT_EQ(picker->imageRegion->material(), nullptr);
  EXPECT_TRUE(log.Contains("Load Background Failed"));
}

TEST_F(WorldListUITest, AListThatCannotBeFetchedShowsABoxWithRetry) {
  // Picker cannot be used here, since it waits for rows that a failed fetch never brings.
  ServeHubs({{"eu", "Europe", "", Reply("unused")}});
  world.Respond("/", Reply("Service Unavailable", 503));
  RegionConfig::homeServer = world.Url("");
  WorldListUI* picker = Load<WorldListUI>("WorldPicker");
  ASSERT_TRUE(RunUntil([&] { return picker->messageBox->activeSelf(); }, kFrame));
  // The middle line is the body of the 503 reply, passed on to the player.
  EXPECT_EQ(picker->messageBoxText->text(), "<u>No Servers found</u>\n<i>Service Unavailable</i>\nAre you offline?");
  EXPECT_EQ(picker->messageBoxOKText->text(), "Retry");

  // The server recovers before the button is pressed, so the retry gets a list and closes the box.
  world.Respond("/", Reply(List({Row("harbour.vantrel.net")})));
  picker->OnMessageBoxOKClicked();
  ASSERT_TRUE(Fetched(picker));
  EXPECT_FALSE(picker->messageBox->activeSelf());
  EXPECT_EQ(picker->buttonServerRows.size(), 2u);
}

}  // namespace
}  // namespace discovery_test
