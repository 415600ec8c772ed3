// The region picker as shipped: a header row and one row per hub of the hub list, each hub measured by
// fetching its server list (half the elapsed time as ping, live servers and player sums, the quickest
// hub green), the choice stored as the home hub, and the boxes when there is nothing to list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/PickerFixture.h"
#include "connection/RegionListUI.h"
#include "platform/math/Color.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/ui/Image.h"

namespace discovery_test {
namespace {

// Runs the loaded region picker against local hub servers and reads the results from its rows,
// colours, message box and stored preferences. A picker fetches the hub list, makes a header row
// and one row for each hub, then fetches every hub's server list to fill in that row. Tests
// therefore wait for the rows and for the end of the requests before they read cells. Hub number i
// is shown in row i + 1, because the header takes place 0.
const std::string kSixLines =
    "VantrelSpace World List\nserverIP,serverCommonName,playersNow,playersMax,playersTotal\n"
    "127.0.0.1,a,1,10,100\n127.0.0.1,b,2,20,200\n127.0.0.1,c,3,30,300\n3 servers\n";

const engine::Color kGreen{0, 1, 0, 127 / 255.0f};
const engine::Color kYellowGreen{216 / 255.0f, 1, 0, 127 / 255.0f};
const engine::Color kDarkRed{127 / 255.0f, 0, 0, 127 / 255.0f};
const engine::Color kRed{1, 0, 0, 1};

class RegionListUITest : public PickerFixture {
 protected:
  RegionListUI* Picker() {
    RegionListUI* picker = Load<RegionListUI>("RegionPicker");
    EXPECT_NE(picker, nullptr);
    return picker;
  }
  // The row count includes the header. Both conditions are needed: no request is running before
  // the first one starts, and the rows already exist while their requests are still under way.
  bool Measured(RegionListUI* picker, size_t rows) {
    return RunUntil([&] { return picker->buttonServerRows.size() == rows && picker->requestsRunning() == 0; }, kFrame);
  }
  static engine::Color Background(const engine::Button& row) { return row.GetComponent<engine::Image>()->color(); }
};

TEST_F(RegionListUITest, EachHubGetsARowWithItsMeasurementTheQuickestOneGreen) {
  // The cases differ by answer: an immediate list, a 404, the same list after a delay, and a
  // document that arrives successfully but is no server list. The last one must be shown like the
  // failed hub, so success of the request alone isn't enough.
  ServeHubs({{"fast", "Fast Region", "", Reply(kSixLines)},
             {"down", "Down Region", "", Reply("gone", 404)},
             {"slow", "Slow Region", "", Reply(kSixLines, 200, 400)},
             {"odd", "Odd Region", "", Reply("Some other document\nwith,commas\nend")}});
  RegionListUI* picker = Picker();
  ASSERT_TRUE(Measured(picker, 5));
  const auto& rows = picker->buttonServerRows;
  // A row is named after its hub's index, and the header gets -1.
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Row-1", "Row0", "Row1", "Row2", "Row3"}));
  EXPECT_FALSE(rows[0]->interactable()) << "the header row";
  EXPECT_EQ(Text(*rows[0], "regionName"), "Region") << "the header keeps the column titles";

  // Cells from the hub list, trimmed.
  EXPECT_EQ(Text(*rows[1], "region"), "fast");
  EXPECT_EQ(Text(*rows[1], "regionName"), "Fast Region");
  EXPECT_EQ(Text(*rows[1], "hubName"), "hub of fast");
  EXPECT_EQ(Text(*rows[1], "hubURL"), "127.0.0.1:" + std::to_string(hubServers[0]->port()));

  struct Expected {
    size_t row;
    engine::Color background;
    const char* serversLive;
    const char* playersNow;
    const char* playersMax;
    const char* playersTotal;
    bool redTexts;
  };
  // The player columns are sums over the three servers: 1+2+3 = 6, 10+20+30 = 60 and 100+200+300 =
  // 600. A hub without a usable list shows dashes instead of zeros, so it can't be mistaken for
  // one with no players.
  for (const Expected& e :
       {Expected{1, kGreen, "3", "6", "60", "600", false}, Expected{2, kDarkRed, "-", "-", "-", "-", true},
        Expected{3, kYellowGreen, "3", "6", "60", "600", false}, Expected{4, kDarkRed, "-", "-", "-", "-", true}}) {
    const engine::Button& row = *rows[e.row];
    SCOPED_TRACE(Text(row, "region"));
    EXPECT_TRUE(row.interactable());
    EXPECT_EQ(Background(row), e.background);
    EXPECT_EQ(Text(row, "serversLive"), e.serversLive);
    EXPECT_EQ(Text(row, "playersNow"), e.playersNow);
    EXPECT_EQ(Text(row, "playersMax"), e.playersMax);
    EXPECT_EQ(Text(row, "playersTotal"), e.playersTotal);
    EXPECT_EQ(Text(row, "ping") == "X", e.redTexts);
    EXPECT_EQ(PickerTable::FindText(row, "regionName")->color() == kRed, e.redTexts);
  }
}

TEST_F(RegionListUITest, PingIsHalfTheRequestsTimeAndListsWithoutServersCountNone) {
  // The long delay keeps the real answer away, so the row changes only through the calls made
  // below.
  ServeHubs({{"a", "Region A", "", Reply(kSixLines, 200, 60000)}});
  RegionListUI* picker = Picker();
  ASSERT_TRUE(RunUntil([&] { return picker->buttonServerRows.size() == 2; }, kFrame));
  struct Case {
    double seconds;
    const char* list;
    const char* ping;
    const char* serversLive;
  };
  // 0.25 s gives 125 ms. 0.0009 s is 0.45 ms after halving and shows 0, while 0.003 s is 1.5 ms
  // and shows 2, so the value is rounded rather than cut off. The last list has only a title and a
  // header: it still yields a ping, with 0 servers.
  for (const Case& c : {Case{0.25, kSixLines.c_str(), "125", "3"}, Case{0.0009, kSixLines.c_str(), "0", "3"},
                        Case{0.003, kSixLines.c_str(), "2", "3"},
                        Case{0.1, "VantrelSpace World List\nserverIP,playersNow\n", "50", "0"}}) {
    SCOPED_TRACE(c.seconds);
    // Restarting the measurement at the current time makes the elapsed time exactly the case's
    // seconds.
    picker->regionDownloadStart = engine::Time::realtimeSinceStartup();
    clock.Advance(c.seconds);
    picker->OnServerListDownloaded("Region A", "", c.list, true);
    EXPECT_EQ(Text(*picker->buttonServerRows[1], "ping"), c.ping);
    EXPECT_EQ(Text(*picker->buttonServerRows[1], "serversLive"), c.serversLive);
  }
}

TEST_F(RegionListUITest, AClickMakesTheHubTheHomeHubStoresItAndOpensTheWorldPicker) {
  ServeHubs({{"eu", "Europe", "", Reply(kSixLines)}, {"us", "America", "", Reply(kSixLines)}});
  RegionListUI* picker = Picker();
  ASSERT_TRUE(Measured(picker, 3));
  // hubServers[1] is the second hub, which is the one in row 2.
  const std::string home = "http://127.0.0.1:" + std::to_string(hubServers[1]->port());

  picker->buttonServerRows[0]->Press();  // the header: nothing
  // Checked between the two presses, since the second one stores the key in any case.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("homeServer"));
  picker->buttonServerRows[2]->Press();
  EXPECT_EQ(RegionConfig::homeServer, home);
  EXPECT_EQ(RegionConfig::homeName, "America served from hub of us");
  EXPECT_EQ(ServerConfig::configData.serverRegion, "us");
  EXPECT_EQ(engine::PlayerPrefs::GetString("homeServer"), home);
  EXPECT_EQ(engine::PlayerPrefs::GetString("homeName"), "America served from hub of us");
  EXPECT_EQ(engine::PlayerPrefs::GetString("serverRegion"), "us");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "OnRegionRowClicked: Row1"));
  // The new scene becomes active only when a frame runs.
  Frame();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "WorldPicker");
}

