// The physics world on the manual clock: the fixed step, bodies moving and following their transforms,
// resting contacts, joints, activation adding and removing what the world holds, and box queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/components/Collider.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/EngineFixture.h"

using engine::BoxCollider;
using engine::CollisionDetectionMode;
using engine::ForceMode;
using engine::GameObject;
using engine::Object;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

namespace {

// Builds small scenes from boxes and balls and lets them run on fixed frame lengths. The helpers
// create objects only; a scene is first simulated when a test runs frames, so tests finish setting
// up masses, joints and velocities before calling Frames or Seconds.
class PhysicsWorldTest : public test_support::EngineTest {
 protected:
  engine::PhysicsWorld& physics() { return engine().physics(); }

  // The result has a collider but no Rigidbody, so it counts as a static shape until the caller
  // adds a body.
  GameObject* Box(const char* name, const Vector3& position, const Vector3& size) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    object->AddComponent<BoxCollider>()->SetSize(size);
    return object;
  }
  // The ground: its top at y = 0.
  GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }

  // Returns the Rigidbody rather than the object, since most tests set velocity or gravity next;
  // the object itself is reached through gameObject().
  Rigidbody* Ball(const char* name, const Vector3& position, float radius = 0.5f) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    object->AddComponent<SphereCollider>()->SetRadius(radius);
    return object->AddComponent<Rigidbody>();
  }

  // Runs whole frames only. The quotient is rounded because a division that lands just under a
  // whole number would lose a frame if it were truncated.
  void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
};

// The same second of game time is cut into frames longer and shorter than the 0.02 s step, and the
// speed gained must come out the same each time.
TEST_F(PhysicsWorldTest, StepsFiftyTimesASecondOfGameTimeWhateverTheFrameRate) {
  struct Case {
    double frame;
    int frames;
  };
  // One second each: 60 frames, 25 frames, 200 frames.
  for (const Case c : {Case{1.0 / 60, 60}, Case{0.04, 25}, Case{0.005, 200}}) {
    SCOPED_TRACE(c.frame);
    Rigidbody* ball = Ball("Ball", {0, 100, 0});
    // One frame runs before the baseline is read, so the check compares only what changes during
    // the counted frames.
    Frame(c.frame);
    const double start = engine::Time::time();
    const float before = ball->velocity().y;
    Frames(c.frames, c.frame);
    // The velocity check below means nothing unless exactly one second has passed, hence an
    // assertion that stops the test. Fifty steps of 0.02 s at 9.81 add 9.81 m/s; a single step too
    // many or too few would be off by about 0.196, far beyond the tolerance.
    ASSERT_NEAR(engine::Time::time() - start, 1.0, 1e-6);
    // Each step adds gravity × step to the velocity.
    EXPECT_NEAR(ball->velocity().y - before, -9.81f, 1e-3f);
    // Removed before the next case, which puts its own ball in the same place.
    Object::DestroyImmediate(ball->gameObject());
  }
}

TEST_F(PhysicsWorldTest, DynamicBodiesMoveTheirTransformsKinematicOnesFollowTheirs) {
  Rigidbody* dynamic = Ball("Dynamic", {0, 10, 0});
  Rigidbody* kinematic = Ball("Kinematic", {5, 10, 0});
  kinematic->SetIsKinematic(true);
  Frames(2);

  Seconds(0.5);
  // The bound is the fall of 0.4 s, about 0.78 m, although 0.5 s have run and would give about
  // 1.23 m. The gap leaves room for steps that do not line up with the frames.
  EXPECT_LT(dynamic->transform()->position().y, 10 - 0.5f * 9.81f * 0.4f * 0.4f);
  EXPECT_EQ(kinematic->transform()->position(), Vector3(5, 10, 0));

  // Moved by hand, the kinematic body takes the dynamic one along.
  dynamic->SetUseGravity(false);
  // Clears the speed gathered while falling; otherwise the body would go on sinking and miss the
  // kinematic one sliding along y = 1.
  dynamic->SetVelocity({0, 0, 0});
  dynamic->transform()->SetPosition({0, 1, 0});
  // Both balls have radius 0.5, so they touch once their centres are 1 apart. The slide of 60 ×
  // 0.05 = 3 takes this one from x = -3 to 0, exactly where the dynamic ball waits, which
  // therefore has to give way.
  kinematic->transform()->SetPosition({-3, 1, 0});
  Frames(2);
  for (int i = 0; i < 60; ++i) {
    kinematic->transform()->Translate({0.05f, 0, 0});
    Frame();
  }
  // The kinematic transform must end where the loop put it: contact with the dynamic body may not
  // push it back.
  EXPECT_NEAR(kinematic->transform()->position().x, 0, 1e-4f);
  EXPECT_GT(dynamic->transform()->position().x, 0.5f) << "not pushed";
  EXPECT_NEAR(dynamic->transform()->position().y, 1, 0.05f);
}

