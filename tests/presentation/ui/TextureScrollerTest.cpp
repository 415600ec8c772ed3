// The texture scroller moves its object's own material with game time and, switched off, puts the
// starting offset back at once.

#include <gtest/gtest.h>

#include "platform/components/Material.h"
#include "platform/components/MeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "presentation/ui/TextureScroller.h"
#include "support/EngineFixture.h"

using engine::Vector2;

namespace {

class TextureScrollerTest : public test_support::EngineTest {};

TEST_F(TextureScrollerTest, ScrollsWithGameTimeAndReturnsToItsStartWhenSwitchedOff) {
  engine::GameObject* water = engine::GameObject::Create("Water");
  auto* renderer = water->AddComponent<engine::MeshRenderer>();
  // A non-zero start on both axes. While scrolling, the offset is replaced and not added to, so
  // the x of 0.5 becomes 0, and only savedOffset still holds the start.
  renderer->material()->SetMainTextureOffset({0.5f, 0.25f});
  auto* scroller = water->AddComponent<TextureScroller>();
  scroller->scrollSpeedY = 0.5f;
  Frames(4, 0.25);
  // Taken from the engine's clock instead of from 4 × 0.25, because the offset is the total game
  // time times the speed, not a sum of steps since the component was added.
  const float expected = static_cast<float>(engine::Time::time()) * 0.5f;
  EXPECT_TRUE(renderer->material()->mainTextureOffset().Equals({0, expected}));
  EXPECT_TRUE(scroller->savedOffset.Equals({0.5f, 0.25f}));

  // The component's own switch, not the object's: the next frame must still run it to restore the
  // offset.
  scroller->active = false;
  Frame();
  EXPECT_TRUE(renderer->material()->mainTextureOffset().Equals({0.5f, 0.25f}));
}

// The missing renderer must leave rend null and the updates harmless.
TEST_F(TextureScrollerTest, WithoutARendererNothingHappens) {
  auto* scroller = engine::GameObject::Create("Empty")->AddComponent<TextureScroller>();
  Frames(2);
  EXPECT_EQ(scroller->rend.get(), nullptr);
}

}  // namespace
