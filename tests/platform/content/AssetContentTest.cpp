// List fields in reflection and content, and materials, audio clips and pictures named by resource path.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/AudioClip.h"
#include "platform/components/Material.h"
#include "platform/components/MeshRenderer.h"
#include "platform/components/Texture.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/Resources.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/reflection/TypeOf.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace assets_test {

// One list of each kind of entry: shared assets, object handles and plain values.
class Shelf : public engine::MonoBehaviour {
  // Works together with VANTREL_REFLECT below, which lists the fields that content can set.
  VANTREL_TYPE(Shelf, engine::MonoBehaviour)

 public:
  // The entries are shared pointers, so the list holds the same material as its other users and
  // can also contain null.
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  std::vector<engine::Ref<engine::GameObject>> objects;
  // Plain numbers have no null, so an entry that cannot be read shows up as 0.
  std::vector<int32_t> counts;
};

// The names given here are the keys used in a document's properties and in GetProperty.
VANTREL_REFLECT(Shelf) {
  type.Field("materials", &Shelf::materials);
  type.Field("clips", &Shelf::clips);
  type.Field("objects", &Shelf::objects);
  type.Field("counts", &Shelf::counts);
}

}  // namespace assets_test

namespace {

using assets_test::Shelf;
using engine::AudioClip;
using engine::ContentLoader;
using engine::GameObject;
using engine::LogLevel;
using engine::Material;
using engine::Resources;
using engine::TypeKind;
using engine::Value;

class AssetContentTest : public test_support::EngineTest {
 protected:
  AssetContentTest() {
    // The result is dropped: the call is here so that the type is set up before a document names
    // Shelf.
    Shelf::StaticType();
    Resources::SetRoot(folder.path());
    folder.Write("materials/Stone.json", R"({"color": [0.5, 0.25, 0, 1], "shaderName": "Rock"})");
    // This document carries a name of its own, which wins over the file name; Stone above has none
    // and is called after its file.
    folder.Write("materials/Named.json", R"({"name": "Marble"})");
    folder.Write("clips/Door.json", R"({"name": "DoorCreak", "length": 1.5})");
    folder.Write("templates/Crate.json", R"({"name": "Crate"})");
  }
  ~AssetContentTest() override { Resources::ResetStatics(); }

  // Returns the roots that BuildScene put in the list. Its success flag is dropped, so tests judge
  // a document by the objects and the log.
  std::vector<GameObject*> Build(const std::string& text) {
    std::vector<GameObject*> roots;
    ContentLoader::BuildScene(text, "test.json", roots);
    return roots;
  }

  Shelf* BuildShelf(const std::string& properties) {
    const auto roots = Build(R"({"objects": [{"name": "Room", "children": [{"name": "Box"}],
        "components": [{"type": "Shelf", "properties": )" +
                             properties + "}]}]}");
    return roots.empty() ? nullptr : roots[0]->GetComponent<Shelf>();
  }

  test_support::TempDir folder;
};

TEST_F(AssetContentTest, ListPropertiesAreReadAndReplacedElementByElement) {
  const engine::PropertyInfo* property = Shelf::StaticType().GetProperty("materials");
  ASSERT_NE(property, nullptr);
  ASSERT_TRUE(property->isList());
  EXPECT_EQ(property->propertyType().kind(), TypeKind::List);
  // The shared pointer around each entry does not show in the type: the field counts as a list of
  // Material, the same type as a vector of plain Material pointers.
  EXPECT_EQ(property->propertyType().name(), "List<Material>");
  EXPECT_EQ(property->propertyType().elementType(), &Material::StaticType());
  EXPECT_EQ(&engine::TypeOf<std::vector<Material*>>(), &property->propertyType());  // one type per element

  Shelf shelf;
  auto stone = Material::Create("Stone");
  // An empty Value is a null entry and keeps its place in the list.
  const Value entries[] = {engine::ToValue(stone.get()), Value()};
  property->SetElements(&shelf, entries);
  ASSERT_EQ(property->GetCount(&shelf), 2u);
  EXPECT_EQ(shelf.materials[0], stone);  // shared, not copied
  EXPECT_EQ(shelf.materials[1], nullptr);
  EXPECT_EQ(property->GetElement(&shelf, 0), engine::ToValue(stone.get()));
  // Valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW(property->GetElement(&shelf, 2), engine::ReflectionError);

  // A wrong entry leaves the list as it was.
  auto clip = AudioClip::Create("Door", 1);
  const Value wrong[] = {Value(), engine::ToValue(clip.get())};
  // The null at index 0 would be accepted and the clip at index 1 is not. Entry 0 is still stone
  // afterwards, so nothing of the new list is applied once one entry fails.
  EXPECT_THROW(property->SetElements(&shelf, wrong), engine::ReflectionError);
  EXPECT_EQ(shelf.materials[0], stone);
  // The whole list has no single value.
  EXPECT_THROW(property->GetValue(&shelf), engine::ReflectionError);
  // The reverse holds too: enabled is a single value, so asking for its count throws.
  EXPECT_THROW(Shelf::StaticType().GetProperty("enabled")->GetCount(&shelf), engine::ReflectionError);
}

// Mixes good, null and bad entries in the lists. A bad entry is reported with its index and leaves
// a null or 0 in its place, so the entries after it do not shift.
TEST_F(AssetContentTest, ContentListsKeepEveryPositionAndLoadEachAssetOnce) {
  Shelf* shelf = BuildShelf(R"({
      "materials": ["@materials/Stone", null, "@materials/Missing", "@materials/Stone", "@materials/Named", 3],
      "clips": ["@clips/Door"],
      "objects": ["Room/Box", "@templates/Crate", "Nowhere"],
      "counts": [4, -1, "x", 2]})");
  ASSERT_NE(shelf, nullptr);

