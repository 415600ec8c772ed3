// World pose through the parent chain, the matrices, reparenting, and the count of pose changes.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Compares component by component with a small tolerance, because poses that pass through
// rotations pick up rounding errors. The tests build on one small chain: Parent at (10, 0, 0),
// turned 90 degrees about y and scaled by 2, with Child at local (1, 0, 0). They read or change
// poses through either end of that chain and compare with values worked out by hand. Exact
// comparison is kept for pointers, counts and one rotation.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformTest : public test_support::EngineTest {
 protected:
  TransformTest() {
    parent = GameObject::Create("Parent")->transform();
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    child = GameObject::Create("Child")->transform();
    // With false the local values stay as they are, so Child keeps a scale of 1 and inherits the
    // parent's 2.
    child->SetParent(parent, false);
    child->SetLocalPosition({1, 0, 0});
  }
  Transform* parent;
  Transform* child;
};

TEST_F(TransformTest, WorldPoseComesThroughTheParentChain) {
  // Left-handed, y up: a quarter turn about y takes +x to -z.
  ExpectNear(child->position(), {10, 0, -2});
  ExpectNear(child->forward(), {1, 0, 0});
  ExpectNear(child->lossyScale(), {2, 2, 2});
  // Scaled by 2, the point is (0, 0, 2). The quarter turn takes it to (2, 0, 0), and adding
  // Child's position (10, 0, -2) gives (12, 0, -2).
  ExpectNear(child->TransformPoint({0, 0, 1}), {12, 0, -2});
  ExpectNear(child->InverseTransformPoint({12, 0, -2}), {0, 0, 1});
  ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4({1, 0, 0}), {10, 0, -4});
  ExpectNear(child->worldToLocalMatrix().MultiplyPoint3x4({10, 0, -4}), {1, 0, 0});

  child->SetPosition({0, 4, 0});
  // The way back undoes the parent's steps in reverse: minus its position gives (-10, 4, 0),
  // turned back (0, 4, -10), and divided by the scale (0, 2, -5).
  ExpectNear(child->localPosition(), {0, 2, -5});
  child->SetRotation(Quaternion::identity());
  // The local rotation has to cancel the parent's 90 degrees for the world rotation to be the
  // identity.
  EXPECT_EQ(child->localRotation(), Quaternion::Euler(0, -90, 0));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalValues) {
  Transform* other = GameObject::Create("Other")->transform();
  other->SetLocalPosition({0, 5, 0});

  // Other is neither turned nor scaled, so keeping the world pose makes Child's local position
  // (10, 0, -2) minus (0, 5, 0), which is (10, -5, -2).
  child->SetParent(other);  // world pose stays
  EXPECT_EQ(child->parent(), other);
  ExpectNear(child->position(), {10, 0, -2});
  ExpectNear(child->lossyScale(), {2, 2, 2});
  EXPECT_EQ(parent->childCount(), 0u);

  child->SetParent(parent, false);  // local values stay
  // These are the local values from the time under Other. They now mean a different world
  // position.
  ExpectNear(child->localPosition(), {10, -5, -2});
  EXPECT_EQ(child->GetSiblingIndex(), 0);
}

TEST_F(TransformTest, CyclesAreRefused) {
  parent->SetParent(child);
  // The refused call leaves Parent a root, as it was before.
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot make Parent a child of its own descendant Child"));
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndAreFoundByPath) {
  Transform* second = GameObject::Create("Second")->transform();
  // Joins after Child, so Second starts at index 1 and the later move to 0 pushes Child to 1.
  second->SetParent(parent);
  Transform* leaf = GameObject::Create("Leaf")->transform();
  leaf->SetParent(second);
  EXPECT_EQ(parent->Find("Second/Leaf"), leaf);
  EXPECT_EQ(parent->Find("Second/Nope"), nullptr);
  // This path begins with the root's name, while Transform::Find above starts below the transform
  // it is called on.
  EXPECT_EQ(GameObject::Find("Parent/Second/Leaf"), leaf->gameObject());
  second->SetSiblingIndex(0);
  EXPECT_EQ(parent->GetChild(0), second);
  EXPECT_EQ(child->GetSiblingIndex(), 1);
  EXPECT_EQ(leaf->root(), parent);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
  Transform* eye = GameObject::Create("Eye")->transform();
  eye->SetPosition({0, 0, 0});
  // The target lies straight behind the default +z direction, which takes a half turn. The result
  // is a unit vector, so the distance of 5 drops out, and up must stay upright.
  eye->LookAt({0, 0, -5});
  ExpectNear(eye->forward(), {0, 0, -1});
  ExpectNear(eye->up(), {0, 1, 0});
}

TEST_F(TransformTest, EveryChangeToThePoseOrTheChainAboveIsCountedReadingIsNot) {
  Transform* other = GameObject::Create("Other")->transform();
  struct Step {
    const char* what;
    void (*act)(Transform* parent, Transform* child, Transform* other);
    bool counted;
  };
  // The steps run in this order on the same three objects, and each starts from what the last one
  // left. Moving or reordering one can change what the later ones should report.
  const Step steps[] = {
      {"reading the pose", [](Transform*, Transform* c, Transform*) { (void)c->position(); }, false},
      {"a local position",
       [](Transform*, Transform* c, Transform*) {
         c->SetLocalPosition({2, 0, 0});
       },
       true},
      {"a world rotation", [](Transform*, Transform* c, Transform*) { c->SetRotation(Quaternion::identity()); }, true},
      {"the parent's scale",
       [](Transform* p, Transform*, Transform*) {
         p->SetLocalScale({1, 1, 1});
       },
       true},
      {"an unrelated object",
       [](Transform*, Transform*, Transform* o) {
         // Other has no link to Child yet. After the step that makes it the new parent, a change
         // to it does count.
         o->Translate({1, 0, 0});
       },
       false},
      {"a new parent", [](Transform*, Transform* c, Transform* o) { c->SetParent(o); }, true},
      {"the new parent turns",
       [](Transform*, Transform*, Transform* o) {
         o->Rotate({0, 10, 0});
       },
       true},
      {"the old parent moves",
       [](Transform* p, Transform*, Transform*) {
         // Parent is no longer above Child, so its moves stop counting.
         p->Translate({0, 1, 0});
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const uint64_t before = child->lastChange();
    step.act(parent, child, other);
    // Checks just whether the number changed; how far it moves for one step is left open.
    EXPECT_EQ(child->lastChange() != before, step.counted);
  }
}

}  // namespace
