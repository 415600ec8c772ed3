// Scenes and templates built from JSON through reflection, and the errors that name file and field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/TestComponents.h"

using engine::ContentLoader;
using engine::GameObject;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using test_support::Mood;
using test_support::Sample;

namespace {

// Feeds JSON to the content loader and compares the objects, or the logged errors, with what the
// document says. Build passes its text under the name test.json, so the expected messages carry
// that name; the tests that load by path first write their files into folder, which is the
// resource root while a test runs. Component types are registered before anything is built, since
// documents refer to them by name. Resources keeps its root in static state, so the destructor
// resets it while the folder still exists.
class ContentLoaderTest : public test_support::EngineTest {
 protected:
  ContentLoaderTest() {
    test_support::RegisterTestTypes();
    engine::Resources::SetRoot(folder.path());
  }
  ~ContentLoaderTest() override { engine::Resources::ResetStatics(); }

  // Drops the success flag of BuildScene, since a document with bad fields can still give usable
  // objects; the tests look at the roots and the log.
  std::vector<GameObject*> Build(const std::string& text) {
    std::vector<GameObject*> roots;
    ContentLoader::BuildScene(text, "test.json", roots);
    return roots;
  }

  test_support::TempDir folder;
};

TEST_F(ContentLoaderTest, BuildsObjectsComponentsAndFieldValues) {
  // The target and partner of Crate point at Lid, a child of the same object, so references can
  // only be resolved once the objects they name have been built.
  const auto roots = Build(R"({"objects": [
    {"name": "Crate", "tag": "Player", "static": true, "layer": 3, "active": false,
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [
       {"type": "Sample", "properties": {"count": -4, "speed": 1.5, "flag": true, "label": "box",
        "offset": [0.5, 0, -1], "tint": "#FF000080", "mood": "Angry", "level": 255,
        "target": "Crate/Lid", "partner": "Crate/Lid#Sample"}},
       {"type": "DerivedSample", "properties": {"extra": 2.25, "mood": 3}}],
     "children": [{"name": "Lid", "position": [0, 1, 0], "components": [{"type": "Sample"}]}]},
    {"name": "Second", "rotation": [0, 0, 0, 1]}]})");
  ASSERT_EQ(roots.size(), 2u);
  GameObject* crate = roots[0];
  EXPECT_FALSE(crate->isInWorld());  // the caller adds it
  EXPECT_EQ(crate->name(), "Crate");
  EXPECT_EQ(crate->tag(), "Player");
  EXPECT_TRUE(crate->isStatic);
  EXPECT_EQ(crate->layer, 3);
  EXPECT_FALSE(crate->activeSelf());
  EXPECT_EQ(crate->transform()->localPosition(), Vector3(1, 2, 3));
  // Three numbers are Euler angles in degrees and four are a quaternion in the order x, y, z, w,
  // so [0, 0, 0, 1] on the second object is the identity.
  EXPECT_EQ(crate->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(crate->transform()->localScale(), Vector3(2, 2, 2));

  // The document lists two components. They sit at 1 and 2, in document order, after the one the
  // object already has.
  ASSERT_EQ(crate->componentCount(), 3u);
  auto* sample = dynamic_cast<Sample*>(crate->componentAt(1));
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->count, -4);
  EXPECT_EQ(sample->speed, 1.5f);
  EXPECT_TRUE(sample->flag);
  EXPECT_EQ(sample->label, "box");
  EXPECT_EQ(sample->offset, Vector3(0.5f, 0, -1));
  EXPECT_FLOAT_EQ(sample->tint.r, 1.0f);
  // The text #FF000080 holds red, green, blue and alpha as hex pairs. The last pair, 80, is 128,
  // so alpha is 128 / 255, about 0.502.
  EXPECT_NEAR(sample->tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(sample->mood, Mood::Angry);
  // The highest value a Byte field accepts; the next test shows 256 being refused.
  EXPECT_EQ(sample->level, 255);
  GameObject* lid = crate->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(lid->name(), "Lid");
  // The field's type decides what a path yields: target receives the transform of Lid, while
  // partner receives its Sample, which the path also names after the #.
  EXPECT_EQ(sample->target, lid->transform());
  EXPECT_EQ(sample->partner, lid->GetComponent<Sample>());
  auto* derived = dynamic_cast<test_support::DerivedSample*>(crate->componentAt(2));
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->extra, 2.25);
  // An enum can be written as a name, like Angry above, or as a number: 3 is Busy.
  EXPECT_EQ(derived->mood, Mood::Busy);
  EXPECT_EQ(roots[1]->transform()->localRotation(), Quaternion::identity());
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Content"));
}

