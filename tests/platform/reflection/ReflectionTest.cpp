// Reflection lists members in a stable order, reads and writes them from values, invokes methods, and
// describes failures in text.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/TypeOf.h"
#include "platform/reflection/TypeRegistry.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using engine::FromValue;
using engine::GameObject;
using engine::ReflectionError;
using engine::ToValue;
using engine::TypeOf;
using engine::Value;
using engine::Vector3;
using test_support::DerivedSample;
using test_support::Mood;
using test_support::Sample;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Gives each test a live DerivedSample on a GameObject. Members are looked up through the derived
// type, although most of them are declared on Sample or on the engine's component classes.
class ReflectionTest : public test_support::EngineTest {
 protected:
  ReflectionTest() {
    // The test types are registered before AddComponent creates one of them.
    test_support::RegisterTestTypes();
    sample = GameObject::Create("Host")->AddComponent<DerivedSample>();
  }
  // Turns the outcome into text that a table can compare. Only ReflectionError is caught, so
  // another exception leaves the helper and fails the test; an action that does not throw yields
  // "no failure", which matches none of the expected messages.
  static std::string FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ReflectionError& e) {
      return e.what();
    }
    return "no failure";
  }
  // Bound before the constructor's body runs, so StaticType() is called here ahead of
  // RegisterTestTypes().
  const engine::TypeInfo& type = DerivedSample::StaticType();
  DerivedSample* sample;
};

TEST_F(ReflectionTest, MembersAreListedDeclaredFirstThenInheritedIncludingStatics) {
  std::vector<std::string> properties;
  for (const auto* p : type.properties()) properties.push_back(p->name());
  // The derived class's own "extra" comes first, then Sample's members, then those of the engine's
  // classes from "enabled" on. The static "instances" keeps its place among the others.
  EXPECT_THAT(properties, ElementsAre("extra", "count", "speed", "flag", "label", "offset", "tint", "mood", "level",
                                      "target", "partner", "doubledSpeed", "instances", "enabled", "isActiveAndEnabled",
                                      "transform", "gameObject", "tag", "name"));
  std::vector<std::string> methods;
  for (const auto* m : type.methods()) methods.push_back(m->name());
  // Later tests pick methods by their position in this list: 0 is Add, 1 Rename, 2 Fail and 3
  // Twice. A new method on the test types can shift them.
  EXPECT_THAT(methods,
              ElementsAre("Add", "Rename", "Fail", "Twice", "StopAllCoroutines", "CompareTag", "GetInstanceID"));
  EXPECT_TRUE(type.GetProperty("instances")->isStatic());
  // Comparing addresses works because a type has a single TypeInfo. The property was found through
  // DerivedSample but still names Sample as its declarer.
  EXPECT_EQ(&type.GetProperty("count")->declaringType(), &Sample::StaticType());
}

TEST_F(ReflectionTest, TypesHaveTheEngineNames) {
  // The numeric names follow .NET, such as Single for float, and a pointer to an engine object
  // carries the name of the class it points to.
  const std::vector<std::pair<const engine::TypeInfo*, const char*>> cases = {
      {&TypeOf<bool>(), "Boolean"},
      {&TypeOf<int8_t>(), "SByte"},
      {&TypeOf<uint8_t>(), "Byte"},
      {&TypeOf<int16_t>(), "Int16"},
      {&TypeOf<uint16_t>(), "UInt16"},
      {&TypeOf<int32_t>(), "Int32"},
      {&TypeOf<uint32_t>(), "UInt32"},
      {&TypeOf<int64_t>(), "Int64"},
      {&TypeOf<uint64_t>(), "UInt64"},
      {&TypeOf<float>(), "Single"},
      {&TypeOf<double>(), "Double"},
      {&TypeOf<std::string>(), "String"},
      {&TypeOf<Vector3>(), "Vector3"},
      {&TypeOf<engine::Quaternion>(), "Quaternion"},
      {&TypeOf<engine::Color>(), "Color"},
      {&TypeOf<Mood>(), "Mood"},
      {&TypeOf<engine::Transform*>(), "Transform"},
  };
  for (const auto& [info, name] : cases) EXPECT_EQ(info->name(), name);
  // Finding a type by name must give the same object as StaticType(), not an equal copy.
  EXPECT_EQ(engine::TypeRegistry::Find("DerivedSample"), &type);
  EXPECT_TRUE(type.IsSubclassOf(engine::Component::StaticType()));
  EXPECT_FALSE(Sample::StaticType().IsSubclassOf(type));
}

