// A text set by the server on an interface label lays out the rows around it again; a name tag's text
// in the demo world shows the nickname and keeps the people list's map.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "events/AudioReferenceManager.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventLoadScene.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/VantrelSyncReceiver.h"
#include "platform/content/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITextLabel.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/ui/WorldTextLabel.h"
#include "replication/ClientState.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using namespace VantrelSync;

// The label's place after the Transform and the RectTransform.
constexpr uint8_t kLabelIndex = 2;
// Font size 10: characters 5 wide, lines 12 tall; a 100-wide row holds 20 characters.
constexpr float kFontSize = 10;
constexpr float kLine = 12;
// 29 characters, or 145 units at 5 each, against a row of 100. Four words take 19 of the 20 places
// and a fifth would need 24, so the text wraps to "aaaa bbbb cccc dddd" and "eeee ffff".
constexpr const char* kTwoLines = "aaaa bbbb cccc dddd eeee ffff";

// Builds small label columns by hand and a client-side receiver to run events against. Events are
// either executed directly or sent through Receive, which takes them through the packet format
// first.
class LayoutRefreshTest : public test_support::EngineTest {
 protected:
  LayoutRefreshTest() {
    test_support::ResetReceiverStatics();
    RegisterGameTypes();
    SceneState::isServer = false;
    receiver = std::make_unique<SceneStateClient>(25, &cs, nullptr);
  }
  ~LayoutRefreshTest() override {
    // The receiver goes first, while the statics are still as the test left them; they are cleared
    // only after it is gone.
    receiver.reset();
    engine::Resources::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  static RectTransform* Rect(const std::string& name, RectTransform* parent) {
    GameObject* object = GameObject::Create(name);
    if (parent) object->transform()->SetParent(parent->transform(), false);
    // Added straight after creation, so it takes index 1 behind the Transform. Row adds its label
    // next, which puts the label at kLabelIndex.
    return object->AddComponent<RectTransform>();
  }

  // A column 100 wide whose rows take the full width and their preferred heights.
  static RectTransform* Column(const std::string& name, RectTransform* parent = nullptr) {
    RectTransform* rect = Rect(name, parent);
    rect->SetSizeDelta({100, 400});
    rect->gameObject()->AddComponent<engine::VerticalLayoutGroup>()->SetChildForceExpandWidth(true);
    return rect;
  }

  // A label row; at the top when `column` is null.
  template <class Label = engine::UITextLabel>
  static RectTransform* Row(RectTransform* column, const std::string& text) {
    RectTransform* rect = Rect(text, column);
    auto* label = rect->gameObject()->AddComponent<Label>();
    label->SetFontSize(kFontSize);
    label->SetText(text);
    return rect;
  }

  // Top edge of a row, measured down from its column's top edge.
  static float Top(const RectTransform& row) { return row.parentRect()->rect().yMax() - row.rectInParent().yMax(); }

  // The event addresses its target by object id, component position and a hash of the property
  // name, not by pointer. The default index fits objects made by Row; a label inside a prefab
  // needs its own index passed in.
  static EventComponentSetProperty SetText(int16_t id, std::string value, uint8_t index = kLabelIndex) {
    EventComponentSetProperty e;
    e.obj_id = id;
    e.component_idx = index;
    e.property_hash = NameHash("text");
    e.value = std::move(value);
    return e;
  }

  // One event list as a state packet carries it: the records, then the end marker.
  void Receive(const std::vector<const SceneEvent*>& events) {
    // The reader gets the whole buffer, not just the written part, so the 255 marker is what ends
    // the list. All the records and the marker must fit in 1024 bytes.
    std::vector<uint8_t> buffer(1024);
    PacketWriter writer(buffer);
    for (const SceneEvent* e : events) e->Send(writer);
    writer.WriteByte(255);
    ASSERT_FALSE(writer.HasFailedWrites());
    PacketReader reader(std::span<const uint8_t>(buffer.data(), buffer.size()));
    receiver->ReceiveAndExecuteEventsList(reader);
  }

  bool AnyConsoleLine() const { return log.Contains("ConsoleMessage: "); }

  // Declared before the receiver, which is given its address, so it is built earlier and destroyed
  // later.
  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
};

TEST_F(LayoutRefreshTest, TextOnAnInterfaceLabelRelaysItsSiblingsAndOnAWorldLabelDoesNot) {
  struct Case {
    const char* label;
    bool relaid;
  };
  const Case cases[] = {{"UITextLabel", true}, {"WorldTextLabel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RectTransform* column = Column("Column");
    // The label class is a template argument, so the flag picks between two instantiations. Both
    // rows start with the same one-line text.
    RectTransform* title = c.relaid ? Row(column, "Title") : Row<engine::WorldTextLabel>(column, "Title");
    RectTransform* next = Row(column, "Next");
    // Sets the starting layout: Title is one line, 12 tall, so Next begins 12 below the top of the
    // column.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*column);
    ASSERT_FLOAT_EQ(Top(*next), kLine);

    const int16_t id = SceneState::RegisterMovingObject(title->gameObject());
    // The event finds the label by position alone, so this makes sure the position holds the class
    // the case is about.
    ASSERT_EQ(title->gameObject()->componentAt(kLabelIndex)->GetType().name(), c.label);
    EXPECT_TRUE(SetText(id, kTwoLines).Execute());
    EXPECT_EQ(title->GetComponent<engine::TextLabel>()->text(), kTwoLines);
    // With the interface label, Title grows from 12 to 24 and pushes Next from 12 to 24. With the
    // world label the text changes, but both values stay at 12 because no layout runs.
    EXPECT_FLOAT_EQ(Top(*next), c.relaid ? 2 * kLine : kLine);
    EXPECT_FLOAT_EQ(title->rect().height, c.relaid ? 2 * kLine : kLine);
    EXPECT_FALSE(AnyConsoleLine());
  }
}

TEST_F(LayoutRefreshTest, RefreshDoesNothingWithoutALayoutGroupOnTheObject) {
  // A group below a plain object is not reached from the plain object.
  RectTransform* plain = Rect("Plain", nullptr);
  RectTransform* column = Column("Column", plain);
  RectTransform* row = Row(column, "Row");
  // A position the column's layout would overwrite, so finding it unchanged shows that the group
  // was not rebuilt.
  row->SetAnchoredPosition({7, 7});
  EventComponentSetProperty::RefreshLayoutGroupsImmediateAndRecursive(plain->gameObject());
  EXPECT_EQ(row->anchoredPosition(), (engine::Vector2{7, 7}));
  // A null object must be accepted and ignored; there is no result to check.
  EventComponentSetProperty::RefreshLayoutGroupsImmediateAndRecursive(nullptr);

  // An interface label at the top has no parent to lay out: its text is set and nothing is reported.
  RectTransform* lonely = Row(nullptr, "Lonely");
  const int16_t id = SceneState::RegisterMovingObject(lonely->gameObject());
  EXPECT_TRUE(SetText(id, "Hello").Execute());
  EXPECT_EQ(lonely->GetComponent<engine::UITextLabel>()->text(), "Hello");
  EXPECT_FALSE(AnyConsoleLine());
}

TEST_F(LayoutRefreshTest, HiddenGroupsBelowTheObjectAreRebuiltToo) {
  RectTransform* panel = Column("Panel");
  RectTransform* shown = Row(panel, "Shown");
  RectTransform* hidden = Column("Hidden", panel);
  RectTransform* first = Row(hidden, "First");
  RectTransform* second = Row(hidden, "Second");
  // Switched off only after its rows exist, and before the refresh. The panel then skips it when
  // placing its own rows, while its contents still have to be laid out.
  hidden->gameObject()->SetActive(false);
  RectTransform* after = Row(panel, "After");
  // Moves the rows away from where the layout puts them, so the expected tops can come only from
  // the refresh.
  for (RectTransform* rect : {shown, first, second, after}) rect->SetAnchoredPosition({50, 50});

  EventComponentSetProperty::RefreshLayoutGroupsImmediateAndRecursive(panel->gameObject());
  EXPECT_FLOAT_EQ(Top(*shown), 0);
  EXPECT_FLOAT_EQ(Top(*after), kLine);  // the hidden column takes no room
  EXPECT_FLOAT_EQ(Top(*first), 0);
  // Measured from the hidden column's own top edge: First takes 0 to 12 and Second starts at 12.
  EXPECT_FLOAT_EQ(Top(*second), kLine);
  EXPECT_FLOAT_EQ(second->rect().width, 100);
}

TEST_F(LayoutRefreshTest, TheDemoPlayersNameTagShowsTheNicknameAndKeepsTheMap) {
  engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
  SpawnRoot::root = GameObject::Create("Client");
  EventLoadScene load;
  load.scene_name = "DemoWorld";
  Receive({&load});
  Frame();
  EventInstantiatePrefab player;
  player.prefab = "Player";
  player.name = "Player_1";
  Receive({&player});

  // The path starts below the spawn root, so finding the tag also shows that the player was
  // created there under the name the event gave.
  engine::Transform* tagTransform = SpawnRoot::root->transform()->Find("Player_1/Overhead/Mount/Pivot/NameTag");
  ASSERT_NE(tagTransform, nullptr);
  GameObject* tag = tagTransform->gameObject();
  auto* label = tag->GetComponent<engine::WorldTextLabel>();
  ASSERT_NE(label, nullptr);
  // The prefab decides the order of its components, so the index is looked up instead of taken
  // from kLabelIndex.
  const auto index = static_cast<uint8_t>(tag->IndexOf(label));
  const int16_t id = tag->GetComponent<VantrelSyncReceiver>()->objId;
  // The id read from the tag's own component must lead back to the tag, or the events below would
  // change some other object.
  ASSERT_EQ(SceneState::GetGameObject(id), tag);
  EXPECT_EQ(SceneState::GetFullNamePath(tag), "Player_1/Overhead/Mount/Pivot/NameTag");

  struct Step {
    const char* text;
    const char* nickname;  // nullptr: no entry
  };
  // The steps share one label and one map, so their order matters. "Ann" adds an entry and
  // "Disconnected" removes it; the markup name adds one again, tags included, and the empty text
  // removes that. Each removal follows a step that left an entry, so a missing entry proves it was
  // erased.
  const Step steps[] = {{"Ann", "Ann"}, {"Disconnected", nullptr}, {"<b>Bo</b>", "<b>Bo</b>"}, {"", nullptr}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    const EventComponentSetProperty e = SetText(id, s.text, index);
    Receive({&e});
    EXPECT_EQ(label->text(), s.text);
    const auto& map = EventComponentSetProperty::mapNicknames;
    // Looking up a missing key with at() would throw, so a missing entry is turned into a text
    // that fails the comparison instead.
    if (s.nickname)
      EXPECT_EQ(map.contains(id) ? map.at(id) : "<none>", s.nickname);
    else
      EXPECT_FALSE(map.contains(id));
  }
  // The id resolved at once for each text, so no event was put aside for a retry.
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

}  // namespace
