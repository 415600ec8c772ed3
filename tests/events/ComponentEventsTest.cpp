// The component events executed against a registered object: enable (with position), set-property with
// its first-value records and the name tag map, set-property-property, invoke-method with and without
// arguments, and the client-state property event; their retry rules, console lines and the round-restart
// reset through the frame-count hooks.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "events/EventClientStateSetProperty.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentEnableWithPosition.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventComponentSetPropertyProperty.h"
#include "events/EventRegistration.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "replication/ClientState.h"
#include "replication/ClientStateType.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

using namespace VantrelSync;
using engine::LogLevel;

namespace {

// An object held by a component property, so a property of a property can be set.
class GadgetSettings : public engine::Reflected {
  VANTREL_TYPE(GadgetSettings, engine::Reflected)

 public:
  // Starts at 1, so a test that sends 0.5 sees a real change, and a dropped event is expected to
  // leave 1.0 behind.
  float volume = 1;
};

// A target component: a text, a journaled score, a scene object reference, held settings, and methods
// that journal their calls (Move in two parameter counts).
class Gadget : public engine::MonoBehaviour {
  VANTREL_TYPE(Gadget, engine::MonoBehaviour)

 public:
  // The first-value tests expect exactly this text back after a reset, so changing it means
  // changing their expected "start" as well.
  std::string text = "start";
  // Null at first on purpose: the prior value recorded for it is then the empty string, which the
  // reset has to turn back into null.
  engine::GameObject* anchor = nullptr;
  GadgetSettings ownSettings;
  // Points at the component's own settings, so a value set through the "settings" property can be
  // read directly from ownSettings.
  GadgetSettings* settings = &ownSettings;
  // Stays null for the whole suite. It stands for a holder whose property can be found by its type
  // although there is no object to set it on.
  GadgetSettings* spare = nullptr;
  // Every journaling method appends here, so one comparison checks which calls ran, with which
  // values and in what order.
  std::vector<std::string> journal;

  int32_t score() const { return score_; }
  // Only the setter journals. A score put back by a reset therefore leaves a "score=..." entry,
  // which lets a test see when the restore ran relative to OnEnable.
  void SetScore(int32_t value) {
    score_ = value;
    journal.push_back("score=" + std::to_string(value));
  }

  void Ping() { journal.push_back("Ping()"); }
  // MoveOne and MoveTwo have separate C++ names but are both registered as "Move". Their journal
  // entries differ in the number of values, which shows the overload that was picked.
  void MoveOne(int32_t x) { journal.push_back("Move(" + std::to_string(x) + ")"); }
  void MoveTwo(int32_t x, int32_t y) { journal.push_back("Move(" + std::to_string(x) + "," + std::to_string(y) + ")"); }
  void Say(std::string words) { journal.push_back("Say(" + words + ")"); }
  // Fail takes no parameter and Reject takes one, so a throwing method can be reached through both
  // invoke events, with and without arguments.
  void Fail() { throw std::runtime_error("boom"); }
  void Reject(int32_t) { throw std::runtime_error("no thanks"); }

 protected:
  // Runs when the component is created as well as when it is enabled again, which is why
  // MakeTarget empties the journal before handing the gadget out.
  void OnEnable() override { journal.push_back("OnEnable"); }