TEST_F(PhysicsWorldTest, AFallingBodyComesToRestOnAStaticCollider) {
  Ground();
  Rigidbody* ball = Ball("Ball", {0, 3, 0});
  Frames(1);
  Seconds(3);
  // The ground's top is at 0 and the radius is 0.5, so the centre rests at 0.5. Falling 2.5 m
  // takes about 0.7 s, and the rest of the three seconds is for settling.
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  EXPECT_LT(ball->velocity().magnitude(), 0.05f);
}

TEST_F(PhysicsWorldTest, VelocitiesForcesAndGravityAsSet) {
  // The setup is a plain function pointer, so the lambdas in the table cannot capture anything and
  // work only on the body they are given.
  struct Case {
    const char* name;
    void (*set)(Rigidbody&);
    Vector3 velocityAfterOneSecond;
  };
  const Case cases[] = {
      {"no gravity keeps its velocity",
       [](Rigidbody& b) {
         b.SetVelocity({1, 2, 3});
       },
       {1, 2, 3}},
      {"an impulse divides by the mass",
       [](Rigidbody& b) {
         // The body has mass 2, so an impulse of 4 gives 4 / 2 = 2 m/s. The velocity change in the
         // next case ignores the mass and gives its full 3.
         b.AddForce({0, 4, 0}, ForceMode::Impulse);
       },
       {0, 2, 0}},
      {"a velocity change adds itself",
       [](Rigidbody& b) {
         b.AddForce({0, 0, 3}, ForceMode::VelocityChange);
       },
       {0, 0, 3}},
      // Over one step: 0.02 s × 100 N / 2 kg.
      {"a force acts for one step",
       [](Rigidbody& b) {
         b.AddForce({100, 0, 0}, ForceMode::Force);
       },
       {1, 0, 0}},
      {"frozen along y",
       [](Rigidbody& b) {
         // The y speed of 2 set on the next line must be gone after a second, while x keeps its 1.
         b.SetConstraints(engine::RigidbodyConstraints::FreezePositionY);
         b.SetVelocity({1, 2, 0});
       },
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody* body = Ball("Body", {0, 0, 0});
    // The expected velocities in the table are worked out for this mass, and with gravity off
    // nothing else should change them during the second.
    body->SetMass(2);
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    c.set(*body);
    Frames(1);
    Seconds(1);
    // The length of the difference checks all three components at once, so unwanted motion along
    // another axis fails too.
    EXPECT_NEAR((body->velocity() - c.velocityAfterOneSecond).magnitude(), 0, 1e-4f)
        << engine::ToString(body->velocity());
    Object::DestroyImmediate(body->gameObject());
  }
}

TEST_F(PhysicsWorldTest, AHingeKeepsItsAnchorAndTurnsOnlyAboutItsAxisWithinItsLimits) {
  // A rod hanging from the world at its top end, started sideways.
  GameObject* rod = Box("Rod", {0, 5, 0}, {0.1f, 2, 0.1f});
  auto* body = rod->AddComponent<Rigidbody>();
  auto* hinge = rod->AddComponent<engine::HingeJoint>();
  // The anchor is in the rod's own space. The rod is 2 long and centred at y = 5, so (0, 1, 0) is
  // its top end, at (0, 6, 0) in the world, which is the pivot used below.
  hinge->SetAnchor({0, 1, 0});
  hinge->SetAxis({0, 0, 1});
  // The x part starts the swing about z. The z part tries to pull the rod out of its plane, and
  // the hinge has to cancel it.
  body->SetVelocity({3, 0, 1});
  Frames(1);
  const Vector3 pivot(0, 6, 0);
  float largestAngle = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    EXPECT_NEAR(Vector3::Distance(rod->transform()->TransformPoint({0, 1, 0}), pivot), 0, 0.02f);
    EXPECT_NEAR(rod->transform()->position().z, 0, 0.02f) << "turned off its axis";
    // The peak is kept because the rod may be swinging back through the vertical when the loop
    // ends.
    largestAngle = std::max(largestAngle, Vector3::Angle(rod->transform()->up(), Vector3::up()));
  }
  EXPECT_GT(largestAngle, 20) << "did not swing";

  hinge->SetUseLimits(true);
  engine::JointLimits limits;
  limits.min = -10;
  limits.max = 10;
  hinge->SetLimits(limits);
  // Put upright again before the limited swing; the rod could otherwise start outside the ten
  // degrees it is now allowed.
  rod->transform()->SetPositionAndRotation({0, 5, 0}, engine::Quaternion::identity());
  body->SetVelocity({3, 0, 0});
  Frames(1);
  for (int i = 0; i < 60; ++i) {
    Frame();
    // The angle carries no sign, so one comparison covers both limits. Three degrees of overshoot
    // are accepted.
    EXPECT_LT(Vector3::Angle(rod->transform()->up(), Vector3::up()), 13);
  }
}

