// The shipped picker scenes build without content errors and give their pickers everything they read:
// the hub list component, the message box, and a row template with a text child for every column read
// (the region picker's first one showing the hub's display name), and the join-as entries in the order of
// the join requests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/PickerFixture.h"
#include "connection/RegionListUI.h"
#include "connection/WorldListUI.h"
#include "platform/text/SplitText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "replication/ClientState.h"

namespace discovery_test {
namespace {

// Loads each picker scene through the fixture and then looks at what the loaded picker holds.
// Content problems reach the test only as log lines, so each test first asserts that the picker
// was found and then searches the captured log. After that it compares the picker's references
// with null. References that a later step dereferences are asserted, so that a missing part ends
// the test instead of crashing it.
class PickerScenesTest : public PickerFixture {
 protected:
  // Only error lines that start with "Content:" fail here. Other errors pass, and each offending
  // line is printed so that one run shows them all.
  void ExpectNoContentErrors() {
    for (const engine::LogLine& line : log.lines()) {
      EXPECT_FALSE(line.level == engine::LogLevel::Error && line.text.starts_with("Content:")) << line.text;
    }
  }
  static void ExpectBox(const BaseUI& picker) {
    EXPECT_NE(picker.messageBox.get(), nullptr);
    EXPECT_NE(picker.messageBoxText.get(), nullptr);
    EXPECT_NE(picker.messageBoxCancel.get(), nullptr);
    EXPECT_NE(picker.messageBoxOKText.get(), nullptr);
    EXPECT_NE(picker.messageBoxCancelText.get(), nullptr);
  }
  // A missing column doesn't stop the loop, so one run names every column the template lacks.
  static void ExpectColumns(const engine::Button& rowTemplate, const std::vector<std::string>& columns) {
    for (const std::string& column : columns) EXPECT_NE(PickerTable::FindText(rowTemplate, column), nullptr) << column;
  }
};

TEST_F(PickerScenesTest, TheRegionPickerHasEveryPartItReads) {
  RegionListUI* picker = Load<RegionListUI>("RegionPicker");
  ASSERT_NE(picker, nullptr);
  ExpectNoContentErrors();
  ExpectBox(*picker);
  EXPECT_NE(picker->regionConfig.get(), nullptr);
  EXPECT_NE(picker->content.get(), nullptr);
  ASSERT_NE(picker->buttonServerRow.get(), nullptr);
  const engine::Button& row = *picker->buttonServerRow;
  ExpectColumns(row, engine::SplitText("region;regionName;hubName;hubURL;ping;serversLive;playersNow;playersMax;"
                                       "playersTotal",
                                       ';'));
  // ExpectColumns finds texts by name and so says nothing about their order; this line pins which
  // text comes first.
  EXPECT_EQ(PickerTable::Texts(row).front()->gameObject()->name(), "regionName");
}

TEST_F(PickerScenesTest, TheWorldPickerHasEveryPartItReads) {
  WorldListUI* picker = Load<WorldListUI>("WorldPicker");
  ASSERT_NE(picker, nullptr);
  ExpectNoContentErrors();
  ExpectBox(*picker);
  EXPECT_NE(picker->regionConfig.get(), nullptr);
  EXPECT_NE(picker->content.get(), nullptr);
  EXPECT_NE(picker->textRegion.get(), nullptr);
  EXPECT_NE(picker->imageRegion.get(), nullptr);
  EXPECT_NE(picker->materialBackground(), nullptr);
  ASSERT_NE(picker->buttonServerRow.get(), nullptr);
  ExpectColumns(*picker->buttonServerRow, {"serverName", "serverIP", "serverCommonName", "serverPort", "fps",
                                           "playersMax", "caHashUDP", "appName", "appVersion"});
  ASSERT_NE(picker->dropdownJoinAs.get(), nullptr);
  const auto& joinAs = picker->dropdownJoinAs->options;
  // The join requests below serve as indexes into the options, so the size is asserted first; with
  // a shorter list the lookups would read past its end. Reordering the entries in the scene would
  // make a choice send a different request.
  ASSERT_EQ(joinAs.size(), 4u) << "one entry per join request";
  EXPECT_EQ(joinAs[ClientState::JoinFlag_RequestPlayer], "Play");
  EXPECT_EQ(joinAs[ClientState::JoinFlag_RequestSpectator], "Watch");
  EXPECT_EQ(joinAs[ClientState::JoinFlag_RequestHighlights], "Highlights");
  EXPECT_EQ(joinAs[ClientState::JoinFlag_RequestReplay], "Replay");
}

}  // namespace
}  // namespace discovery_test