 private:
  int32_t score_ = 0;
};

VANTREL_REFLECT(GadgetSettings) { type.Field("volume", &GadgetSettings::volume); }

VANTREL_REFLECT(Gadget) {
  type.Field("text", &Gadget::text);
  // Registered as a getter and setter pair, unlike the plain fields around it, so each set goes
  // through SetScore and is journaled. The name is matched by case: the BindProperty test expects
  // "Score" to be refused.
  type.Property("score", &Gadget::score, &Gadget::SetScore);
  type.Field("anchor", &Gadget::anchor);
  type.Field("settings", &Gadget::settings);
  type.Field("spare", &Gadget::spare);
  type.Method("Ping", &Gadget::Ping);
  // The same name is registered twice with different parameter counts. The method summary test
  // counts both entries, so adding or removing a method here changes its expected 9 and 8.
  type.Method("Move", &Gadget::MoveOne);
  type.Method("Move", &Gadget::MoveTwo);
  type.Method("Say", &Gadget::Say);
  type.Method("Fail", &Gadget::Fail);
  type.Method("Reject", &Gadget::Reject);
}

// The gadget's place after the Transform.
constexpr uint8_t kGadget = 1;
// Must stay unregistered in every test here. The expected messages spell the number out, as in
// "objID 42 not found!", so the two have to change together.
constexpr int16_t kMissingId = 42;
// Well past the Transform at 0 and the Gadget at 1. It also appears literally in the expected
// lines, as "Component # 9".
constexpr uint8_t kMissingIndex = 9;
// Written over the hash of an otherwise valid event, so that the lookup of the name is the one
// step that fails. The expected lines print it as 12345.
constexpr int32_t kUnknownHash = 12345;

// Fills in just the target that these events share. The payload keeps its defaults, which the
// position test relies on when it leaves the enable value unset.
template <class E>
E To(int16_t id, uint8_t index) {
  E e;
  e.obj_id = id;
  e.component_idx = index;
  return e;
}

// The property travels as the hash of its name and the value as text, whatever the property's
// type: "5" for the score, an object id for the anchor.
EventComponentSetProperty SetProperty(int16_t id, const char* property, std::string value, uint8_t index = kGadget) {
  auto e = To<EventComponentSetProperty>(id, index);
  e.property_hash = NameHash(property);
  e.value = std::move(value);
  return e;
}

EventComponentEnable Enable(int16_t id, bool value, uint8_t index = kGadget) {
  auto e = To<EventComponentEnable>(id, index);
  e.value = value;
  return e;
}

class ComponentEventsTest : public test_support::EngineTest {
 protected:
  // The statics are cleared first, so that nothing left by an earlier test is picked up. The door
  // is made last, when the client role is set and the receiver exists, and it registers without a
  // server list.
  ComponentEventsTest() {
    ResetStatics();
    RegisterEventClasses();
    SceneState::isServer = false;
    receiver = std::make_unique<SceneStateClient>(30, &state, nullptr);
    std::tie(door, gadget, doorId) = MakeTarget("Door");
  }
  // The receiver is destroyed while the state it was given still exists, and before the statics
  // are cleared. The second clearing keeps this test's records and ids from reaching the next one.
  ~ComponentEventsTest() override {
    receiver.reset();
    ResetStatics();
  }

  // Static maps and counters outlive the fixture object. Clearing them on both sides of a test
  // means its result does not depend on which test ran before it.
  static void ResetStatics() {
    test_support::ResetReceiverStatics();
    EventComponentEnable::ResetStatics();
  }

  // A registered object with a Gadget at index 1.
  static std::tuple<engine::GameObject*, Gadget*, int16_t> MakeTarget(const char* name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    // This is the first component added after the Transform, so it lands at index 1, the value of
    // kGadget. Adding another one before it would shift the index that the events address.
    Gadget* component = object->AddComponent<Gadget>();
    component->journal.clear();  // the OnEnable of its creation
    return {object, component, SceneState::RegisterMovingObject(object)};
  }

  // Matches part of an Info line, with the prefix put in front here. Tests that expect silence
  // search the log for the bare "ConsoleMessage:" instead.
  bool Console(const std::string& line) const { return log.Contains(LogLevel::Info, "ConsoleMessage: " + line); }