TEST_F(RegionListUITest, WithoutRegionsABoxOffersRetryWhichFetchesTheListAgain) {
  hubList.Respond("/RegionalHubs.json", Reply("gone", 404));
  RegionConfig::bucketAddress = hubList.Url("/");
  RegionListUI* picker = Picker();
  ASSERT_TRUE(RunUntil([&] { return picker->messageBox->activeSelf(); }, kFrame));
  // The middle part is the hub list's own error text, so the player sees why the list is empty.
  EXPECT_EQ(picker->messageBoxText->text(),
            "<u>No Regions found</u>\n<i>ProtocolError:\nHTTP/1.1 404 Not Found</i>\nAre you offline?");
  EXPECT_EQ(picker->messageBoxOKText->text(), "Retry");
  EXPECT_FALSE(picker->messageBoxCancel->activeSelf());
  EXPECT_TRUE(log.Contains("ConsoleMessage: OnRegionListDownloaded: no regions found!"));

  // The hub list has to be in place before the button is pressed, as Retry fetches it again at
  // once.
  ServeHubs({{"eu", "Europe", "", Reply(kSixLines)}});
  picker->OnMessageBoxOKClicked();
  // Retry finds the list still empty at the moment of the click, logs that, and fetches the hub
  // list before any hub can be measured.
  EXPECT_TRUE(log.Contains("ConsoleMessage: GetServerList: No regions found!"));
  ASSERT_TRUE(Measured(picker, 2));
  EXPECT_EQ(Text(*picker->buttonServerRows[1], "serversLive"), "3");
}

TEST_F(RegionListUITest, RefreshDropsTheRunningRequestsAndMeasuresAgain) {
  ServeHubs({{"eu", "Europe", "", Reply(kSixLines, 200, 300)}, {"us", "America", "", Reply(kSixLines, 200, 300)}});
  RegionListUI* picker = Picker();
  ASSERT_TRUE(RunUntil([&] { return picker->requestsRunning() == 2; }, kFrame));
  picker->OnRefreshClicked();
  // Two and not four: the old requests are dropped before the new ones start.
  EXPECT_EQ(picker->requestsRunning(), 2);
  ASSERT_TRUE(Measured(picker, 3));
  // Gives answers to the dropped requests time to turn up, so that the count below would notice
  // them.
  Frames(30);
  EXPECT_EQ(log.Count("OnServerListDownloaded: Europe in "), 1u) << "a dropped request reports nothing";
  EXPECT_EQ(Background(*picker->buttonServerRows[1]), kGreen);
}

}  // namespace
}  // namespace discovery_test
