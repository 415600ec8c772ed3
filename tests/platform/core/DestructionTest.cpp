// Destruction waits for the end of the frame (or a delay); handles to destroyed things read as null.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using engine::GameObject;
using engine::Object;
using engine::Ref;
using test_support::Sample;

namespace {

// Destroys objects and components in several ways and checks through Ref handles when they really
// disappear. Destroy marks its target, which stays usable until a frame has run or a delay in game
// time has passed, while DestroyImmediate acts at once. The tests keep Refs to their targets,
// because these turn null on destruction and can be checked afterwards.
class DestructionTest : public test_support::EngineTest {};

TEST_F(DestructionTest, ObjectStaysUntilTheEndOfTheFrameThenEveryHandleIsNull) {
  GameObject* parent = GameObject::Create("Parent");
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(parent->transform());
  Ref<GameObject> parentRef = parent;
  Ref<Sample> childComponent = child->AddComponent<Sample>();
  // The handles cover the parent, the child's component and the child's transform, so the test
  // shows that destroying the parent takes the whole subtree with it.
  Ref<engine::Transform> childTransform = child->transform();

  Object::Destroy(parent);
  EXPECT_TRUE(parentRef);
  EXPECT_TRUE(parent->IsDestroyPending());
  EXPECT_EQ(childComponent->gameObject(), child);  // still usable this frame
  Frame();
  EXPECT_FALSE(parentRef);
  EXPECT_EQ(parentRef, nullptr);
  EXPECT_FALSE(childComponent);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(GameObject::Find("Child"), nullptr);
  EXPECT_TRUE(engine::FindObjectsOfType<Sample>(true).empty());
}

TEST_F(DestructionTest, DestroyingAComponentKeepsTheObjectAndTheOrderOfTheOthers) {
  GameObject* go = GameObject::Create("Holder");
  auto* first = go->AddComponent<Sample>();
  Ref<Sample> second = go->AddComponent<Sample>();
  auto* third = go->AddComponent<Sample>();
  Object::Destroy(second.get());
  // Three Samples plus the transform the object was created with. The marked component still
  // counts until the frame ends.
  EXPECT_EQ(go->componentCount(), 4u);
  Frame();
  EXPECT_FALSE(second);
  ASSERT_EQ(go->componentCount(), 3u);
  // The transform holds index 0. Removing the middle Sample moves third from index 3 to 2 and
  // leaves first at 1.
  EXPECT_EQ(go->componentAt(1), first);
  EXPECT_EQ(go->componentAt(2), third);
}

TEST_F(DestructionTest, DelayedDestructionCountsGameTime) {
  Ref<GameObject> go = GameObject::Create("Later");
  Object::Destroy(go.get(), 0.5f);
  Frames(20, 0.02);  // 0.4 s
  EXPECT_TRUE(go);
  // Thirty frames of 0.02 make 0.6 s on the clock. Even with no time measured for the first frame,
  // game time is 29 times 0.02, or 0.58 s, which is past the 0.5 s delay.
  Frames(10, 0.02);
  EXPECT_FALSE(go);
}

TEST_F(DestructionTest, ImmediateDestructionAndRepeatedDestroyAreSafe) {
  Ref<GameObject> go = GameObject::Create("Now");
  Object::Destroy(go.get());
  // The object is already marked here, and the second request must not destroy it twice when the
  // frame ends.
  Object::Destroy(go.get());
  Frame();
  EXPECT_FALSE(go);
  Object::Destroy(go.get());  // null: nothing happens
  Ref<GameObject> other = GameObject::Create("Other");
  Object::DestroyImmediate(other.get());
  EXPECT_FALSE(other);
  // Runs a whole frame after the immediate destruction, so that leftover work on the destroyed
  // object would show up.
  Frame();
}

TEST_F(DestructionTest, RefsCompareByTargetAndConvertToBases) {
  GameObject* go = GameObject::Create("Go");
  Ref<Sample> sample = go->AddComponent<Sample>();
  Ref<engine::Component> component = sample;
  EXPECT_EQ(component.get(), sample.get());
  // Compares a Ref with a raw pointer to the base type, so equality depends on the target and not
  // on the type the handle was declared with.
  EXPECT_TRUE(component == static_cast<const engine::Component*>(sample.get()));
  Ref<Sample> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.get(), nullptr);
}

}  // namespace
