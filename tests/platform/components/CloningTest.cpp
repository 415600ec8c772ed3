// Instantiate carries every component's settings over, including the state that is not a reflected
// property (line points, hinge records, whether a camera follows the screen).

#include <gtest/gtest.h>

#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Camera.h"
#include "platform/components/Collider.h"
#include "platform/components/Joint.h"
#include "platform/components/LineRenderer.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/Rigidbody.h"
#include "platform/core/Instantiate.h"
#include "platform/services/Screen.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

class CloningTest : public test_support::EngineTest {
 protected:
  CloningTest() { engine::Screen::ResetStatics(); }
  ~CloningTest() override { engine::Screen::ResetStatics(); }
};

// One object carries many component types, so a single Instantiate covers them all together with
// the references between them. Values are chosen to be unlikely defaults, since a clone that
// copied nothing would otherwise pass.
TEST_F(CloningTest, CloneKeepsComponentFieldValues) {
  GameObject* original = GameObject::Create("Robot");
  auto* camera = original->AddComponent<engine::Camera>();
  camera->SetFieldOfView(40);
  camera->SetFarClipPlane(250);
  auto* body = original->AddComponent<engine::Rigidbody>();
  body->SetMass(3);
  body->SetIsKinematic(true);
  body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
  auto* box = original->AddComponent<engine::BoxCollider>();
  box->SetSize({1, 2, 3});
  box->SetIsTrigger(true);
  // The enabled flag belongs to each component and has to be copied with the rest.
  box->SetEnabled(false);
  auto* hinge = original->AddComponent<engine::HingeJoint>();
  // Connects the hinge to the body on its own object, which sets up the case of a reference that
  // must be redirected when cloned.
  hinge->SetConnectedBody(body);
  hinge->SetUseLimits(true);
  engine::JointLimits limits;
  limits.min = -30;
  limits.max = 45;
  hinge->SetLimits(limits);
  auto* animator = original->AddComponent<engine::Animator>();
  animator->SetParameterList("Walk,Run");
  animator->SetSpeed(1.5f);
  // The test keeps the clip alive through this handle while original and clone refer to it by
  // plain pointer.
  auto clip = engine::AudioClip::Create("Hum", 2);
  auto* source = original->AddComponent<engine::AudioSource>();
  source->SetClip(clip.get());
  source->SetVolume(0.25f);
  source->SetLoop(true);
  auto* line = original->AddComponent<engine::LineRenderer>();
  const Vector3 points[] = {{0, 0, 0}, {1, 1, 1}};
  line->SetPositions(points);
  line->SetStartWidth(0.2f);
  auto* filter = original->AddComponent<engine::MeshFilter>();
  // No mesh was assigned, yet the filter supplies one here, so there is something to compare after
  // cloning.
  filter->sharedMesh()->SetBoundsSize({4, 4, 4});

  GameObject* clone = engine::Instantiate(original);
  auto* cameraClone = clone->GetComponent<engine::Camera>();
  EXPECT_FLOAT_EQ(cameraClone->fieldOfView(), 40);
  EXPECT_FLOAT_EQ(cameraClone->farClipPlane(), 250);
  // The screen changes only after cloning: 300 / 100 = 3. A clone that had copied the aspect as a
  // fixed number would still report the old ratio.
  engine::Screen::SetResolution(300, 100);
  EXPECT_FLOAT_EQ(cameraClone->aspect(), 3);  // still follows the screen

  auto* bodyClone = clone->GetComponent<engine::Rigidbody>();
  EXPECT_FLOAT_EQ(bodyClone->mass(), 3);
  EXPECT_TRUE(bodyClone->isKinematic());
  EXPECT_EQ(bodyClone->constraints(), engine::RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(bodyClone->interpolation(), engine::RigidbodyInterpolation::Interpolate);

  auto* boxClone = clone->GetComponent<engine::BoxCollider>();
  EXPECT_EQ(boxClone->size(), Vector3(1, 2, 3));
  EXPECT_TRUE(boxClone->isTrigger());
  EXPECT_FALSE(boxClone->enabled());

  auto* hingeClone = clone->GetComponent<engine::HingeJoint>();
  // References inside the copied object move to their counterparts in the clone. If this still
  // named the original body, the clone's hinge would pull on the wrong object.
  EXPECT_EQ(hingeClone->connectedBody(), bodyClone);  // points into the clone
  EXPECT_TRUE(hingeClone->useLimits());
  EXPECT_FLOAT_EQ(hingeClone->limits().min, -30);
  EXPECT_FLOAT_EQ(hingeClone->limits().max, 45);
  // The limits are changed on a local copy and written back, then the original is read: its 45
  // must survive the clone's 10.
  engine::JointLimits changed = hingeClone->limits();
  changed.max = 10;
  hingeClone->SetLimits(changed);
  EXPECT_FLOAT_EQ(hinge->limits().max, 45);  // records are the clone's own

  auto* animatorClone = clone->GetComponent<engine::Animator>();
  EXPECT_EQ(animatorClone->parameterList(), "Walk,Run");
  EXPECT_FLOAT_EQ(animatorClone->speed(), 1.5f);

  auto* sourceClone = clone->GetComponent<engine::AudioSource>();
  // The clip lies outside the copied object, so the clone shares it instead of getting a
  // duplicate.
  EXPECT_EQ(sourceClone->clip(), clip.get());
  EXPECT_FLOAT_EQ(sourceClone->volume(), 0.25f);
  EXPECT_TRUE(sourceClone->loop());

  auto* lineClone = clone->GetComponent<engine::LineRenderer>();
  // ASSERT rather than EXPECT, because reading point 1 below makes sense only if both points
  // arrived.
  ASSERT_EQ(lineClone->positionCount(), 2);
  EXPECT_EQ(lineClone->GetPosition(1), Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(lineClone->startWidth(), 0.2f);

  // The mesh is shared like the clip: both filters return the same pointer, so resizing its bounds
  // through one shows in the other.
  EXPECT_EQ(clone->GetComponent<engine::MeshFilter>()->sharedMesh(), filter->sharedMesh());
  // Components that could not be copied would be reported as errors, including any that the checks
  // above do not look at.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Instantiate"), 0u);
}

}  // namespace
