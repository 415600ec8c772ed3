// Brains: which rig is live, what they copy to the real camera, and when they leave it alone.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CameraRigFixture.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Instantiate.h"

namespace {

using engine::CameraBrain;
using engine::FreeLookCamera;
using engine::VirtualCamera;

// The avatar is created by a member initializer, which runs after the base fixture has reset the
// static camera and screen state.
class CameraBrainTest : public camera_test::CameraRigTest {
 protected:
  engine::Transform* avatar = Target("Avatar", {0, 0, 0});
};

// Selection goes by priority first and by the most recent enabling second. Creation order matters
// only because a new rig is enabled when it is made.
TEST_F(CameraBrainTest, LiveRigIsTheHighestPriorityEnabledRigOnAnActiveObjectLatestEnabledAmongEquals) {
  FreeLookCamera* low = Rig("Low", avatar, 10);
  FreeLookCamera* high = Rig("High", avatar, 20);
  FreeLookCamera* mid = Rig("Mid", avatar, 15);
  CameraBrain* brain = Output();
  struct Step {
    const char* name;
    std::function<void()> change;
    FreeLookCamera* expected;
  };
  // The steps build on each other, so their order matters. With priorities 10, 20 and 15, high
  // leads; disabling it leaves mid; hiding mid leaves low. High then returns at 10, level with low
  // but enabled later, and finally low is enabled again and overtakes it.
  const Step steps[] = {
      {"highest priority", [] {}, high},
      {"a disabled rig is skipped", [&] { high->SetEnabled(false); }, mid},
      {"a rig on a hidden object is skipped", [&] { mid->gameObject()->SetActive(false); }, low},
      {"equal priority: the one enabled last",
       [&] {
         high->SetPriority(10);
         high->SetEnabled(true);
       },
       high},
      {"re-enabling moves a rig ahead of its equals",
       [&] {
         low->SetEnabled(false);
         low->SetEnabled(true);
       },
       low},
  };
  // Each rig looks from a different heading, so the camera's pose tells which one drove it.
  low->xAxis().value = 0;
  // Without distinct headings the rigs would share one pose around the same avatar, and the pose
  // checks below would pass even if the wrong rig drove the camera.
  high->xAxis().value = 90;
  mid->xAxis().value = -90;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    // The choice of rig and the copy to the camera are checked after a full frame, once the brain
    // has had its turn.
    Frame();
    FreeLookCamera* expected = s.expected;
    EXPECT_EQ(VirtualCamera::live(), expected);
    EXPECT_EQ(brain->activeVirtualCamera(), expected);
    EXPECT_EQ(brain->transform()->position(), expected->state().position);
    EXPECT_EQ(brain->transform()->rotation(), expected->state().rotation);
  }
}

TEST_F(CameraBrainTest, LensGoesToTheCameraAndTheCamerasAspectComesBackToTheLens) {
  // 1080 / 2400 = 0.45, which is the aspect the rig's lens reports before any camera is involved.
  engine::Screen::SetResolution(1080, 2400);
  FreeLookCamera* rig = Rig("Rig", avatar);
  EXPECT_FLOAT_EQ(rig->lens().aspect, 0.45f);  // the screen's until a brain drives it
  rig->lens().fieldOfView = 40;
  rig->lens().nearClipPlane = 0.5f;
  rig->lens().farClipPlane = 300;
  CameraBrain* brain = Output();
  auto* camera = brain->GetComponent<engine::Camera>();
  // An explicit aspect differs from the screen's 0.45, so the 2 found in the lens afterwards can
  // only have come from the camera.
  camera->SetAspect(2);
  // One frame carries data both ways: field of view and clip planes go from lens to camera, aspect
  // from camera to lens.
  Frame();
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 40);
  EXPECT_FLOAT_EQ(camera->nearClipPlane(), 0.5f);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 300);
  EXPECT_FLOAT_EQ(rig->lens().aspect, 2);
  EXPECT_FLOAT_EQ(camera->aspect(), 2);
}

// A rig is fed by the brain that shows it, not by its own update, so switching the brain off stops
// the input as well as the camera movement.
TEST_F(CameraBrainTest, DisabledBrainLeavesTheCameraToScriptsAndTheRigUnfed) {
  FreeLookCamera* rig = Rig("Rig", avatar);
  camera_test::FakeAxisProvider* provider = Provider(rig);
  provider->values[0] = 5;
  CameraBrain* brain = Output();
  brain->SetEnabled(false);
  brain->transform()->SetPosition({7, 8, 9});
  Frames(3);
  EXPECT_EQ(brain->transform()->position(), (engine::Vector3{7, 8, 9}));
  // No calls at all, rather than calls whose answers are dropped: a provider that consumes its
  // input when asked keeps it for later.
  EXPECT_EQ(provider->calls, 0);
  EXPECT_FLOAT_EQ(rig->xAxis().value, 0);
  EXPECT_EQ(brain->GetComponent<engine::Camera>()->fieldOfView(), 60);

  brain->SetEnabled(true);
  Frame();
  // One frame's worth of input. Had the three disabled frames been saved up, the heading would be
  // 20.
  EXPECT_FLOAT_EQ(rig->xAxis().value, 5);
  EXPECT_NE(brain->transform()->position(), (engine::Vector3{7, 8, 9}));
}