  // Declared before the receiver that holds its address, so it is constructed earlier and
  // destroyed later.
  ClientState state;
  std::unique_ptr<SceneStateClient> receiver;
  engine::GameObject* door = nullptr;
  Gadget* gadget = nullptr;
  int16_t doorId = -1;
};

// ---- enable ----

TEST_F(ComponentEventsTest, EnableForAMissingObjectIsRetriedOnceTheObjectRegisters) {
  // The server's list puts Lamp at 17; it is not loaded yet.
  SceneState::mapServerIds = std::unordered_map<int32_t, int16_t>{{NameHash("Lamp"), 17}};
  // The count is the length of the server's moving list, so it has to be at least 18 for id 17 to
  // lie inside it.
  SceneState::movingObjectsCount = 18;

  std::array<uint8_t, 8> record{};
  PacketWriter writer(record);
  Enable(17, true).Send(writer);
  // Five bytes: one for the type, two for the int16 id, one for the component index and one for
  // the value.
  ASSERT_EQ(writer.Length(), 5u);
  EXPECT_EQ(record[4], 255) << "true goes out as 255";

  // The type byte is passed separately, so the reader starts after it and spans the remaining four
  // bytes.
  PacketReader reader(std::span<const uint8_t>(record.data() + 1, 4));
  // True although nothing could be enabled yet. The record was read, and the event that did not
  // succeed now sits in eventsToTryLater.
  EXPECT_TRUE(receiver->ReadAndExecuteEvent(record[0], reader));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ComponentEnable: objID 17 not found!"));
  ASSERT_EQ(receiver->eventsToTryLater.size(), 1u);

  // Registering under the name Lamp looks its hash up in the server's map and yields 17, the id
  // the waiting event already carries.
  auto [lamp, lampGadget, lampId] = MakeTarget("Lamp");
  ASSERT_EQ(lampId, 17);
  // A new component is already enabled. Switching it off first means the final check can pass only
  // if the retried event did the work.
  lampGadget->SetEnabled(false);
  SceneStateClient::ExecuteAnyWaitingEventsStatic();
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_TRUE(lampGadget->enabled());
}

// The two failures differ in what Execute returns. False keeps the event for a later try, as the
// component may still appear; true finishes it, as a Transform will not gain an enabled property.
TEST_F(ComponentEventsTest, EnableOutOfRangeWaitsSilentlyAndWithoutEnabledPropertyIsDropped) {
  struct Case {
    const char* what;
    uint8_t index;
    bool done;
    const char* console;  // nullptr: no console line
  };
  const Case cases[] = {
      {"index past the list", kMissingIndex, false, nullptr},
      {"Transform has no enabled", 0, true,
       "EnableComponent: Exception setting value: Transform has no property enabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, since the check for silence would otherwise trip over a line from an
    // earlier one.
    log.Clear();
    EXPECT_EQ(Enable(doorId, false, c.index).Execute(), c.done);
    if (c.console)
      EXPECT_TRUE(Console(c.console));
    else
      EXPECT_FALSE(log.Contains("ConsoleMessage:"));
  }
  // Neither outcome may leave a record, or a later reset would try to apply a state that never
  // took effect.
  EXPECT_TRUE(EventComponentEnable::defaultValues.empty());
}

// What is kept is the value of the first event received, not the state before it. Here true
// arrives and then false, so the record stays true and the reset switches the gadget on again.
TEST_F(ComponentEventsTest, EnableLogsAppliesAndTheResetRestoresTheFirstStateReceived) {
  SceneEvent::logProperties = true;
  EXPECT_TRUE(Enable(doorId, true).Execute());
  EXPECT_TRUE(Enable(doorId, false).Execute());
  EXPECT_FALSE(gadget->enabled());
  EXPECT_TRUE(Console("Door<Gadget>.enabled=True"));
  EXPECT_TRUE(Console("Door<Gadget>.enabled=False"));

  ASSERT_EQ(EventComponentEnable::defaultValues.size(), 1u);
  EXPECT_TRUE(EventComponentEnable::defaultValues.at({doorId, kGadget}).value);

  EventComponentEnable::ResetAllToInitialState();
  EXPECT_TRUE(gadget->enabled());
  // The reset reads the records without removing them, so the same first state is there for the
  // next round.
  EXPECT_EQ(EventComponentEnable::defaultValues.size(), 1u);
}

TEST_F(ComponentEventsTest, EnableWithPositionMovesTheObjectAndRecordsAPlainEnable) {
  auto missing = To<EventComponentEnableWithPosition>(kMissingId, kGadget);
  EXPECT_FALSE(missing.Execute());
  // A missing object makes this event wait without a log line, whereas the plain enable event
  // reports the missing id as an error.
  EXPECT_FALSE(log.Contains("ComponentEnable"));

  auto e = To<EventComponentEnableWithPosition>(doorId, kGadget);
  // Only the position is filled in. The enable value stays at its default of false, so executing
  // the event moves the door and also disables the gadget.
  e.pos = engine::Vector3(1, 2, 3);
  EXPECT_TRUE(e.Execute());
  EXPECT_EQ(door->transform()->position(), engine::Vector3(1, 2, 3));
  EXPECT_FALSE(gadget->enabled());
  const EventComponentEnable& record = EventComponentEnable::defaultValues.at({doorId, kGadget});
  // The record carries the type of the plain event and not that of the one received, so it stands
  // for an enable state without a position.
  EXPECT_EQ(record.type, static_cast<uint8_t>(EventType::ComponentEnable));
  EXPECT_FALSE(record.value);
}

// ---- set-property ----

TEST_F(ComponentEventsTest, SetPropertyRecordsThePriorValueOnceAndTheResetPutsItBack) {
  // The first set records "start", the text found before it. The second finds a record under the
  // same key of object, component and property hash, so "A" does not replace it.
  EXPECT_TRUE(SetProperty(doorId, "text", "A").Execute());
  EXPECT_TRUE(SetProperty(doorId, "text", "B").Execute());
  EXPECT_EQ(gadget->text, "B");

  ASSERT_EQ(EventComponentSetProperty::defaultValues.size(), 1u);
  const EventComponentSetProperty& record =
      EventComponentSetProperty::defaultValues.at({doorId, kGadget, NameHash("text")});
  EXPECT_EQ(record.type, static_cast<uint8_t>(EventType::ComponentSetProperty));
  EXPECT_EQ(record.value, "start");

  EventComponentSetProperty::ResetAllToInitialState();
  EXPECT_EQ(gadget->text, "start");
  // The record survives its use. Were it dropped, the next set would record whatever text it found
  // at that moment as the starting value.
  EXPECT_EQ(EventComponentSetProperty::defaultValues.size(), 1u);
}

TEST_F(ComponentEventsTest, FrameCountResetRestoresPropertiesBeforeEnableStates) {
  EXPECT_TRUE(Enable(doorId, true).Execute());
  // Leaves the gadget off with true as its recorded first state, so the reset has to enable it and
  // OnEnable shows up in the journal.
  EXPECT_TRUE(Enable(doorId, false).Execute());
  EXPECT_TRUE(SetProperty(doorId, "score", "5").Execute());
  gadget->journal.clear();

  // Resetting the frame count runs both restores through their hooks. The score goes back to 0
  // while the gadget is still disabled, and OnEnable follows. In the opposite order OnEnable would
  // run against last round's score of 5.
  SceneState::ResetFrameCount();
  EXPECT_EQ(gadget->journal, (std::vector<std::string>{"score=0", "OnEnable"}));
}

TEST_F(ComponentEventsTest, NameTagTextKeepsTheNicknameMap) {
  auto [tag, tagGadget, tagId] = MakeTarget("NameTag");
  struct Step {
    int16_t id;
    const char* value;
    const char* nickname;  // nullptr: the tag has no entry
  };
  // The steps build on each other. A name adds an entry, "Disconnected" or an empty text removes
  // it, and in the last step a text on the door leaves the tag's entry at "Cy".
  const Step steps[] = {
      {tagId, "Ann", "Ann"}, {tagId, "Disconnected", nullptr},
      {tagId, "Bea", "Bea"}, {tagId, "", nullptr},
      {tagId, "Cy", "Cy"},   {doorId, "Dee", "Cy"},  // not a name tag
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    EXPECT_TRUE(SetProperty(s.id, "text", s.value).Execute());
    const auto& map = EventComponentSetProperty::mapNicknames;
    if (s.nickname)
      EXPECT_EQ(map.at(tagId), s.nickname);
    else
      EXPECT_FALSE(map.contains(tagId));
    EXPECT_FALSE(map.contains(doorId));
  }
  EventComponentSetProperty::ResetAllToInitialState();
  // The reset writes "start" back into the tag's text, yet that text must not remain in the map as
  // a nickname.
  EXPECT_TRUE(EventComponentSetProperty::mapNicknames.empty());
  EXPECT_EQ(tagGadget->text, "start");
}

// All three cases return false and so stay queued. An object that is not there waits silently; a
// component or property that is not found is also named on the console.
TEST_F(ComponentEventsTest, SetPropertyWaitsForTargetsItCannotResolve) {
  struct Case {
    const char* what;
    EventComponentSetProperty event;
    const char* console;  // nullptr: silent
  };
  auto unknown = SetProperty(doorId, "text", "x");
  unknown.property_hash = kUnknownHash;
  const Case cases[] = {
      {"object", SetProperty(kMissingId, "text", "x"), nullptr},
      {"component", SetProperty(doorId, "text", "x", kMissingIndex), "SetProperty: Component # 9 not found on Door"},
      {"property", unknown, "SetProperty: Property 12345 not found on Door<Gadget>"},
  };
  // Takes a copy, since the array is const and the event is executed as a modifiable object.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    engine::Component* component = nullptr;
    EXPECT_EQ(c.event.GetProperty(component), nullptr);
    EXPECT_FALSE(c.event.Execute());
    if (c.console)
      EXPECT_TRUE(Console(c.console));
    else
      EXPECT_FALSE(log.Contains("ConsoleMessage:"));
  }
  // A record needs the prior value of a resolved property, so events that are still waiting must
  // not have created one.
  EXPECT_TRUE(EventComponentSetProperty::defaultValues.empty());
  EXPECT_EQ(gadget->text, "start");
}

TEST_F(ComponentEventsTest, SetPropertyLogsAndReportsAFailedSetWithoutRetry) {
  SceneEvent::logProperties = true;
  EXPECT_TRUE(SetProperty(doorId, "score", "5").Execute());
  EXPECT_EQ(gadget->score(), 5);
  EXPECT_TRUE(Console("Door<Gadget>.score=5"));

  // This property can be read but has no setter. Trying again could not help, so the failure goes
  // to the console and Execute returns true.
  EXPECT_TRUE(SetProperty(doorId, "isActiveAndEnabled", "False").Execute());
  EXPECT_TRUE(
      Console("SetProperty: Exception setting value on property isActiveAndEnabled: "
              "Property set method not found."));
}

TEST_F(ComponentEventsTest, SetPropertyOnANullReferenceAppliesAndResetsToNull) {
  auto [lamp, lampGadget, lampId] = MakeTarget("Lamp");
  // A reference is sent as the object's id in text form and resolved back to the object when it is
  // set.
  EXPECT_TRUE(SetProperty(doorId, "anchor", std::to_string(lampId)).Execute());
  EXPECT_EQ(gadget->anchor, lamp);
  // Null is recorded as the empty string, which the reset below must read as "no object" and not
  // as an id.
  EXPECT_EQ(EventComponentSetProperty::defaultValues.at({doorId, kGadget, NameHash("anchor")}).value, "");

  EventComponentSetProperty::ResetAllToInitialState();
  EXPECT_EQ(gadget->anchor, nullptr);
}

// ---- BindProperty ----

TEST_F(ComponentEventsTest, BindPropertyRefusesTargetsAndValuesItCannotUse) {
  struct Case {
    const char* what;
    int16_t id;
    uint8_t index;
    const char* property;
    engine::Value value;
    LogLevel level;
    const char* line;
  };
  // The first three cases pass an empty value, because the target is refused before a value
  // matters. The last one has a valid target, but "abc" does not parse as an Int32, and that is
  // logged as Info instead of Error.
  const Case cases[] = {
      {"object", kMissingId, kGadget, "score", {}, LogLevel::Error, "SetProperty: objID 42 not found!"},
      {"component",
       doorId,
       kMissingIndex,
       "score",
       {},
       LogLevel::Error,
       "SetProperty: Component # 9 not found on Door"},
      {"property",
       doorId,
       kGadget,
       "Score",
       {},
       LogLevel::Error,
       "SetProperty: Property Score not found on Door<Gadget>"},
      {"value", doorId, kGadget, "score", engine::ToValue(std::string("abc")), LogLevel::Info,
       "failed to parse abc as Int32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = To<EventComponentSetProperty>(c.id, c.index);
    EXPECT_FALSE(e.BindProperty(c.property, c.value));
    EXPECT_TRUE(log.Contains(c.level, c.line));
    // A refused bind leaves the hash at 0, so the event does not end up naming a property it could
    // not use.
    EXPECT_EQ(e.property_hash, 0);
  }
}

TEST_F(ComponentEventsTest, BindPropertyNamesThePropertyAndTellsWhetherTheValueChanges) {
  SceneEvent::logProperties = true;
  // The gadget's current score is the yardstick: binding 7 counts as a change, binding 3 does not.
  gadget->SetScore(3);
  struct Case {
    engine::Value value;
    const char* text;
    bool changed;
  };
  const Case cases[] = {{engine::ToValue(int32_t{7}), "7", true}, {engine::ToValue(int32_t{3}), "3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto e = To<EventComponentSetProperty>(doorId, kGadget);
    // Preset to the opposite of the expected answer, so the check fails if BindProperty leaves the
    // flag alone.
    e.hasValueChanged = !c.changed;
    ASSERT_TRUE(e.BindProperty("score", c.value));
    EXPECT_EQ(e.property_hash, NameHash("score"));
    EXPECT_EQ(e.value, c.text);
    EXPECT_EQ(e.hasValueChanged, c.changed);
  }
  // One line for two binds: the value that changes is not logged as unchanged.
  EXPECT_EQ(log.Count(LogLevel::Info, "is unchanged"), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "SetProperty: Property score on Door<Gadget> is unchanged: 3"));

  auto nameOnly = To<EventComponentSetProperty>(doorId, kGadget);
  // Binding by name alone fills in the hash and leaves a value that is already there untouched, so
  // name and value can be supplied in separate steps.
  nameOnly.value = "kept";
  ASSERT_TRUE(nameOnly.BindProperty("text"));
  EXPECT_EQ(nameOnly.property_hash, NameHash("text"));
  EXPECT_EQ(nameOnly.value, "kept");
  EXPECT_EQ(gadget->score(), 3) << "binding sets nothing";
}

// ---- set-property-property ----

EventComponentSetPropertyProperty SetInner(int16_t id, const char* first, const char* second, std::string value,
                                           uint8_t index = kGadget) {
  // Two hashes name the path: the first finds the property on the component, the second the
  // property on the object it holds.
  auto e = To<EventComponentSetPropertyProperty>(id, index);
  e.property_hash = NameHash(first);
  e.property2_hash = NameHash(second);
  e.value = std::move(value);
  return e;
}

TEST_F(ComponentEventsTest, SetPropertyPropertySetsTheHeldObjectWithoutARecord) {
  SceneEvent::logProperties = true;
  EXPECT_TRUE(SetInner(doorId, "settings", "volume", "0.5").Execute());
  // Read from ownSettings and not through the pointer, which shows that the held object was
  // changed in place.
  EXPECT_EQ(gadget->ownSettings.volume, 0.5f);
  EXPECT_TRUE(Console("Door<Gadget>.settings.volume=0.5"));
  EXPECT_TRUE(EventComponentSetProperty::defaultValues.empty());
}

// Unlike set-property, this event returns true when its target is missing, so it is given up at
// once and not queued for another try.
TEST_F(ComponentEventsTest, SetPropertyPropertyReportsWhatIsMissingAndIsDropped) {
  const std::string first = std::to_string(NameHash("settings"));
  const std::string second = std::to_string(NameHash("loudness"));
  const std::string firstMissing = "GetPropertyProperty: Error property_hash " + first + " not found on Door<Gadget>";
  struct Case {
    const char* what;
    EventComponentSetPropertyProperty event;
    std::vector<std::string> lines;  // console lines, or the error line when the object is missing
    size_t errorLines;               // lines naming a missing hash
  };
  const Case cases[] = {
      {"object", SetInner(kMissingId, "settings", "volume", "1"), {"SetPropertyProperty: objID 42 not found!"}, 0},
      {"component",
       SetInner(doorId, "settings", "volume", "1", kMissingIndex),
       {"ConsoleMessage: GetPropertyProperty: Component # 9 not found on Door"},
       0},
      {"second property",
       SetInner(doorId, "settings", "loudness", "1"),
       {"ConsoleMessage: GetPropertyProperty: Error property2_hash " + second + " not found on Door<Gadget>.settings",
        "ConsoleMessage: " + firstMissing},
       2},
      {"first property",
       SetInner(doorId, "setting", "volume", "1"),
       {"ConsoleMessage: GetPropertyProperty: Error property_hash " + std::to_string(NameHash("setting")) +
        " not found on Door<Gadget>"},
       1},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_TRUE(c.event.Execute());
    // Searches every log level, because the missing object is reported as an error line while the
    // other cases write to the console.
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Contains(line)) << line;
    // Counts the prefix shared by both hash messages: none when the object or component is
    // missing, one for the first property and two for the second.
    EXPECT_EQ(log.Count("GetPropertyProperty: Error"), c.errorLines);
  }
  EXPECT_EQ(gadget->ownSettings.volume, 1.0f);
}

TEST_F(ComponentEventsTest, SetPropertyPropertyOnANullHolderReportsTheFailure) {
  // Both names resolve from the declared types, so the lookup succeeds and the failure comes from
  // the set itself, which has no object to act on. The message can therefore give the full path
  // spare.volume.
  EXPECT_TRUE(SetInner(doorId, "spare", "volume", "2").Execute());
  EXPECT_TRUE(
      Console("SetPropertyProperty: Exception setting value on property Door<Gadget>.spare.volume: "
              "Non-static property requires a target."));
}

// ---- invoke-method ----

EventComponentInvokeMethodWithArgs Call(int16_t id, const char* method, std::string args, uint8_t index = kGadget) {
  // The arguments travel as one comma-separated text. Splitting it gives the count that selects
  // the overload, and each part is then converted to its parameter's type.
  auto e = To<EventComponentInvokeMethodWithArgs>(id, index);
  e.method_hash = NameHash(method);
  e.args = std::move(args);
  return e;
}

EventComponentInvokeMethod CallNoArgs(int16_t id, const char* method, uint8_t index = kGadget) {
  auto e = To<EventComponentInvokeMethod>(id, index);
  e.method_hash = NameHash(method);
  return e;
}

TEST_F(ComponentEventsTest, InvokeMethodPicksTheOverloadByArgumentCount) {
  // Without this switch the console lines checked at the end are not asked for; the calls
  // themselves do not depend on it.
  SceneEvent::logRPC = true;
  EXPECT_TRUE(CallNoArgs(doorId, "Ping").Execute());
  struct Case {
    const char* method;
    const char* args;
  };
  // "" is one empty argument; a grave accent is a comma inside a text argument.
  for (const Case c :
       {Case{"Move", "1,2"}, Case{"Move", "7"}, Case{"Say", ""}, Case{"Say", "a`b"}, Case{"Move", "x,y"}})
    EXPECT_TRUE(Call(doorId, c.method, c.args).Execute()) << c.args;
  // An argument that does not convert is passed as absent: the parameter's default.
  EXPECT_EQ(gadget->journal,
            (std::vector<std::string>{"Ping()", "Move(1,2)", "Move(7)", "Say()", "Say(a,b)", "Move(0,0)"}));
  EXPECT_TRUE(Console("Door<Gadget>.Ping()"));
  EXPECT_TRUE(Console("Door<Gadget>.Move(1,2)"));
  // The console shows the arguments as they were sent, with the grave accent, while the journal
  // shows the converted text "a,b".
  EXPECT_TRUE(Console("Door<Gadget>.Say(a`b)"));
}

TEST_F(ComponentEventsTest, InvokeMethodReportsMissingTargetsAndMethodsAndIsDropped) {
  const std::string move = std::to_string(NameHash("Move"));
  struct Case {
    const char* what;
    // Held through the base type so that one table can carry both kinds of event. Execute still
    // runs the version belonging to the object's own type.
    std::unique_ptr<EventComponentInvokeMethod> event;
    std::string line;
  };
  auto withArgs = [](EventComponentInvokeMethodWithArgs e) {
    return std::make_unique<EventComponentInvokeMethodWithArgs>(e);
  };
  auto noArgs = [](EventComponentInvokeMethod e) { return std::make_unique<EventComponentInvokeMethod>(e); };
  auto unknown = CallNoArgs(doorId, "Ping");
  unknown.method_hash = kUnknownHash;
  Case cases[] = {
      {"object", noArgs(CallNoArgs(kMissingId, "Ping")), "InvokeMethod: objId 42 not found!"},
      {"component", withArgs(Call(doorId, "Move", "1", kMissingIndex)),
       "InvokeMethod: Component # 9 not found on Door"},
      {"method", noArgs(unknown), "GetMethod: Method 12345 not found on Door<Gadget>"},
      {"no arguments", noArgs(CallNoArgs(doorId, "Move")),
       "GetMethod: Method " + move + " found but not with parameter count: 0 on Door<Gadget>"},
      {"three arguments", withArgs(Call(doorId, "Move", "1,2,3")),
       "GetMethod: Method " + move + " found but not with parameter count: 3 on Door<Gadget>"},
  };
  // By reference, because a case owns its event through a unique_ptr and cannot be copied.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_TRUE(c.event->Execute());
    EXPECT_TRUE(Console(c.line));
  }
  // No overload may run as a near match: "1,2,3" must not fall back to the Move with two
  // parameters.
  EXPECT_TRUE(gadget->journal.empty());
}

