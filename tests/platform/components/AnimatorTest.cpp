// Animator parameters by name and by hash id, declared from content, and reset when disabled; the
// skeleton's pose put back when it is enabled again.

#include <gtest/gtest.h>

#include "platform/components/Animator.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

using engine::Animator;
using engine::AnimatorControllerParameterType;
using engine::GameObject;
using engine::LogLevel;

namespace {

// Gives each test an animator with two bools and a trigger. The uneven spacing in the list is
// deliberate: names must come out trimmed.
class AnimatorTest : public test_support::EngineTest {
 protected:
  AnimatorTest() {
    animator = GameObject::Create("Character")->AddComponent<Animator>();
    animator->SetParameterList("Walk, Run,Jump:Trigger");
  }

  Animator* animator;
};

TEST_F(AnimatorTest, ParametersAreDeclaredFromTheListInOrder) {
  const auto& parameters = animator->parameters();
  ASSERT_EQ(parameters.size(), 3u);
  EXPECT_EQ(parameters[0].name, "Walk");
  EXPECT_EQ(parameters[1].name, "Run");
  EXPECT_EQ(parameters[2].name, "Jump");
  EXPECT_EQ(parameters[0].type, AnimatorControllerParameterType::Bool);
  EXPECT_EQ(parameters[2].type, AnimatorControllerParameterType::Trigger);
  EXPECT_EQ(parameters[1].nameHash, Animator::StringToHash("Run"));
  // Reading the list back gives a normalised form: no spaces, and a type suffix only where the
  // type is not Bool.
  EXPECT_EQ(animator->parameterList(), "Walk,Run,Jump:Trigger");

  animator->AddParameter("Walk");  // already there
  // Setting a list replaces the old one, so Run and Jump are gone. Spin is dropped with a warning
  // because of its Float type, and the rest of the list still applies.
  animator->SetParameterList("Walk,Spin:Float");
  EXPECT_EQ(animator->parameterList(), "Walk");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Spin"));
}

TEST_F(AnimatorTest, BooleansByNameAndByHash) {
  // Hash ids are the CRC-32 of the name.
  EXPECT_EQ(Animator::StringToHash("Walk"), 765711723);
  EXPECT_EQ(Animator::StringToHash("Run"), 1748754976);

  animator->SetBool("Run", true);
  EXPECT_TRUE(animator->GetBool("Run"));
  // The value set by name is read by hash, which shows that both ways reach the same parameter.
  EXPECT_TRUE(animator->GetBool(Animator::StringToHash("Run")));
  EXPECT_FALSE(animator->GetBool("Walk"));

  animator->SetBool(Animator::StringToHash("Walk"), true);
  animator->SetBool("Run", false);
  EXPECT_TRUE(animator->GetBool("Walk"));
  EXPECT_FALSE(animator->GetBool("Run"));

  animator->SetTrigger("Jump");
  // A trigger is read through GetBool and stays on until it is reset.
  EXPECT_TRUE(animator->GetBool("Jump"));
  animator->ResetTrigger("Jump");
  EXPECT_FALSE(animator->GetBool("Jump"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "does not exist"), 0u);
}

TEST_F(AnimatorTest, UnknownParametersWarnAndChangeNothing) {
  animator->SetBool("Walk", true);
  animator->SetBool("Fly", true);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Parameter 'Fly' does not exist."));
  EXPECT_FALSE(animator->GetBool("Fly"));
  // Two warnings, one from SetBool and one from GetBool: reading an unknown parameter warns as
  // well, and returns false.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Parameter 'Fly' does not exist."), 2u);

  animator->SetBool(12345, true);
  // A hash cannot be turned back into a name, so the warning shows the number.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Parameter 'Hash 12345' does not exist."));
  EXPECT_TRUE(animator->GetBool("Walk"));
  EXPECT_FALSE(animator->GetBool("Run"));
}

// Covers both ways of disabling: through the game object with the default setting, and through the
// component with the state kept. The state chosen by Play survives even where the bools are reset.
TEST_F(AnimatorTest, DisablingResetsParametersUnlessKept) {
  animator->SetBool("Run", true);
  animator->Play("Locomotion");
  animator->gameObject()->SetActive(false);
  animator->gameObject()->SetActive(true);
  EXPECT_FALSE(animator->GetBool("Run"));
  EXPECT_EQ(animator->currentStateName(), "Locomotion");

  animator->SetKeepAnimatorStateOnDisable(true);
  animator->SetBool("Run", true);
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  EXPECT_TRUE(animator->GetBool("Run"));
}

TEST_F(AnimatorTest, EnablingItAgainPutsTheSkeletonBackInThePoseItWasMadeWith) {
  GameObject* character = GameObject::Create("Body");
  GameObject* hips = GameObject::Create("Hips");
  hips->transform()->SetParent(character->transform(), false);
  hips->transform()->SetLocalPosition({0, 1, 0});
  GameObject* knee = GameObject::Create("Knee");
  knee->transform()->SetParent(hips->transform(), false);
  knee->transform()->SetLocalRotation(engine::Quaternion::Euler(30, 0, 0));
  // Added only after the bones are in place, since the pose they have now is the one that comes
  // back.
  auto* skeleton = character->AddComponent<Animator>();

  // Fallen while the animator was off.
  skeleton->SetEnabled(false);
  character->transform()->SetPosition({5, 0, 0});
  // This sets a world pose, while the checks after enabling read local values, which is how the
  // pose is restored.
  hips->transform()->SetPositionAndRotation({3, 0.2f, 1}, engine::Quaternion::Euler(0, 0, 90));
  knee->transform()->SetLocalRotation(engine::Quaternion::identity());
  EXPECT_EQ(hips->transform()->position(), engine::Vector3(3, 0.2f, 1)) << "moved while off";

  skeleton->SetEnabled(true);
  // The bone returns relative to its parent, not to its old place in the world: with the character
  // now at (5, 0, 0), the hips end up at (5, 1, 0).
  EXPECT_TRUE(hips->transform()->localPosition().Equals({0, 1, 0}));
  EXPECT_TRUE(hips->transform()->localRotation().Equals(engine::Quaternion::identity()));
  EXPECT_TRUE(knee->transform()->localRotation().Equals(engine::Quaternion::Euler(30, 0, 0)));
  EXPECT_EQ(character->transform()->position(), engine::Vector3(5, 0, 0)) << "its own object is not a bone";
}

}  // namespace
