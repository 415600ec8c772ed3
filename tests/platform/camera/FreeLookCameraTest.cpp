// The free-look rig: where its orbit puts it, what it aims at, how the provider turns it and how the
// heading recenters.

#include <gtest/gtest.h>

#include <cmath>

#include "CameraRigFixture.h"
#include "platform/math/Mathf.h"

namespace {

using engine::FreeLookCamera;
using engine::Orbit;
using engine::Vector3;

// Compares each component with its own tolerance, since orbit positions come out of trigonometry
// and rarely match exactly.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The member initializers make avatar and brain before the constructor body runs, so Rig already
// has a target to receive. The avatar stands away from the origin so that an orbit placed around
// the world's centre would fail.
class FreeLookCameraTest : public camera_test::CameraRigTest {
 protected:
  FreeLookCameraTest() {
    rig = Rig("Rig", avatar);
    rig->SetOrbit(FreeLookCamera::TopRig, Orbit{6, 1});
    rig->SetOrbit(FreeLookCamera::MiddleRig, Orbit{3, 4});
    rig->SetOrbit(FreeLookCamera::BottomRig, Orbit{0, 2});
  }

  engine::Transform* avatar = Target("Avatar", {1, 0, 2});
  FreeLookCamera* rig = nullptr;
  engine::CameraBrain* brain = Output();
};

TEST_F(FreeLookCameraTest, OrbitPlacesTheCameraAroundTheFollowTargetAndAimsAtTheLookAtTarget) {
  struct Case {
    const char* name;
    float heading;
    float height;
    Vector3 position;
  };
  // Height 0.5 is the middle ring, 0 the bottom and 1 the top, with height and radius blended
  // between them. At 0.25 the blend of {0, 2} and {3, 4} is height 1.5 and radius 3, so z is 2 - 3
  // = -1. At 0.75 it is height 4.5 and radius 2.5, giving z = -0.5.
  const Case cases[] = {
      {"behind, middle ring", 0, 0.5f, {1, 3, -2}},
      {"heading 90 looks along +x from its -x side", 90, 0.5f, {-3, 3, 2}},
      {"heading 180, top ring", 180, 1, {1, 6, 3}},
      {"bottom ring", 0, 0, {1, 0, 0}},
      {"between bottom and middle", 0, 0.25f, {1, 1.5f, -1}},
      {"between middle and top", 0, 0.75f, {1, 4.5f, -0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig->xAxis().value = c.heading;
    rig->yAxis().value = c.height;
    Frame();
    engine::Transform* eye = brain->transform();
    ExpectNear(eye->position(), c.position);
    // The aim is computed from the expected position, not the actual one, so an error in placement
    // cannot cancel out an error in aim.
    ExpectNear(eye->forward(), (avatar->position() - c.position).normalized());
    ExpectNear(rig->transform()->position(), c.position);  // the rig object sits where it looks from
  }
}

// With nothing to aim at, the view stays level: the forward vector has no vertical part, whatever
// the camera's height.
TEST_F(FreeLookCameraTest, WithoutLookAtTargetTheRigFacesAlongItsHeading) {
  rig->SetLookAt(nullptr);
  rig->xAxis().value = 90;
  Frame();
  ExpectNear(brain->transform()->forward(), {1, 0, 0});
}

TEST_F(FreeLookCameraTest, AxesTakeTheProvidersAnswerAsThisFramesChange) {
  camera_test::FakeAxisProvider* provider = Provider(rig);
  provider->values[0] = 3;
  provider->values[1] = 0.1f;
  provider->values[2] = 99;  // the third axis does not turn an orbit
  rig->xAxis().speed = 2;
  Frames(3);
  // An answer of 3 with gain 2 turns 6 degrees a frame, 18 after three. Frame time plays no part.
  EXPECT_FLOAT_EQ(rig->xAxis().value, 18);
  EXPECT_NEAR(rig->yAxis().value, 0.8f, 1e-5f);
  // Two questions a frame for three frames; the third axis is not even asked for.
  EXPECT_EQ(provider->calls, 6);

  provider->values[0] = 0;
  provider->values[1] = 0;
  Frames(2);
  EXPECT_FLOAT_EQ(rig->xAxis().value, 18);  // a change, not a rate: no input, no movement
  EXPECT_NEAR(rig->yAxis().value, 0.8f, 1e-5f);
}

// Any heading input restarts the wait, and only when it runs out does the heading begin to move
// towards the target's.
TEST_F(FreeLookCameraTest, RecenteringWaitsForTheHeadingInputToRestThenTurnsToTheTargetHeading) {
  avatar->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  camera_test::FakeAxisProvider* provider = Provider(rig);
  auto& recenter = rig->recenterToTargetHeading();
  recenter.waitTime = 0.5f;
  recenter.recenteringTime = 0.5f;

  Frames(120);  // off by default
  EXPECT_FLOAT_EQ(rig->xAxis().value, 0);

  recenter.enabled = true;
  provider->values[0] = 1;
  // Sixty frames at one degree each give exactly 60, which shows that recentering adds nothing
  // while input arrives.
  Frames(60);  // input keeps it waiting
  EXPECT_FLOAT_EQ(rig->xAxis().value, 60);
  provider->values[0] = 0;
  Frames(29);  // less than the wait since the last input
  EXPECT_FLOAT_EQ(rig->xAxis().value, 60);
  Frames(240);
  // The turn closes in on 90 gradually, hence the half degree of tolerance.
  EXPECT_NEAR(rig->xAxis().value, 90, 0.5f);

  recenter.enabled = false;
  // Moving the target after switching off gives recentering somewhere to go, so a heading that
  // stays at 90 proves it stopped.
  avatar->SetRotation(engine::Quaternion::Euler(0, -90, 0));
  Frames(120);
  EXPECT_NEAR(rig->xAxis().value, 90, 0.5f);
}

// From -170 to 170 is 20 degrees across the wrap but 340 the other way.
TEST_F(FreeLookCameraTest, RecenteringTakesTheShortWayAcrossTheWrap) {
  avatar->SetRotation(engine::Quaternion::Euler(0, 170, 0));
  rig->xAxis().value = -170;
  auto& recenter = rig->recenterToTargetHeading();
  recenter.enabled = true;
  recenter.waitTime = 0;
  recenter.recenteringTime = 0.25f;
  for (int i = 0; i < 120; ++i) {
    Frame();
    // Checked on each frame because the end value alone is the same for both directions. ASSERT
    // stops at the first bad frame.
    ASSERT_GE(std::fabs(rig->xAxis().value), 169.9f) << "frame " << i;  // never swings through 0
  }
  // The difference is taken as an angle, so a value just across the wrap still counts as close.
  EXPECT_NEAR(engine::Mathf::DeltaAngle(rig->xAxis().value, 170), 0, 0.5f);
}

TEST_F(FreeLookCameraTest, ZeroRecenteringTimeSnapsAndAVerticalTargetHasNoHeading) {
  auto& recenter = rig->recenterToTargetHeading();
  recenter.enabled = true;
  recenter.waitTime = 0;
  recenter.recenteringTime = 0;
  // A forward vector pointing straight up has no horizontal part to take a heading from, so the
  // rig keeps its 40 instead of snapping to a meaningless angle.
  avatar->SetRotation(engine::Quaternion::Euler(-90, 0, 0));  // facing straight up
  rig->xAxis().value = 40;
  Frame();
  EXPECT_FLOAT_EQ(rig->xAxis().value, 40);
  // Once the target is level again a single frame goes the whole way from 40 to -45, since a time
  // of zero means an immediate turn.
  avatar->SetRotation(engine::Quaternion::Euler(0, -45, 0));
  Frame();
  EXPECT_NEAR(rig->xAxis().value, -45, 1e-3f);
}

// The rig must not be left with a dangling pointer: after destruction both targets read as null,
// and it has no new pose to compute.
TEST_F(FreeLookCameraTest, DestroyedTargetsReadAsNullAndTheRigHoldsItsPose) {
  Frame();
  // Stored as a value, so later frames cannot change what is compared.
  const Vector3 held = brain->transform()->position();
  engine::Object::Destroy(avatar->gameObject());
  Frames(2);
  EXPECT_EQ(rig->follow(), nullptr);
  EXPECT_EQ(rig->lookAt(), nullptr);
  ExpectNear(brain->transform()->position(), held);
}

}  // namespace