TEST_F(ComponentEventsTest, GetMethodSummarisesTheMethodsWhenNoneFits) {
  // Six declared (Move twice) and one each from MonoBehaviour, Component and Object.
  EXPECT_TRUE(CallNoArgs(doorId, "Move").Execute());
  // Six registered plus three inherited methods make 9. The two Move entries share one name, which
  // leaves 8 unique.
  EXPECT_TRUE(Console("GetMethod: Methods=9 Unique=8"));
  EXPECT_TRUE(Console("GetMethod: were the methods of Gadget stripped from the build?"));
}

TEST_F(ComponentEventsTest, InvokeMethodReportsAThrowingMethod) {
  // The exception stops at the event: its text is reported and Execute returns true, so the call
  // is not repeated. The two events use different prefixes in front of the same message.
  EXPECT_TRUE(CallNoArgs(doorId, "Fail").Execute());
  EXPECT_TRUE(Console("InvokeMethod: Exception Invoking method Fail: boom"));
  EXPECT_TRUE(Call(doorId, "Reject", "4").Execute());
  EXPECT_TRUE(Console("InvokeMethodWithArgs: Exception Invoking method Reject: no thanks"));
}

// ---- client-state property ----

EventClientStateSetProperty SetState(ClientState* state, const char* property, std::string value) {
  // There is no object id or component index here; the event works on the ClientState it points
  // to, and a test can pass null to leave that unset.
  EventClientStateSetProperty e;
  e.clientState = state;
  e.property_hash = NameHash(property);
  e.value = std::move(value);
  return e;
}

