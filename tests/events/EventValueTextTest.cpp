/*
 * Tests the text form in which reflected values travel: ObjectToString writes it, and
 * StringToObject reads it back for a given target type. The text has to be culture-neutral and
 * compact, so commas, parentheses and ".00" are rewritten or dropped, and some strings do not come
 * back unchanged. On bad input StringToObject logs an error and returns an empty value, whereas
 * ObjectToString throws when it has no value to write. Scene objects travel as ids, which is why
 * the fixture at the end resets the scene registry around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "events/EventValueText.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/reflection/TypeOf.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using namespace VantrelSync;

namespace event_value_text_test {

// Stands in for the synchronised-object marker: ObjectToString reads its reflected objId.
class VantrelSyncReceiver : public engine::MonoBehaviour {
  VANTREL_TYPE(VantrelSyncReceiver, engine::MonoBehaviour)

 public:
  int16_t objId = -1;
};

// The reflected name is what the lookup goes by, so the string has to stay "objId" even if the
// member is renamed.
VANTREL_REFLECT(VantrelSyncReceiver) { type.Field("objId", &VantrelSyncReceiver::objId); }

}  // namespace event_value_text_test

namespace {

using engine::BuiltinTypes;
using engine::LogLevel;
using engine::ToValue;
using engine::Value;
using engine::Vector2;
using engine::Vector3;
using test_support::Mood;

// Text and vectors go through the same rewriting: ", " becomes ";", a remaining "," becomes "`",
// and parentheses and ".00" are removed. So (1.00, 2.50, 3.00) turns into 1;2.50;3, and "v1.002"
// loses its middle and becomes "v12". Plain numbers skip these steps, so 1.005 keeps its digits.
// Enums are written as their number, and floats switch to an exponent for very large or very small
// values.
TEST(EventValueTextTest, ObjectToStringOfPlainValues) {
  struct Case {
    const char* name;
    Value value;
    const char* text;
  };
  for (const Case& c : {
           Case{"true", ToValue(true), "True"},
           Case{"false", ToValue(false), "False"},
           Case{"int", ToValue(int32_t{-42}), "-42"},
           Case{"byte", ToValue(uint8_t{200}), "200"},
           Case{"uint64", ToValue(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
           Case{"enum", ToValue(Mood::Busy), "3"},
           Case{"float", ToValue(1.5f), "1.5"},
           Case{"float tenth", ToValue(0.1f), "0.1"},
           Case{"float with .00 inside", ToValue(1.005f), "1.005"},
           Case{"float integer", ToValue(-60.0f), "-60"},
           Case{"float many digits", ToValue(16777216.0f), "16777216"},
           Case{"float large", ToValue(1e9f), "1E+09"},
           Case{"float small", ToValue(0.0001f), "0.0001"},
           Case{"float tiny", ToValue(0.00001f), "1E-05"},
           Case{"float max", ToValue(std::numeric_limits<float>::max()), "3.4028235E+38"},
           Case{"float negative zero", ToValue(-0.0f), "-0"},
           Case{"float infinity", ToValue(-std::numeric_limits<float>::infinity()), "-Infinity"},
           Case{"double", ToValue(0.1), "0.1"},
           Case{"double large", ToValue(1e15), "1E+15"},
           Case{"double plain", ToValue(123456789012345.0), "123456789012345"},
           Case{"char", ToValue(char16_t{u'é'}), "é"},
           Case{"vector3", ToValue(Vector3(1, 2.5f, 3)), "1;2.50;3"},
           Case{"vector3 negative", ToValue(Vector3(-1, 0, 1000)), "-1;0;1000"},
           Case{"vector2", ToValue(Vector2(0.25f, -7)), "0.25;-7"},
           Case{"text with separators", ToValue(std::string("a, b,c")), "a;b`c"},
           Case{"text with .00", ToValue(std::string("v1.002")), "v12"},
           Case{"text in parentheses", ToValue(std::string("(x)")), "x"},
           Case{"lone parenthesis", ToValue(std::string("(")), ""},
           Case{"empty text", ToValue(std::string()), ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ObjectToString(c.value), c.text);
  }
}

// Channels are clamped to 0..1, scaled to 255 and rounded: 0.5 gives 127.5 and so 128, 0.2 gives
// 51, 2 gives 255 and -1 gives 0.
TEST(EventValueTextTest, ObjectToStringOfColoursIsFourBytes) {
  struct Case {
    engine::Color colour;
    const char* text;
  };
  for (const Case& c : {Case{engine::Color::red(), "255;0;0;255"}, Case{{0.5f, 1.0f / 255.0f, 0, 0}, "128;1;0;0"},
                        Case{{2.0f, -1.0f, 0.2f, 1.0f}, "255;0;51;255"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ObjectToString(ToValue(c.colour)), c.text);
  }
}

// A typed null object counts as no value, just like an empty Value; both throw, so callers must
// rule them out beforehand.
TEST(EventValueTextTest, ObjectToStringNeedsAValue) {
  EXPECT_THROW(ObjectToString(Value()), std::invalid_argument);
  EXPECT_THROW(ObjectToString(ToValue(static_cast<engine::GameObject*>(nullptr))), std::invalid_argument);
}

// The expected value also supplies the target type for the parse, so a row needs no separate type
// field.
struct ParseCase {
  const char* name;
  const char* text;
  Value expected;
};

// Numbers may have surrounding spaces and a sign. Floating-point text may also hold thousands
// separators, and a value too large becomes infinity, while an integer out of range is an error.
// An enum accepts a number that no enumerator has. Backticks turn back into commas one for one.
// Vectors ignore surplus parts, and a colour of three parts gets alpha 1; with four parts, 51 /
// 255 gives an alpha of 0.2.
TEST(EventValueTextTest, StringToObjectParsesEachSupportedType) {
  for (const ParseCase& c : {
           ParseCase{"bool", " tRuE ", ToValue(true)},
           ParseCase{"bool false", "False", ToValue(false)},
           ParseCase{"int", " -12 ", ToValue(int32_t{-12})},
           ParseCase{"int plus", "+7", ToValue(int32_t{7})},
           ParseCase{"int minimum", "-2147483648", ToValue(std::numeric_limits<int32_t>::min())},
           ParseCase{"sbyte", "-128", ToValue(int8_t{-128})},
           ParseCase{"byte", "255", ToValue(uint8_t{255})},
           ParseCase{"ushort minus zero", "-0", ToValue(uint16_t{0})},
           ParseCase{"int64 minimum", "-9223372036854775808", ToValue(std::numeric_limits<int64_t>::min())},
           ParseCase{"uint64 maximum", "18446744073709551615", ToValue(std::numeric_limits<uint64_t>::max())},
           ParseCase{"char", "é", ToValue(char16_t{u'é'})},
           ParseCase{"float", "2.5", ToValue(2.5f)},
           ParseCase{"float thousands", "1,000.5", ToValue(1000.5f)},
           ParseCase{"float exponent", "-1.5E+03", ToValue(-1500.0f)},
           ParseCase{"float point first", " .25", ToValue(0.25f)},
           ParseCase{"float overflow", "1e50", ToValue(std::numeric_limits<float>::infinity())},
           ParseCase{"float infinity", "-Infinity", ToValue(-std::numeric_limits<float>::infinity())},
           ParseCase{"double", "0.1", ToValue(0.1)},
           ParseCase{"enum", "7", ToValue(Mood::Angry)},
           ParseCase{"enum without enumerator", "-5", ToValue(static_cast<Mood>(-5))},
           ParseCase{"text", "a`b``c", ToValue(std::string("a,b,,c"))},
           ParseCase{"vector2 extra parts", "1;2;9", ToValue(Vector2(1, 2))},
           ParseCase{"vector3", "1;2.50;3", ToValue(Vector3(1, 2.5f, 3))},
           ParseCase{"colour rgb", "10;20;30", ToValue(engine::Color(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1))},
           ParseCase{"colour rgba", "255;128;0;51", ToValue(engine::Color(1, 128 / 255.0f, 0, 0.2f))},
       }) {
    SCOPED_TRACE(c.name);
    // A new capture for each row, so that the empty-log check below covers this parse alone.
    engine::LogCapture log;
    const Value parsed = StringToObject(c.text, *c.expected.type());
    EXPECT_TRUE(parsed == c.expected) << ObjectToString(parsed);
    EXPECT_TRUE(log.lines().empty());
  }
}

// Each row must give an empty value and exactly one error, whose text carries the input, the type
// name and the reason. A range error is kept apart from a format error: "-1" for an unsigned type
// is out of range, "12a" is malformed. An enum reports Int32 as the type that overflowed, but its
// own name as the target. "inf" is refused even though "-Infinity" parses.
TEST(EventValueTextTest, StringToObjectReportsWhatDoesNotParse) {
  struct Case {
    const char* text;
    const engine::TypeInfo& type;
    const char* logged;
  };
  const std::string overflow = "Value was either too large or too small for ";
  for (const Case& c : {
           Case{"yes", BuiltinTypes::Bool(),
                "failed to parse yes as Boolean e:String 'yes' was not recognized as a valid Boolean."},
           Case{"12a", BuiltinTypes::Int32(),
                "failed to parse 12a as Int32 e:Input string was not in a correct format."},
           Case{"", BuiltinTypes::Int32(), "failed to parse  as Int32 e:Input string was not in a correct format."},
           Case{"2147483648", BuiltinTypes::Int32(),
                "as Int32 e:Value was either too large or too small for an Int32."},
           Case{"256", BuiltinTypes::UInt8(),
                "as Byte e:Value was either too large or too small for an unsigned byte."},
           Case{"-1", BuiltinTypes::UInt32(), "as UInt32 e:Value was either too large or too small for a UInt32."},
           Case{"-129", BuiltinTypes::Int8(), "as SByte e:Value was either too large or too small for a signed byte."},
           Case{"99999999999999999999", BuiltinTypes::UInt64(), "as UInt64 e:Value was either too large"},
           Case{"2147483648", engine::TypeOf<Mood>(),
                "as Mood e:Value was either too large or too small for an Int32."},
           Case{"ab", BuiltinTypes::Char(), "as Char e:String must be exactly one character long."},
           Case{"1.5.2", BuiltinTypes::Single(), "failed to parse 1.5.2 as Single e:Input string"},
           Case{"inf", BuiltinTypes::Double(), "as Double e:Input string"},
           Case{"1;2", BuiltinTypes::Vector3(),
                "failed to parse 1;2 as Vector3 e:Index was outside the bounds of the array."},
           Case{"1;x", BuiltinTypes::Vector2(), "failed to parse 1;x as Vector2 e:Input string"},
           Case{"300;0;0", BuiltinTypes::Color(), "failed to parse 300;0;0 as Color e:" /* channel beyond a byte */},
       }) {
    SCOPED_TRACE(c.text);
    engine::LogCapture log;
    EXPECT_TRUE(StringToObject(c.text, c.type).isNone());
    // Counts by the common prefix, so a second message about the same failure would be noticed
    // even if its wording differed.
    EXPECT_EQ(log.Count(LogLevel::Error, std::string("StringToObject: ")), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
  }
}