  ASSERT_EQ(shelf->materials.size(), 6u);
  Material* stone = shelf->materials[0].get();
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->name(), "Stone");  // named after its file
  EXPECT_EQ(stone->shaderName(), "Rock");
  EXPECT_EQ(stone->color(), engine::Color(0.5f, 0.25f, 0, 1));
  EXPECT_EQ(shelf->materials[1], nullptr);
  EXPECT_EQ(shelf->materials[2], nullptr);
  // Entry 3 names the same path as entry 0 and gets the same pointer, as does the direct load
  // below: one path gives one material.
  EXPECT_EQ(shelf->materials[3].get(), stone);
  EXPECT_EQ(Resources::LoadMaterial("materials/Stone"), stone);
  EXPECT_EQ(shelf->materials[4]->name(), "Marble");
  EXPECT_EQ(shelf->materials[5], nullptr);

  ASSERT_EQ(shelf->clips.size(), 1u);
  EXPECT_EQ(shelf->clips[0]->name(), "DoorCreak");
  EXPECT_EQ(shelf->clips[0]->length(), 1.5f);

  ASSERT_EQ(shelf->objects.size(), 3u);
  // A plain path is looked up among the objects of the document, while one with an @ is loaded
  // from the resource folder. The entry is then the template object itself, not a copy.
  EXPECT_EQ(shelf->objects[0]->name(), "Box");
  EXPECT_EQ(shelf->objects[1].get(), Resources::LoadTemplate("templates/Crate"));
  EXPECT_EQ(shelf->objects[2], nullptr);

  // The text "x" becomes 0 at index 2, and the 2 that follows it stays at index 3.
  EXPECT_EQ(shelf->counts, (std::vector<int32_t>{4, -1, 0, 2}));

  const char* errors[] = {
      "Content: test.json: /objects/0/components/0/properties/materials/2: no Material materials/Missing",
      "Content: test.json: /objects/0/components/0/properties/materials/5: expected a reference by path for Material",
      "Content: test.json: /objects/0/components/0/properties/objects/2: no object at Nowhere in this document",
      "Content: test.json: /objects/0/components/0/properties/counts/2: expected an integer for Int32",
  };
  for (const char* error : errors) EXPECT_TRUE(log.Contains(LogLevel::Error, error)) << error;
  // Four errors and no more: the null at materials/1 is a legal entry and is not reported.
  EXPECT_EQ(log.Count(LogLevel::Error, "Content:"), std::size(errors));
}

// A single reference is not taken as a list of one; the property is skipped and the list stays
// empty.
TEST_F(AssetContentTest, AListPropertyNeedsAList) {
  Shelf* shelf = BuildShelf(R"({"materials": "@materials/Stone"})");
  ASSERT_NE(shelf, nullptr);
  EXPECT_TRUE(shelf->materials.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/properties/materials: expected a list"));
}

TEST_F(AssetContentTest, AnAssetPropertyTakesAResourcePath) {
  const auto roots = Build(R"({"objects": [{"components": [{"type": "MeshRenderer",
      "properties": {"sharedMaterial": "@materials/Stone"}}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->GetComponent<engine::MeshRenderer>()->sharedMaterial(),
            Resources::LoadMaterial("materials/Stone"));
}