TEST_F(ContentLoaderTest, BadFieldsNameTheFileAndTheJsonPathAndAreSkipped) {
  struct Case {
    const char* document;
    const char* error;
  };
  // Each document holds a single mistake. The path in the message counts list entries from 0 and
  // ends at the key or entry at fault; a mistake in the document as a whole is reported at the
  // root, written as /.
  const Case cases[] = {
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"count": "many"}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/count: expected an integer for Int32"},
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"level": 256}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/level: expected an integer in range for Byte"},
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"mood": "Sleepy"}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/mood: expected one of its names for Mood"},
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"offset": [1, 2]}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/offset: expected [x, y, z] for Vector3"},
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"colour": 1}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/colour: no property colour on Sample"},
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"isActiveAndEnabled": true}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/isActiveAndEnabled: isActiveAndEnabled is read-only"},
      {R"({"objects": [{"components": [{"type": "Sample", "properties": {"target": "Nowhere/Else"}}]}]})",
       "Content: test.json: /objects/0/components/0/properties/target: no object at Nowhere/Else in this document"},
      {R"({"objects": [{"children": [{"components": [{"type": "Spaceship"}]}]}]})",
       "Content: test.json: /objects/0/children/0/components/0/type: unknown component type Spaceship"},
      {R"({"objects": [{"position": "here"}]})",
       "Content: test.json: /objects/0/position: expected [x, y, z] for Vector3"},
      {R"({"objects": [{"colour": 1}]})", "Content: test.json: /objects/0/colour: unknown key"},
      {R"({"objects": [3]})", "Content: test.json: /objects/0: expected an object"},
      {R"({"things": []})", "Content: test.json: /: a scene is an object with an \"objects\" list"},
  };
  for (const Case& c : cases) {
    // Without this the count below would include the errors of earlier documents.
    log.Clear();
    Build(c.document);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.document;
    // One mistake gives one error, so skipping the bad part must not set off further reports.
    EXPECT_EQ(log.Count(LogLevel::Error, "Content"), 1u) << c.document;
  }

  // The good fields around a bad one still arrive.
  const auto roots = Build(R"({"objects": [{"name": "Kept", "components": [
      {"type": "Sample", "properties": {"count": 5, "speed": "fast", "label": "still here"}}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  const auto* sample = roots[0]->GetComponent<Sample>();
  EXPECT_EQ(sample->count, 5);
  EXPECT_EQ(sample->label, "still here");
}

// The text breaks off after the first object. Although that object is complete, none is built,
// because the document as a whole cannot be parsed.
TEST_F(ContentLoaderTest, InvalidJsonBuildsNothing) {
  // Counted in the engine as well, because an object that was created and then left behind would
  // not show up in roots.
  const size_t before = engine().objects().size();
  std::vector<GameObject*> roots;
  EXPECT_FALSE(ContentLoader::BuildScene(R"({"objects": [{"name": "A"}, )", "broken.json", roots));
  EXPECT_TRUE(roots.empty());
  EXPECT_EQ(engine().objects().size(), before);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: broken.json: not valid JSON"));
}

TEST_F(ContentLoaderTest, TemplatesAreLoadedByPathOnceAndReferencedWithAnAt) {
  folder.Write("templates/Crate.json", R"({"name": "Crate", "components": [{"type": "Sample",
      "properties": {"count": 9}}]})");
  GameObject* crate = engine::Resources::LoadTemplate("templates/Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_FALSE(crate->isInWorld());
  // The second load returns the object built by the first, so all users of a path see the same
  // template.
  EXPECT_EQ(engine::Resources::LoadTemplate("templates/Crate"), crate);
  EXPECT_EQ(engine::Resources::LoadTemplate("Crate"), crate) << "a bare name is a template of the templates folder";
  EXPECT_EQ(crate->GetComponent<Sample>()->count, 9);

  const auto roots = Build(R"({"objects": [{"components": [{"type": "Sample",
      "properties": {"partner": "@templates/Crate"}}]}]})");
  // The field holds a Sample, so the reference gives the Sample on the template, even without
  // #Sample in the path.
  EXPECT_EQ(roots[0]->GetComponent<Sample>()->partner, crate->GetComponent<Sample>());

  // A template that cannot be found gives null, and the log names the path that was asked for.
  EXPECT_EQ(engine::Resources::LoadTemplate("templates/Missing"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "templates/Missing"));
}

TEST_F(ContentLoaderTest, SceneFileErrorsNameTheFile) {
  folder.Write("scenes/Bad.json", R"({"objects": [{"layer": "top"}]})");
  std::vector<GameObject*> roots;
  // True in spite of the bad layer, because a wrong field is only reported and skipped. The result
  // is false when the scene has no file to load, as with Absent below.
  EXPECT_TRUE(ContentLoader::LoadScene("scenes/Bad", roots));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: scenes/Bad.json: /objects/0/layer: expected an integer"));
  EXPECT_FALSE(ContentLoader::LoadScene("scenes/Absent", roots));
}

}  // namespace
