// Shared materials against the per-renderer copy made on first access, and assets set from content.

#include <gtest/gtest.h>

#include "platform/components/AudioSource.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/Material.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/MeshRenderer.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Instantiate.h"
#include "support/EngineFixture.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;

namespace {

class MaterialTest : public test_support::EngineTest {
 protected:
  MeshRenderer* MakeRenderer(const std::string& name) { return GameObject::Create(name)->AddComponent<MeshRenderer>(); }
};

// material() copies the shared material the first time it is called and puts the copy in its
// place, so sharedMaterial() returns the copy from then on. Colour and offset changes made through
// it reach neither the original asset nor the other renderer.
TEST_F(MaterialTest, FirstAccessMakesThisRenderersOwnCopy) {
  auto stone = Material::Create("Stone");
  stone->SetColor(Color::red());
  MeshRenderer* first = MakeRenderer("First");
  MeshRenderer* second = MakeRenderer("Second");
  first->SetSharedMaterial(stone.get());
  second->SetSharedMaterial(stone.get());

  Material* own = first->material();
  ASSERT_NE(own, stone.get());
  EXPECT_EQ(own->name(), "Stone (Instance)");
  EXPECT_EQ(own->color(), Color::red());
  EXPECT_EQ(first->sharedMaterial(), own);
  EXPECT_EQ(first->material(), own);  // made once

  own->SetColor(Color::blue());
  own->SetMainTextureOffset({0, 0.5f});
  EXPECT_EQ(stone->color(), Color::red());
  EXPECT_EQ(stone->mainTextureOffset(), engine::Vector2(0, 0));
  EXPECT_EQ(second->sharedMaterial(), stone.get());

  // A material assigned later is copied again on the next access, never changed in place.
  auto glass = Material::Create("Glass");
  first->SetSharedMaterial(glass.get());
  Material* ownGlass = first->material();
  EXPECT_NE(ownGlass, glass.get());
  EXPECT_EQ(ownGlass->name(), "Glass (Instance)");
}

TEST_F(MaterialTest, RenderersKeepTheirMaterialsAlive) {
  MeshRenderer* renderer = MakeRenderer("Box");
  {
    auto texture = engine::Texture2D::Create("Bricks", 64, 32);
    auto temporary = Material::Create("Temporary");
    temporary->SetMainTexture(texture.get());
    renderer->SetSharedMaterial(temporary.get());
  }
  ASSERT_NE(renderer->sharedMaterial(), nullptr);
  EXPECT_EQ(renderer->sharedMaterial()->name(), "Temporary");
  ASSERT_NE(renderer->sharedMaterial()->mainTexture(), nullptr);
  EXPECT_EQ(renderer->sharedMaterial()->mainTexture()->name(), "Bricks");
  // The shader property name _MainTex reaches the same texture as mainTexture().
  EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_MainTex")->width(), 64);
}

// Instantiate shares the original's material, even though that is already a private copy. The
// clone gets its own on its first material() call, starting from the current colour, green.
TEST_F(MaterialTest, CloneSharesTheMaterialAndCopiesOnItsOwnAccess) {
  MeshRenderer* original = MakeRenderer("Crate");
  Material* originalOwn = original->material();
  originalOwn->SetColor(Color::green());

  MeshRenderer* clone = engine::Instantiate(original);
  EXPECT_EQ(clone->sharedMaterial(), originalOwn);
  Material* cloneOwn = clone->material();
  EXPECT_NE(cloneOwn, originalOwn);
  EXPECT_EQ(cloneOwn->color(), Color::green());

  // The clone's material outlives the original renderer.
  Material* shared = clone->sharedMaterial();
  // The clone has made its copy by now, so the pointer taken above is that copy, and destroying
  // the original must leave it readable.
  engine::Object::DestroyImmediate(original->gameObject());
  EXPECT_EQ(shared->color(), Color::green());
}

TEST_F(MaterialTest, ContentSetsTheFieldsOfARenderersMaterialAndAFiltersMeshInline) {
  // The component types have to be registered before the template is built, since the JSON refers
  // to them by name.
  engine::RegisterComponentTypes();
  GameObject* crate = engine::ContentLoader::BuildTemplate(R"({"name": "Crate", "components": [
      {"type": "MeshFilter", "properties": {"sharedMesh": {"boundsCenter": [0, 1, 0], "boundsSize": [2, 2, 2]}}},
      {"type": "MeshRenderer", "properties": {"isPartOfStaticBatch": true,
          "sharedMaterial": {"color": [1, 0, 0], "mainTextureScale": [2, 3]}}}]})",
                                                           "Crate.json");
  ASSERT_NE(crate, nullptr);
  // Content problems are logged, so a non-null object alone would not show that every property was
  // accepted.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Content"), 0u);
  auto* renderer = crate->GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(renderer->isPartOfStaticBatch());
  EXPECT_EQ(renderer->sharedMaterial()->color(), Color::red());
  EXPECT_EQ(renderer->sharedMaterial()->mainTextureScale(), engine::Vector2(2, 3));
  // The renderer takes its local box from the mesh on the MeshFilter beside it. Extents are half
  // the size, so a size of 2 gives 1.
  EXPECT_EQ(renderer->localBounds().center, engine::Vector3(0, 1, 0));
  EXPECT_EQ(renderer->localBounds().extents, engine::Vector3(1, 1, 1));

  // Each renderer starts with a default material of its own: setting one leaves the others alone.
  EXPECT_EQ(MakeRenderer("Other")->sharedMaterial()->color(), Color::white());
}

}  // namespace