TEST_F(AssetContentTest, AssetDocumentsReportBadFields) {
  folder.Write("materials/Broken.json", R"({"colour": 1, "name": 7})");
  // Valid JSON but not an object, whereas Garbled is not JSON at all. Both load as null, with
  // different messages.
  folder.Write("clips/Bad.json", "[1, 2]");
  folder.Write("clips/Garbled.json", "{");
  Material* broken = Resources::LoadMaterial("materials/Broken");
  ASSERT_NE(broken, nullptr);  // the good part of a document still counts
  // The number 7 is refused as a name, so the one from the file name stays.
  EXPECT_EQ(broken->name(), "Broken");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: materials/Broken.json: /colour: no property colour on Material"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: materials/Broken.json: /name: expected a text"));
  EXPECT_EQ(Resources::LoadAudioClip("clips/Bad"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: clips/Bad.json: /: an asset is an object of its properties"));
  EXPECT_EQ(Resources::LoadAudioClip("clips/Garbled"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: clips/Garbled.json: not valid JSON"));
  EXPECT_EQ(Resources::LoadAudioClip("clips/None"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Resources: no audio clip at clips/None"));
}

// Tries a path that goes up and out, one that first enters a folder of the root, an absolute one
// and an empty one. For each, Locate gives an empty result and both loaders return null.
TEST_F(AssetContentTest, ResourcePathsStayInsideTheRoot) {
  // A real file beside the root, reachable only by leaving it.
  test_support::TempDir outside;
  // The content is a valid clip, so a null result below is due to the path and not to a bad
  // document.
  outside.Write("Secret.json", R"({"length": 9})");
  // This relies on both temporary folders having the same parent: one step up and then the other
  // folder's name leads to the file.
  const std::string escape = "../" + outside.path().filename().string() + "/Secret";
  folder.Write("clips/Inside.json", R"({"length": 2})");
  const std::string paths[] = {escape, "clips/../../" + outside.path().filename().string() + "/Secret",
                               (outside.path() / "Secret").string(), ""};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Resources::IsInsideRoot(path));
    EXPECT_TRUE(Resources::Locate(path).empty());
    EXPECT_EQ(Resources::LoadAudioClip(path), nullptr);
    EXPECT_EQ(Resources::LoadTemplate(path), nullptr);
  }
  EXPECT_TRUE(Resources::IsInsideRoot("clips/Inside"));
  // What counts is where the path leads: a single dot stays in the same folder, so the clip still
  // loads.
  EXPECT_NE(Resources::LoadAudioClip("clips/./Inside"), nullptr);
}

// The shipped picture of the local regions, a real PNG.
const std::filesystem::path kPicture = std::filesystem::path(VANTREL_TEST_RESOURCES) / "textures/LocalRegion.png";

TEST_F(AssetContentTest, PicturesLoadOnceAsTexturesOfTheirSize) {
  std::filesystem::create_directories(folder.path() / "textures");
  std::filesystem::copy_file(kPicture, folder.path() / "textures/Sky.png");
  folder.Write("textures/Broken.png", "not a picture");

  engine::Texture2D* sky = Resources::LoadTexture("Sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->name(), "Sky");
  EXPECT_EQ(sky->width(), 64);
  EXPECT_EQ(sky->height(), 36);
  EXPECT_EQ(Resources::LoadTexture("textures/Sky"), sky);

  EXPECT_EQ(Resources::LoadTexture("Missing"), nullptr);
  EXPECT_EQ(Resources::LoadTexture("Broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.png is not a picture"));

  // A name from outside the program (a hub list names pictures) cannot leave the root.
  test_support::TempDir outside;
  std::filesystem::copy_file(kPicture, outside.path() / "Secret.png");
  EXPECT_EQ(Resources::LoadTexture("../" + outside.path().filename().string() + "/Secret"), nullptr);
  EXPECT_EQ(Resources::LoadTexture((outside.path() / "Secret").string()), nullptr);
}

}  // namespace