TEST_F(ReflectionTest, GetAndSetThroughValues) {
  type.GetProperty("count")->SetValue(sample, ToValue(int32_t{41}));
  type.GetProperty("label")->SetValue(sample, ToValue(std::string("crate")));
  type.GetProperty("offset")->SetValue(sample, ToValue(Vector3(1, 2, 3)));
  type.GetProperty("mood")->SetValue(sample, ToValue(Mood::Busy));
  // This property stores nothing under its own name: setting 8 has to go through its setter and
  // leave speed at 4, as checked below.
  type.GetProperty("doubledSpeed")->SetValue(sample, ToValue(8.0f));
  type.GetProperty("target")->SetValue(sample, ToValue(sample->transform()));
  // A static property has no object to work on, so the target is null.
  type.GetProperty("instances")->SetValue(nullptr, ToValue(int32_t{3}));
  EXPECT_EQ(sample->count, 41);
  EXPECT_EQ(sample->label, "crate");
  EXPECT_EQ(sample->offset, Vector3(1, 2, 3));
  EXPECT_EQ(sample->mood, Mood::Busy);
  EXPECT_EQ(sample->speed, 4.0f);
  EXPECT_EQ(sample->target, sample->transform());
  EXPECT_EQ(Sample::instances, 3);
  // A static outlives the test and its sample, so it is put back to 0 for whatever runs next.
  Sample::instances = 0;

  EXPECT_EQ(type.GetProperty("count")->GetValue(sample), ToValue(int32_t{41}));
  const Value target = type.GetProperty("target")->GetValue(sample);
  // The value knows the class of the object it refers to, which lets FromValue give back the typed
  // pointer on the next line.
  EXPECT_EQ(target.type()->name(), "Transform");
  EXPECT_EQ(FromValue<engine::Transform*>(target), sample->transform());
  EXPECT_EQ(type.GetProperty("enabled")->GetValue(sample), ToValue(true));
  // An empty value sets the default.
  type.GetProperty("target")->SetValue(sample, Value());
  EXPECT_EQ(sample->target, nullptr);
}

TEST_F(ReflectionTest, InvokeWithArguments) {
  const auto* add = type.methods()[0];
  const std::array<Value, 2> args = {ToValue(int32_t{2}), ToValue(int32_t{40})};
  EXPECT_EQ(add->Invoke(sample, args), ToValue(int32_t{42}));
  EXPECT_EQ(add->parameterCount(), 2u);
  EXPECT_EQ(add->parameterType(0).name(), "Int32");
  EXPECT_EQ(add->returnType().name(), "Int32");

  const std::array<Value, 1> text = {ToValue(std::string("renamed"))};
  // Rename gives back nothing, which arrives as an empty Value; its effect shows in the label.
  EXPECT_TRUE(type.methods()[1]->Invoke(sample, text).isNone());
  EXPECT_EQ(sample->label, "renamed");

  const std::array<Value, 1> x = {ToValue(int32_t{21})};
  EXPECT_EQ(type.methods()[3]->Invoke(nullptr, x), ToValue(int32_t{42}));  // static
}

TEST_F(ReflectionTest, FailuresAreDescribedInText) {
  const auto* count = type.GetProperty("count");
  const auto* add = type.methods()[0];
  // Serves two cases: the GameObject itself is a target of the wrong type, and its transform is a
  // wrong value for "partner", which takes a Sample.
  GameObject* other = GameObject::Create("Other");
  struct Case {
    const char* name;
    // A std::function, because the actions capture the test's locals, unlike a plain function
    // pointer.
    std::function<void()> action;
    const char* text;
  };
  // Conversion needs the exact type. Even an Int16 of 1, which would fit an Int32 without loss, is
  // refused, so callers must build values with the property's own type.
  const std::vector<Case> cases = {
      {"wrong value type", [&] { count->SetValue(sample, ToValue(std::string("x"))); },
       "Object of type 'String' cannot be converted to type 'Int32'."},
      {"narrower integer type", [&] { count->SetValue(sample, ToValue(int16_t{1})); },
       "Object of type 'Int16' cannot be converted to type 'Int32'."},
      {"read only", [&] { type.GetProperty("isActiveAndEnabled")->SetValue(sample, ToValue(true)); },
       "Property set method not found."},
      {"no target", [&] { count->GetValue(nullptr); }, "Non-static property requires a target."},
      {"target of another type", [&] { count->GetValue(other); }, "Object does not match target type."},
      {"too few arguments", [&] { add->Invoke(sample, {}); }, "Parameter count mismatch."},
      {"argument of another type",
       [&] {
         // The count is right and only the first argument has the wrong type, so the failure must
         // come from the conversion and not from the count check.
         const std::array<Value, 2> args = {ToValue(1.5f), ToValue(int32_t{1})};
         add->Invoke(sample, args);
       },
       "Object of type 'Single' cannot be converted to type 'Int32'."},
      {"object of another type", [&] { type.GetProperty("partner")->SetValue(sample, ToValue(other->transform())); },
       "Object of type 'Transform' cannot be converted to type 'Sample'."},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.action), c.text) << c.name;

  // The method's own exception passes through unchanged.
  EXPECT_THROW(type.methods()[2]->Invoke(sample, {}), std::runtime_error);
}

}  // namespace