// These rows end in the "not supported" message instead of a parse failure. A colour of two or
// five parts lands here too, since just three and four parts are handled. So the message can mean
// a wrong number of parts as well as a type that has no text form.
TEST(EventValueTextTest, StringToObjectReportsUnsupportedTypes) {
  struct Case {
    const char* text;
    const engine::TypeInfo& type;
  };
  for (const Case& c : {Case{"10;20", BuiltinTypes::Color()}, Case{"1;2;3;4;5", BuiltinTypes::Color()},
                        Case{"0;0;0;1", BuiltinTypes::Quaternion()}, Case{"1;2;3;4", BuiltinTypes::Vector4()},
                        Case{"3", test_support::Sample::StaticType()}}) {
    SCOPED_TRACE(c.text);
    engine::LogCapture log;
    EXPECT_TRUE(StringToObject(c.text, c.type).isNone());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "StringToObject: parameter type " + c.type.name() + " not supported. arg=" + c.text));
  }
}

TEST(EventValueTextTest, VectorsColoursAndNumbersSurviveARoundTrip) {
  // The values are ones the text can hold exactly: vector parts with at most two decimals and
  // colour channels that are whole 255ths, such as 0.2 = 51/255. Finer values would come back
  // rounded.
  for (const Value& value :
       {ToValue(Vector3(-1.25f, 0, 99.5f)), ToValue(Vector2(3, -0.5f)), ToValue(engine::Color(1, 0.2f, 0, 1)),
        ToValue(1.005f), ToValue(-3.75e-7f), ToValue(int16_t{-300}), ToValue(Mood::Busy), ToValue(true)}) {
    const std::string text = ObjectToString(value);
    SCOPED_TRACE(text);
    EXPECT_TRUE(StringToObject(text, *value.type()) == value);
  }
  // Texts lose their ", " and ".00" on the way.
  const std::string text = ObjectToString(ToValue(std::string("a, b.00")));
  // The ";" that replaced ", " is not turned back, as nothing marks it off from a semicolon in the
  // original text. A lone comma does return, because it travels as a backtick.
  EXPECT_EQ(text, "a;b");
  EXPECT_EQ(*StringToObject(text, BuiltinTypes::String()).get<std::string>(), "a;b");
  EXPECT_EQ(*StringToObject(ObjectToString(ToValue(std::string("a,b"))), BuiltinTypes::String()).get<std::string>(),
            "a,b");
}

class EventValueTextObjectTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    SceneState::ResetStatics();
    // Set after the reset, so that the reset cannot overwrite it.
    SceneState::isServer = false;
  }
  void TearDown() override { SceneState::ResetStatics(); }
};

TEST_F(EventValueTextObjectTest, SceneObjectsTravelAsTheirReceiverId) {
  engine::GameObject* lamp = engine::GameObject::Create("Lamp");
  lamp->AddComponent<event_value_text_test::VantrelSyncReceiver>()->objId = 4097;
  EXPECT_EQ(ObjectToString(ToValue(lamp)), "4097");

  engine::GameObject* rock = engine::GameObject::Create("Rock");
  // Without a receiver there is no id to send, so the object's display text is returned and an
  // error is logged. The text keeps its parentheses here, unlike a string value.
  EXPECT_EQ(ObjectToString(ToValue(rock)), "Rock (GameObject)");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ObjectToString: Rock does not have a VantrelSyncReceiver attached!"));
  EXPECT_FALSE(log.Contains("ObjectToString: Lamp"));
}

TEST_F(EventValueTextObjectTest, SceneObjectTextResolvesThroughTheRegistry) {
  engine::GameObject* lamp = engine::GameObject::Create("Lamp");
  const int16_t id = SceneState::RegisterStationaryObject(lamp, true);
  // The texts parsed below are built around this id, so the test stops here if registration hands
  // out another one.
  ASSERT_EQ(id, 4095);
  const engine::TypeInfo& type = engine::GameObject::StaticType();

  const Value found = StringToObject(" 4095", type);
  ASSERT_FALSE(found.isNone());
  EXPECT_EQ(engine::FromValue<engine::GameObject*>(found), lamp);

  // 4096 is a valid Int16 but belongs to no registered object, so the lookup fails and the "not
  // supported" message appears.
  EXPECT_TRUE(StringToObject("4096", type).isNone());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "StringToObject: parameter type GameObject not supported. arg=4096"));
  // 40000 is above 32767, the Int16 limit, so it fails while the number is being parsed, which
  // gives the other message.
  EXPECT_TRUE(StringToObject("40000", type).isNone());
  EXPECT_TRUE(log.Contains(
      LogLevel::Error, "failed to parse 40000 as GameObject e:Value was either too large or too small for an Int16."));
}

}  // namespace