TEST_F(PhysicsWorldTest, AHingeSpringPullsBackToItsTargetAngle) {
  // A rod on a horizontal axis through its middle, so gravity does not turn it: only the spring does.
  GameObject* rod = Box("Rod", {0, 5, 0}, {0.1f, 2, 0.1f});
  rod->AddComponent<Rigidbody>()->SetUseGravity(false);
  auto* hinge = rod->AddComponent<engine::HingeJoint>();
  hinge->SetAxis({0, 0, 1});
  hinge->SetUseSpring(true);
  engine::JointSpring spring;
  spring.spring = 20;
  spring.damper = 2;
  // In degrees, like the angle measured below. Four seconds give the damper time to calm the swing
  // around it.
  spring.targetPosition = 30;
  hinge->SetSpring(spring);
  Frames(1);
  Seconds(4);
  EXPECT_NEAR(Vector3::Angle(rod->transform()->up(), Vector3::up()), 30, 3);
  // The middle of the rod is on the axis, so the spring may turn it but must not shift it.
  EXPECT_NEAR(rod->transform()->position().y, 5, 0.02f);
}

TEST_F(PhysicsWorldTest, ActivationDisablingAndDestructionAddAndRemoveWhatTheWorldHolds) {
  Ground();
  GameObject* parent = GameObject::Create("Parent");
  GameObject* arm = Box("Arm", {0, 2, 0}, {1, 1, 1});
  // The chain is parent, arm, hand, so switching the parent off or destroying it reaches both
  // bodies and the joint between them.
  arm->transform()->SetParent(parent->transform());
  arm->AddComponent<Rigidbody>();
  GameObject* hand = Box("Hand", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
  hand->transform()->SetParent(arm->transform());
  hand->AddComponent<Rigidbody>();
  hand->AddComponent<engine::HingeJoint>()->SetConnectedBody(arm->GetComponent<Rigidbody>());
  auto counts = [&] {
    return std::vector<size_t>{physics().bodyCount(), physics().staticShapeCount(), physics().constraintCount()};
  };

  // The steps build on each other: each starts from the state the previous one left, so their
  // order matters. The counts are bodies, static shapes and constraints.
  struct Step {
    const char* what;
    void (*act)(GameObject* parent, GameObject* hand);
    std::vector<size_t> bodiesShapesConstraints;
  };
  // The ground is the only static shape, as arm and hand carry bodies. Switching the hand off
  // leaves the arm's body but takes the joint too, giving 1, 1, 0.
  const Step steps[] = {
      {"all active", [](GameObject*, GameObject*) {}, {2, 1, 1}},
      {"parent off", [](GameObject* p, GameObject*) { p->SetActive(false); }, {0, 1, 0}},
      {"parent on", [](GameObject* p, GameObject*) { p->SetActive(true); }, {2, 1, 1}},
      {"hand off", [](GameObject*, GameObject* h) { h->SetActive(false); }, {1, 1, 0}},
      {"hand on, ground collider disabled",
       [](GameObject*, GameObject* h) {
         h->SetActive(true);
         GameObject::Find("Ground")->GetComponent<BoxCollider>()->SetEnabled(false);
       },
       {2, 0, 1}},
      {"hand's joint destroyed",
       [](GameObject*, GameObject* h) { Object::Destroy(h->GetComponent<engine::HingeJoint>()); },
       {2, 0, 0}},
      {"parent destroyed", [](GameObject* p, GameObject*) { Object::Destroy(p); }, {0, 0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(parent, hand);
    // Some frames run before counting, so that the world has had the chance to take up the change.
    Seconds(0.05);
    EXPECT_EQ(counts(), step.bodiesShapesConstraints);
  }
}

TEST_F(PhysicsWorldTest, BodiesInOneHierarchyLineDoNotCollideOthersDo) {
  struct Case {
    const char* name;
    bool child;
    bool pushed;
  };
  // The ball, x 0 to 0.6, starts wholly inside the holder, x -1 to 1. The nearest way out is along
  // +x, so a collision shows as x growing beyond 0.35.
  for (const Case c : {Case{"a child inside its parent's shape", true, false},
                       Case{"an unrelated body in the same place", false, true}}) {
    SCOPED_TRACE(c.name);
    GameObject* holder = Box("Holder", {0, 1, 0}, {2, 2, 2});
    // Kinematic, so that only the ball can give way.
    holder->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Rigidbody* inside = Ball("Inside", {0.3f, 1, 0}, 0.3f);
    inside->SetUseGravity(false);
    if (c.child) inside->transform()->SetParent(holder->transform());
    Frames(1);
    Seconds(0.5);
    EXPECT_EQ(inside->transform()->position().x > 0.35f, c.pushed) << inside->transform()->position().x;
    Object::DestroyImmediate(holder);
    // As a child the ball has already gone with its holder; only the unrelated one still needs
    // destroying.
    if (!c.child) Object::DestroyImmediate(inside->gameObject());
  }
}

TEST_F(PhysicsWorldTest, ContinuousDetectionStopsAFastBodyAtAThinWall) {
  // The discrete mode is expected to miss the wall. It shows that the setup is fast enough for the
  // other mode's stop to mean something: the first step goes from x = 0 to 8, past a wall 0.05
  // thick at 5.
  for (const auto mode : {CollisionDetectionMode::Discrete, CollisionDetectionMode::ContinuousDynamic}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GameObject* wall = Box("Wall", {5, 0, 0}, {0.05f, 4, 4});
    Rigidbody* bullet = Ball("Bullet", {0, 0, 0}, 0.05f);
    bullet->SetUseGravity(false);
    bullet->SetCollisionDetectionMode(mode);
    bullet->SetVelocity({400, 0, 0});  // 8 m per step
    Frames(1);
    Seconds(0.1);
    EXPECT_EQ(bullet->transform()->position().x < 5, mode != CollisionDetectionMode::Discrete)
        << bullet->transform()->position().x;
    Object::DestroyImmediate(wall);
    Object::DestroyImmediate(bullet->gameObject());
  }
}

TEST_F(PhysicsWorldTest, ABodyMovedByHandIsPutThereAndKeepsItsVelocity) {
  Rigidbody* ball = Ball("Ball", {0, 0, 0});
  ball->SetUseGravity(false);
  ball->SetVelocity({1, 0, 0});
  Frames(1);
  Seconds(0.5);
  ball->transform()->SetPosition({0, 20, 0});
  Seconds(0.5);
  EXPECT_NEAR(ball->transform()->position().y, 20, 1e-4f);
  // At 1 m/s the half second after the move gives 0.5. A lost velocity would leave x at 0, and an
  // ignored move would give about 1.
  EXPECT_NEAR(ball->transform()->position().x, 0.5f, 0.03f);
}

TEST_F(PhysicsWorldTest, InterpolationShowsThePoseBetweenTheLastTwoSteps) {
  Rigidbody* ball = Ball("Ball", {0, 0, 0});
  ball->SetUseGravity(false);
  ball->SetVelocity({1, 0, 0});
  ball->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
  Frame(0.02);
  Frame(0.02);  // one step: the body is at 0.02, shown at the step before
  Frame(0.01);  // half way to the next step
  // The two poses are 0 and 0.02, and half a step between them is 0.01. Without interpolation the
  // transform would show 0.02.
  EXPECT_NEAR(ball->transform()->position().x, 0.01f, 1e-5f);
}

TEST_F(PhysicsWorldTest, OverlapBoxFindsStaticShapesAndTheCollidersOfBodies) {
  Ground();
  GameObject* crate = Box("Crate", {3, 1, 0}, {1, 1, 1});
  auto* lid = crate->AddComponent<SphereCollider>();
  // Relative to the crate, so the lid's centre is at (3, 2, 0) and it spans y 1.7 to 2.3, clear of
  // the box, whose top is at 1.5. The query from 2.0 to 2.2 can then tell two colliders of one
  // body apart.
  lid->SetCenter({0, 1, 0});
  lid->SetRadius(0.3f);
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Frames(1);

  struct Case {
    const char* name;
    Vector3 center, half;
    std::vector<const engine::Collider*> found;
  };
  const Case cases[] = {
      {"the ground only", {-5, 0, 0}, {0.5f, 0.5f, 0.5f}, {GameObject::Find("Ground")->GetComponent<BoxCollider>()}},
      {"the crate's lid", {3, 2.1f, 0}, {0.1f, 0.1f, 0.1f}, {lid}},
      {"nothing", {-5, 5, 0}, {1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<engine::Collider*> found = physics().OverlapBox(c.center, c.half, engine::Quaternion::identity());
    // Copied into a vector of const pointers only so that the types match for the comparison.
    EXPECT_EQ(std::vector<const engine::Collider*>(found.begin(), found.end()), c.found);
  }
}

}  // namespace
