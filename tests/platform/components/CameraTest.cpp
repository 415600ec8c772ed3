// Camera matrices for known poses, the frustum planes they give, and which camera is the main one.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/components/Camera.h"
#include "platform/components/CameraFrustum.h"
#include "platform/core/Transform.h"
#include "platform/services/Screen.h"
#include "support/EngineFixture.h"

using engine::Camera;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kTolerance = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// The screen size is static and feeds each camera's default aspect, so it is reset on both sides
// of a test.
class CameraTest : public test_support::EngineTest {
 protected:
  CameraTest() { engine::Screen::ResetStatics(); }
  ~CameraTest() override { engine::Screen::ResetStatics(); }

  Camera* MakeCamera(const std::string& name, const Vector3& position, const Quaternion& rotation) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPositionAndRotation(position, rotation);
    return object->AddComponent<Camera>();
  }
};

// View space looks down negative z while a transform's forward is positive z, so points ahead get
// a negative depth.
TEST_F(CameraTest, WorldToCameraLooksDownNegativeZAndIgnoresScale) {
  // Camera at (5, 0, 0) turned to face +x: its right is world -z.
  Camera* camera = MakeCamera("Eye", {5, 0, 0}, Quaternion::Euler(0, 90, 0));
  // An uneven scale makes any leak visible: if it were applied, the point ten units ahead would
  // come out at depth 2.5 instead of 10.
  camera->transform()->SetLocalScale({2, 3, 4});
  struct Case {
    Vector3 world;
    Vector3 inCamera;
  };
  const Case cases[] = {
      {{15, 0, 0}, {0, 0, -10}},  // ten units ahead
      {{5, 0, -3}, {3, 0, 0}},    // three to the right
      {{5, 2, 0}, {0, 2, 0}},     // two up
  };
  const auto view = camera->worldToCameraMatrix();
  for (const Case& c : cases) ExpectNear(view.MultiplyPoint3x4(c.world), c.inCamera);
  // The inverse matrix takes the first case back to its world point, so both directions share the
  // same handedness.
  ExpectNear(camera->cameraToWorldMatrix().MultiplyPoint3x4({0, 0, -10}), {15, 0, 0});
}

TEST_F(CameraTest, ProjectionFromLensAndClipPlanes) {
  Camera* camera = MakeCamera("Eye", {0, 0, 0}, Quaternion::identity());
  camera->SetFieldOfView(90);
  camera->SetAspect(2);
  camera->SetNearClipPlane(1);
  camera->SetFarClipPlane(11);
  // With 90 degrees the half-angle's tangent is 1, so m11 is 1 and m00 is 1 / 2 for the aspect.
  // For planes at 1 and 11, m22 is -(11 + 1) / 10 = -1.2 and m23 is -2 * 11 * 1 / 10 = -2.2. The
  // -1 in m32 puts the distance into w for the perspective divide.
  const auto p = camera->projectionMatrix();
  EXPECT_NEAR(p.m00, 0.5f, kTolerance);
  EXPECT_NEAR(p.m11, 1.0f, kTolerance);
  EXPECT_NEAR(p.m22, -1.2f, kTolerance);
  EXPECT_NEAR(p.m23, -2.2f, kTolerance);
  EXPECT_NEAR(p.m32, -1.0f, kTolerance);
  EXPECT_NEAR(p.m33, 0.0f, kTolerance);
  // A point on the far plane straight ahead lands at clip depth +1, one on the near plane at -1.
  const auto clip = p * camera->worldToCameraMatrix();
  // The view depth is -11, so z is 13.2 - 2.2 = 11 and w is 11, which divides to 1. At distance 1
  // it is 1.2 - 2.2 = -1 over 1.
  EXPECT_NEAR(clip.MultiplyPoint({0, 0, 11}).z, 1.0f, kTolerance);
  EXPECT_NEAR(clip.MultiplyPoint({0, 0, 1}).z, -1.0f, kTolerance);
}

TEST_F(CameraTest, FrustumPlanesInOrderLeftRightBottomTopNearFar) {
  Camera* camera = MakeCamera("Eye", {0, 0, -10}, Quaternion::identity());
  camera->SetFieldOfView(90);
  camera->SetAspect(1);
  camera->SetNearClipPlane(1);
  camera->SetFarClipPlane(100);
  // Sine and cosine of 45 degrees: a 90 degree view with aspect 1 tilts all four side planes by
  // that much.
  const float h = std::sqrt(0.5f);
  struct Expected {
    Vector3 normal;
    float distance;
  };
  // Normals point inwards; the camera sits at z = -10, so the side planes pass through it.
  const Expected expected[6] = {
      {{h, 0, h}, 10 * h},   // left
      {{-h, 0, h}, 10 * h},  // right
      {{0, h, h}, 10 * h},   // bottom
      {{0, -h, h}, 10 * h},  // top
      {{0, 0, 1}, 9},        // near, at z = -9
      {{0, 0, -1}, 90},      // far, at z = 90
  };
  // A point lies on a plane when its dot product with the normal plus the distance is zero. For
  // the left plane the camera gives -10h + 10h = 0; for the near plane z = -9 gives -9 + 9.
  const auto planes = engine::CalculateFrustumPlanes(*camera);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(planes[static_cast<size_t>(i)].normal, expected[i].normal);
    // Looser than for the normals, because distances run up to 90 and float error grows with them.
    EXPECT_NEAR(planes[static_cast<size_t>(i)].distance, expected[i].distance, 1e-3f);
  }
}

// The aspect is worked out from the screen on demand, 800 / 400 = 2, until a set value takes its
// place. ResetAspect drops that value and the current screen counts again, not the one from when
// it was set.
TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  Camera* camera = MakeCamera("Eye", {0, 0, 0}, Quaternion::identity());
  engine::Screen::SetResolution(800, 400);
  EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
  camera->SetAspect(1.5f);
  engine::Screen::SetResolution(400, 800);
  EXPECT_FLOAT_EQ(camera->aspect(), 1.5f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
}

// The disabled and the inactive camera carry the tag and come first, so choosing by tag or by
// order alone would pick the wrong one.
TEST_F(CameraTest, MainIsTheFirstEnabledActiveCameraTaggedMainCamera) {
  Camera* untagged = MakeCamera("Untagged", {}, Quaternion::identity());
  Camera* disabled = MakeCamera("Disabled", {}, Quaternion::identity());
  disabled->gameObject()->SetTag("MainCamera");
  disabled->SetEnabled(false);
  Camera* inactive = MakeCamera("Inactive", {}, Quaternion::identity());
  inactive->gameObject()->SetTag("MainCamera");
  inactive->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);

  Camera* main = MakeCamera("Main", {}, Quaternion::identity());
  main->gameObject()->SetTag("MainCamera");
  Camera* second = MakeCamera("Second", {}, Quaternion::identity());
  second->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), main);
  // The list leaves out the disabled and inactive cameras but keeps the untagged one; the tag
  // matters only for main.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged, main, second}));

  engine::Object::Destroy(main->gameObject());
  // Gives the destruction a frame to take effect before the lookup is repeated.
  Frame();
  EXPECT_EQ(Camera::main(), second);
}

}  // namespace