TEST_F(ComponentEventsTest, ClientStateExposesItsFourPropertiesInOrder) {
  struct Expected {
    const char* name;
    bool settable;
  };
  const Expected expected[] = {
      {"playerID", true}, {"nickNameDefault", false}, {"nickNameDisplay", false}, {"clientUIMode", true}};
  const auto& properties = ClientStateType::StaticType().properties();
  // Stops the test on a different count, since the loop below uses the same index for both lists.
  ASSERT_EQ(properties.size(), std::size(expected));
  for (size_t i = 0; i < properties.size(); ++i) {
    EXPECT_EQ(properties[i]->name(), expected[i].name);
    EXPECT_EQ(properties[i]->canWrite(), expected[i].settable) << expected[i].name;
  }
}

TEST_F(ComponentEventsTest, ClientStatePropertyIsSetThroughTheEvent) {
  test_support::TempDir dir;
  engine::Application::SetPersistentDataPath(dir.path());
  // The preferences live in the temporary directory and are closed at the end of the test, before
  // that directory object is destroyed. The checks in between are EXPECTs, so a failing one still
  // reaches the close.
  engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
  SceneEvent::logProperties = true;

  EXPECT_TRUE(SetState(&state, "clientUIMode", "3").Execute());
  // The number 3 in the text is converted to the enum value, while the console line keeps the
  // number.
  EXPECT_EQ(state.clientUIMode(), ClientUIMode::Spectating);
  EXPECT_TRUE(Console("RPC: ClientState.clientUIMode=3"));

  // Player 5 of the server at 0.0.0.1.
  EXPECT_TRUE(SetState(&state, "playerID", "4294967301").Execute());
  // 4294967301 is 1 * 4294967296 + 5: the address in the upper 32 bits and the player's number in
  // the lower ones. Parsing it as a 32-bit value would lose the address.
  EXPECT_EQ(state.playerID(), 4294967301u);
  engine::PlayerPrefs::Close();
}

TEST_F(ComponentEventsTest, ClientStatePropertyFailuresAreReportedWithTheRpcPrefix) {
  // The default nickname is built from this id, so "Player 4" at the end also shows that the
  // refused "Zed" was not stored.
  state.clientID = 4;
  struct Case {
    EventClientStateSetProperty event;
    const char* line;
  };
  auto unknown = SetState(&state, "clientUIMode", "1");
  unknown.property_hash = 99;
  const Case cases[] = {
      {SetState(nullptr, "clientUIMode", "1"), "RPC: ERROR: EventClientStateSetProperty.clientState not set"},
      {unknown, "RPC: SetProperty: Property 99 not found on ClientState"},
      {SetState(&state, "nickNameDefault", "Zed"),
       "RPC: SetProperty: Exception setting value on property nickNameDefault: Property set method not found."},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.line);
    // Every failure counts as finished, even the missing clientState, so none of these events is
    // queued for a retry.
    EXPECT_TRUE(c.event.Execute());
    EXPECT_TRUE(Console(c.line));
  }
  EXPECT_EQ(state.clientUIMode(), ClientUIMode::Alive);
  EXPECT_EQ(state.nickNameDefault(), "Player 4");
}

}  // namespace
