// Rigid body lookup from colliders, instant velocity changes, and character controller moves.

#include <gtest/gtest.h>

#include "platform/components/CharacterController.h"
#include "platform/components/Collider.h"
#include "platform/components/Rigidbody.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

using engine::CharacterController;
using engine::CollisionFlags;
using engine::ForceMode;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class PhysicsTest : public test_support::EngineTest {
 protected:
  // Passing false keeps the child's local pose, so it starts at the parent's origin and takes on
  // its rotation and scale.
  GameObject* Child(const std::string& name, GameObject* parent) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetParent(parent->transform(), false);
    return object;
  }
};

// The search starts at the collider's own object and goes up: the hand passes the arm, which has
// no body, and reaches the root, while the bone stops at its own. Without a body on the way the
// result is null.
TEST_F(PhysicsTest, AttachedRigidbodyIsTheNearestOnSelfOrParents) {
  GameObject* root = GameObject::Create("Root");
  Rigidbody* rootBody = root->AddComponent<Rigidbody>();
  GameObject* arm = Child("Arm", root);
  GameObject* hand = Child("Hand", arm);
  GameObject* bone = Child("Bone", hand);
  Rigidbody* boneBody = bone->AddComponent<Rigidbody>();
  GameObject* loose = GameObject::Create("Loose");

  struct Case {
    GameObject* object;
    Rigidbody* expected;
  };
  const Case cases[] = {{root, rootBody}, {hand, rootBody}, {bone, boneBody}, {loose, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object->name());
    EXPECT_EQ(c.object->AddComponent<engine::SphereCollider>()->attachedRigidbody(), c.expected);
  }
}

TEST_F(PhysicsTest, InstantForcesChangeVelocityOthersNeedASimulation) {
  struct Case {
    ForceMode mode;
    bool kinematic;
    Vector3 velocity;
  };
  // VelocityChange ignores the mass: (0, 5, 10) added to (1, -0.5, -2) gives (1, 4.5, 8). Force
  // and Acceleration act over time, so without a simulation step the velocity stays as set. A
  // kinematic body ignores even an impulse.
  const Case cases[] = {
      {ForceMode::Impulse, false, {1, 2, 3}},  // (0, 5, 10) / mass 2 added to (1, -0.5, -2)
      {ForceMode::VelocityChange, false, {1, 4.5f, 8}}, {ForceMode::Force, false, {1, -0.5f, -2}},
      {ForceMode::Acceleration, false, {1, -0.5f, -2}}, {ForceMode::Impulse, true, {1, -0.5f, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto* body = GameObject::Create("Body")->AddComponent<Rigidbody>();
    body->SetMass(2);
    body->SetIsKinematic(c.kinematic);
    body->SetVelocity({1, -0.5f, -2});
    body->AddForce({0, 5, 10}, c.mode);
    EXPECT_EQ(body->velocity(), c.velocity);
  }
}

TEST_F(PhysicsTest, CharacterControllerMoveMovesTheTransformInWorldSpace) {
  GameObject* parent = GameObject::Create("Parent");
  // The scale and turn are there to catch a move applied in local space, which would end up
  // somewhere else.
  parent->transform()->SetLocalScale({2, 2, 2});
  parent->transform()->SetLocalEulerAngles({0, 90, 0});
  GameObject* player = Child("Player", parent);
  player->transform()->SetPosition({1, 0, 1});
  auto* controller = player->AddComponent<CharacterController>();
  Frames(2);  // the first frame has no time step

  EXPECT_EQ(controller->Move({0, 0, 3}), CollisionFlags::None);
  // World z goes from 1 to 4, the full 3 units, untouched by the parent's scale of 2 or its turn.
  EXPECT_EQ(player->transform()->position(), Vector3(1, 0, 4));
  // Velocity is the distance moved divided by the frame's time step, so that step must not be
  // zero.
  EXPECT_EQ(controller->velocity(), Vector3(0, 0, 3) / engine::Time::deltaTime());

  // SimpleMove covers one frame at the given speed and keeps to the ground plane.
  controller->SimpleMove({60, 100, 0});
  EXPECT_EQ(player->transform()->position(), Vector3(1 + 60 * engine::Time::deltaTime(), 0, 4));

  controller->Move({0, 0, 0.0001f});  // below the minimum move distance
  EXPECT_EQ(player->transform()->position(), Vector3(1 + 60 * engine::Time::deltaTime(), 0, 4));

  // A disabled controller logs an error and leaves the transform where it was.
  controller->SetEnabled(false);
  controller->Move({5, 0, 0});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CharacterController.Move called on inactive controller"));
  EXPECT_EQ(player->transform()->position(), Vector3(1 + 60 * engine::Time::deltaTime(), 0, 4));
}

}  // namespace