// The feed belongs to the frame and not to the brain: the second brain reuses the pose the first
// one caused to be computed.
TEST_F(CameraBrainTest, TwoBrainsSharingTheLiveRigFeedItOncePerFrame) {
  FreeLookCamera* rig = Rig("Rig", avatar);
  camera_test::FakeAxisProvider* provider = Provider(rig);
  provider->values[0] = 1;
  CameraBrain* first = Output("First");
  CameraBrain* second = Output("Second");
  Frames(4);
  // Two axes over four frames make 8 calls. Feeding once per brain would give 16 calls and a
  // heading of 8.
  EXPECT_EQ(provider->calls, 8);  // two axes a frame
  EXPECT_FLOAT_EQ(rig->xAxis().value, 4);
  EXPECT_EQ(first->transform()->position(), second->transform()->position());
}

// A rig exists but is disabled, which must count the same as having none: the brain reports null
// and does not write to the transform.
TEST_F(CameraBrainTest, NoLiveRigLeavesTheCameraWhereItIs) {
  CameraBrain* brain = Output();
  brain->transform()->SetPosition({1, 2, 3});
  FreeLookCamera* rig = Rig("Rig", avatar);
  rig->SetEnabled(false);
  Frame();
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
  EXPECT_EQ(brain->transform()->position(), (engine::Vector3{1, 2, 3}));
}

// Content names the rig, its records and its targets; a clone gets records of its own.
TEST_F(CameraBrainTest, RigAndBrainLoadFromContentAndCloneTheirRecords) {
  // BuildScene fills this with the top-level objects in the order of the text, so index 0 is the
  // player and index 1 the camera object.
  std::vector<engine::GameObject*> roots;
  // The follow and lookAt properties name an object, which loading turns into that object's
  // transform. Rig, camera and brain sit together on one object here, so a single Instantiate
  // copies all three.
  ASSERT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [
    {"name": "Player", "position": [0, 1, 0]},
    {"name": "Main Camera", "components": [
      {"type": "Camera"},
      {"type": "FreeLookCamera", "properties": {"priority": 12, "follow": "Player", "lookAt": "Player",
       "lens": {"fieldOfView": 50, "farClipPlane": 800},
       "xAxis": {"value": 30, "speed": 2, "minValue": -180, "maxValue": 180, "wrap": true},
       "yAxis": {"value": 0.2},
       "topRig": {"height": 7, "radius": 1.5}, "middleRig": {"height": 3, "radius": 5},
       "bottomRig": {"height": 0.25, "radius": 2.5},
       "recenterToTargetHeading": {"enabled": true, "waitTime": 0.75, "recenteringTime": 1.5}}},
      {"type": "CameraBrain"}]}]})",
                                                "rig.json", roots));
  ASSERT_EQ(roots.size(), 2u);
  // Unknown or badly typed properties would show up in the log, so this catches a record that was
  // silently left at its defaults.
  EXPECT_FALSE(log.Contains("Content:"));
  auto* rig = roots[1]->GetComponent<FreeLookCamera>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->priority(), 12);
  EXPECT_EQ(rig->follow(), roots[0]->transform());
  EXPECT_EQ(rig->lookAt(), roots[0]->transform());
  EXPECT_FLOAT_EQ(rig->lens().fieldOfView, 50);
  EXPECT_FLOAT_EQ(rig->lens().farClipPlane, 800);
  EXPECT_FLOAT_EQ(rig->xAxis().value, 30);
  EXPECT_FLOAT_EQ(rig->xAxis().speed, 2);
  EXPECT_TRUE(rig->xAxis().wrap);
  EXPECT_FLOAT_EQ(rig->yAxis().value, 0.2f);
  EXPECT_FLOAT_EQ(rig->orbit(FreeLookCamera::TopRig).height, 7);
  EXPECT_FLOAT_EQ(rig->orbit(FreeLookCamera::MiddleRig).radius, 5);
  EXPECT_FLOAT_EQ(rig->orbit(FreeLookCamera::BottomRig).height, 0.25f);
  EXPECT_TRUE(rig->recenterToTargetHeading().enabled);
  EXPECT_FLOAT_EQ(rig->recenterToTargetHeading().waitTime, 0.75f);
  EXPECT_FLOAT_EQ(rig->recenterToTargetHeading().recenteringTime, 1.5f);
  EXPECT_NE(roots[1]->GetComponent<CameraBrain>(), nullptr);

  // Cloning comes after the checks above, so the original is known to hold the loaded values
  // before the two are compared.
  engine::GameObject* clone = engine::Instantiate(roots[1]);
  auto* cloneRig = clone->GetComponent<FreeLookCamera>();
  EXPECT_FLOAT_EQ(cloneRig->orbit(FreeLookCamera::TopRig).height, 7);
  // Writing through the clone's references and then reading the original shows that axis and lens
  // are separate copies; shared records would change both.
  cloneRig->xAxis().value = 0;
  cloneRig->lens().fieldOfView = 20;
  EXPECT_FLOAT_EQ(rig->xAxis().value, 30);
  EXPECT_FLOAT_EQ(rig->lens().fieldOfView, 50);
}

}  // namespace
