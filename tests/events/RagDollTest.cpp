// Ragdolls on the manual clock: creation, the animated start, dying and the freeze, shots, resurrection,
// teleports, the round reset, the server's method calls, and the demo world's player falling to the floor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventRegistration.h"
#include "events/RagDoll.h"
#include "events/VantrelSyncAnimator.h"
#include "platform/components/Animator.h"
#include "platform/components/CharacterController.h"
#include "platform/components/Collider.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "platform/physics/PhysicsWorld.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::LogLevel;
using engine::Rigidbody;
using engine::Vector3;
using VantrelSync::RagDoll;

// A character of three bones: Root_M (the hips) with a spine and a leg joined to it.
struct Character {
  GameObject* object;
  RagDoll* ragdoll;
  GameObject* root;
  // The order is fixed as root, spine, leg, and the same order goes into the ragdoll's list, so a
  // bone index of 2 means the leg in both.
  std::vector<GameObject*> bones;
  CapsuleCollider* capsule;
  engine::Animator* animator;
};

// Holds what each ragdoll test needs around a character: reset receiver statics, a live SceneState
// and a predicted state for every possible object id. The helpers build the character, put its
// state into short strings for comparison, and step time in whole frames.
class RagDollTest : public test_support::EngineTest {
 protected:
  RagDollTest() {
    test_support::ResetReceiverStatics();
    registry = std::make_unique<SceneState>(false, 25);
    // One entry per possible id, because a test writes a predicted velocity at the index given by
    // the character's objId.
    SceneStateClient::visibleObjectsState.assign(SceneState::maxMovingObjects, PredictPosRotScale{});
  }
  ~RagDollTest() override {
    // Reset by hand because a member is otherwise destroyed only after this body has run, which
    // would be after the statics are cleared.
    registry.reset();
    test_support::ResetReceiverStatics();
  }

  // A capsule from the joint at `at` to 0.4 along `along`.
  static GameObject* Bone(const char* name, GameObject* parent, const Vector3& at, float along) {
    GameObject* bone = GameObject::Create(name);
    bone->transform()->SetParent(parent->transform(), false);
    bone->transform()->SetLocalPosition(at);
    auto* body = bone->AddComponent<Rigidbody>();
    // Mass 5, drag 2 and interpolation all differ from the values the creation test expects (1, 0
    // and None), so that test can tell that creation has overwritten them.
    body->SetMass(5);
    body->SetDrag(2);
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    auto* capsule = bone->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.1f);
    capsule->SetHeight(0.4f);
    // The centre moves by half the height: an `along` of 1 reaches from the joint up to 0.4, -1
    // from the joint down to -0.4, and 0 leaves the capsule centred on the joint.
    capsule->SetCenter({0, along * 0.2f, 0});
    return bone;
  }

  // Built inactive, so that creation sees the content's fields; started by the first frames.
  Character MakeCharacter(const char* name = "Character", const Vector3& at = {0, 0, 0}) {
    Character c{};
    c.object = GameObject::Create(name);
    c.object->SetActive(false);
    c.object->transform()->SetPosition(at);
    c.animator = c.object->AddComponent<engine::Animator>();
    c.animator->SetParameterList("Walk");
    c.object->AddComponent<VantrelSync::VantrelSyncAnimator>();
    c.ragdoll = c.object->AddComponent<RagDoll>();
    c.capsule = c.object->AddComponent<CapsuleCollider>();
    GameObject* skeleton = GameObject::Create("Skeleton");
    skeleton->transform()->SetParent(c.object->transform(), false);
    // Lifts the hips to a height of 1 while Root_M's own local position stays zero, so a zero
    // local position is the rest pose that resurrection has to bring back.
    skeleton->transform()->SetLocalPosition({0, 1, 0});
    c.root = Bone("Root_M", skeleton, {0, 0, 0}, 0);
    GameObject* spine = Bone("Spine", c.root, {0, 0.1f, 0}, 1);
    GameObject* leg = Bone("Leg", c.root, {0, -0.05f, 0}, -1);
    for (GameObject* joined : {spine, leg})
      joined->AddComponent<engine::HingeJoint>()->SetConnectedBody(c.root->GetComponent<Rigidbody>());
    c.bones = {c.root, spine, leg};
    // Must be filled before the object is activated below, because creation works on this list.
    c.ragdoll->bonesWithRB.assign(c.bones.begin(), c.bones.end());
    c.object->SetActive(true);
    return c;
  }

  // isFrozen counts only while isEnabled is set, so "animated" says nothing about the value of
  // isFrozen.
  static std::string State(const RagDoll& r) { return !r.isEnabled ? "animated" : (r.isFrozen ? "frozen" : "falling"); }

  static Rigidbody* Body(GameObject* bone) { return bone->GetComponent<Rigidbody>(); }

  // Kinematic, gravity, and collider enabled, per bone.
  static std::vector<std::string> Bodies(const Character& c) {
    // A falling bone reads "dynamic+g+c" and an animated one just "kinematic", so a failed
    // comparison shows which property of which bone is off.
    std::vector<std::string> out;
    for (GameObject* bone : c.bones) {
      const Rigidbody* body = Body(bone);
      out.push_back(std::string(body->isKinematic() ? "kinematic" : "dynamic") + (body->useGravity() ? "+g" : "") +
                    (bone->GetComponent<Collider>()->enabled() ? "+c" : ""));
    }
    return out;
  }

  // Adding 0.5 before the cast rounds to the nearest frame: a quotient of 49.9999 gives 50 frames,
  // where plain truncation would lose one.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  std::unique_ptr<SceneState> registry;
};

// While animated, the bones have neither gravity nor an enabled collider; the character's own
// capsule is the one that is on.
const std::vector<std::string> kAnimated{"kinematic", "kinematic", "kinematic"};
const std::vector<std::string> kFalling{"dynamic+g+c", "dynamic+g+c", "dynamic+g+c"};

TEST_F(RagDollTest, CreationFindsTheRootSetsTheBonesUpTagsEverythingAndTheStartAnimates) {
  Character c = MakeCharacter();
  EXPECT_EQ(c.ragdoll->root.get(), c.root);
  for (GameObject* bone : c.bones) {
    SCOPED_TRACE(bone->name());
    EXPECT_EQ(Body(bone)->mass(), 1);
    EXPECT_EQ(Body(bone)->drag(), 0);
    EXPECT_EQ(Body(bone)->interpolation(), engine::RigidbodyInterpolation::None);
  }
  c.object->VisitHierarchy(true, [](GameObject* object) {
    EXPECT_EQ(object->tag(), "Player") << object->name();
    return true;
  });
  ASSERT_EQ(RagDoll::ragDolls.size(), 1u);
  EXPECT_EQ(State(*c.ragdoll), "falling") << "enabled until it starts";

  // The first frame runs the start, which turns the enabled ragdoll into an animated one; the
  // other tests run this frame before they act for the same reason.
  Frame();
  EXPECT_EQ(State(*c.ragdoll), "animated");
  EXPECT_EQ(Bodies(c), kAnimated);
  EXPECT_TRUE(c.capsule->enabled());
  EXPECT_TRUE(c.animator->enabled());

  engine::Object::Destroy(c.object);
  // Destroy takes effect with the frame, so the static list is checked only after it.
  Frame();
  EXPECT_TRUE(RagDoll::ragDolls.empty());
}

TEST_F(RagDollTest, DyingFreesTheBonesAndAfterActiveTimeTheBodyFreezesWithItsCollidersOff) {
  Character c = MakeCharacter();
  Frame();
  c.ragdoll->Die();
  EXPECT_EQ(State(*c.ragdoll), "falling");
  EXPECT_EQ(Bodies(c), kFalling);
  EXPECT_FALSE(c.capsule->enabled());
  EXPECT_FALSE(c.animator->enabled());

  // Stops 0.1 s short of the limit, and the next step ends 0.1 s past it, so a freeze that comes
  // clearly too early or too late fails one of the two checks.
  Seconds(RagDoll::ActiveTime - 0.1);
  EXPECT_EQ(State(*c.ragdoll), "falling");
  Seconds(0.2);
  EXPECT_EQ(State(*c.ragdoll), "frozen");
  EXPECT_FALSE(c.root->activeSelf());
  // The argument includes inactive objects. The root has just been found inactive, so without it
  // the bones' colliders would be skipped and only the character's own capsule checked.
  for (const Collider* collider : c.object->GetComponentsInChildren<Collider>(true)) EXPECT_FALSE(collider->enabled());
}

TEST_F(RagDollTest, DyingTwiceChangesNoBodyButRestartsTheCountdownAndClearsTheShotBone) {
  Character c = MakeCharacter();
  Frame();
  c.ragdoll->Die();
  Seconds(3);
  const std::vector<Vector3> falling{Body(c.bones[0])->velocity(), Body(c.bones[1])->velocity(),
                                     Body(c.bones[2])->velocity()};
  // Guards the comparison below: with velocities near zero, a second Die that reset them would go
  // unnoticed.
  ASSERT_GT(falling[0].magnitude(), 1) << "not falling";

  // A shot at a body that is already falling. The second Die has to drop it, so the spine's
  // velocity must not take up the 50.
  c.ragdoll->ShootPlayer(1, {0, 50, 0});
  c.ragdoll->Die();
  EXPECT_EQ(c.ragdoll->shotBone.get(), nullptr);
  // Neither reset nor kicked.
  for (size_t i = 0; i < c.bones.size(); ++i) EXPECT_TRUE(Body(c.bones[i])->velocity().Equals(falling[i])) << i;
  EXPECT_FLOAT_EQ(c.ragdoll->timeTillFreeze, RagDoll::ActiveTime);

  // The countdown runs out less than 5.1 s after a Die, so a body still counting from the first
  // Die would be frozen at this point. Falling on proves the restart.
  Seconds(3);  // 6 s after the first Die, 3 after the second
  EXPECT_EQ(State(*c.ragdoll), "falling");
  Seconds(2.1);
  EXPECT_EQ(State(*c.ragdoll), "frozen");
}

TEST_F(RagDollTest, AShotKicksItsBoneOnceWithTheImpulse) {
  Character c = MakeCharacter();
  Frame();
  // The shot comes before the death: ShootPlayer only remembers the bone and the force, and Die
  // applies them.
  c.ragdoll->ShootPlayer(2, {0, 5, 10});
  c.ragdoll->Die();
  // The velocity equals the impulse because creation set the mass to 1. With the 5 given in Bone
  // it would be (0, 1, 2).
  EXPECT_EQ(Body(c.bones[2])->velocity(), Vector3(0, 5, 10));
  EXPECT_EQ(Body(c.bones[0])->velocity(), Vector3(0, 0, 0));
  EXPECT_EQ(Body(c.bones[1])->velocity(), Vector3(0, 0, 0));

  c.ragdoll->Resurrect();
  // Nobody shoots before this second death, so every bone starting at rest shows that the first
  // shot was used up and that its velocity did not survive the resurrection.
  c.ragdoll->Die();
  for (GameObject* bone : c.bones) EXPECT_EQ(Body(bone)->velocity(), Vector3(0, 0, 0)) << bone->name();
}

TEST_F(RagDollTest, ABoneOutOfTheListIsReportedAndTheBodyFallsOnAsItMoved) {
  struct Case {
    const char* name;
    int32_t bone;
    bool ownBody;
    Vector3 expected;
  };
  // The indices miss the three-bone list on either side, 99 above and -1 below. Both cases get a
  // predicted velocity of (1, 0, 2), so the second also shows that the character's own body takes
  // precedence over it.
  const Case cases[] = {
      {"on the client: the predicted velocity", 99, false, {1, 0, 2}},
      {"with its own body: that body's velocity", -1, true, {0, 0, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Character c = MakeCharacter(k.name);
    Rigidbody* own = nullptr;
    if (k.ownBody) {
      own = c.object->AddComponent<Rigidbody>();
      // Keeps the character from dropping during the frame that starts it.
      own->SetUseGravity(false);
    }
    Frame();
    const int16_t id = c.object->GetComponent<VantrelSync::VantrelSyncAnimator>()->objId;
    // The id becomes an array index below, where a negative value cast to size_t would land far
    // outside the array.
    ASSERT_GE(id, 0);
    SceneStateClient::visibleObjectsState[static_cast<size_t>(id)].vel = {1, 0, 2};
    if (own) own->SetVelocity({0, 0, 4});

    c.ragdoll->ShootPlayer(k.bone, {0, 5, 10});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ShootPlayer: bone " + std::to_string(k.bone) + " not found!"));
    // The force is stored even though the bone was not found, but the velocities below show that
    // Die gives it to no bone.
    EXPECT_EQ(c.ragdoll->shootForce, Vector3(0, 5, 10));
    c.ragdoll->Die();
    for (GameObject* bone : c.bones) EXPECT_EQ(Body(bone)->velocity(), k.expected) << bone->name();
    if (own) {
      // Die hands the motion over to the bones and makes the character's own body kinematic.
      EXPECT_TRUE(own->isKinematic());
    }
    engine::Object::DestroyImmediate(c.object);
  }
}

TEST_F(RagDollTest, ResurrectingAFrozenBodyReactivatesTheRootAtItsOriginAndRestoresTheAnimator) {
  Character c = MakeCharacter();
  Frame();
  c.ragdoll->Die();
  Seconds(RagDoll::ActiveTime + 0.1);
  ASSERT_EQ(State(*c.ragdoll), "frozen");
  // Without a fall the local position would be zero anyway, and the check for it after the
  // resurrection would prove nothing.
  ASSERT_FALSE(c.root->transform()->localPosition().Equals(Vector3::zero())) << "did not fall";

  c.ragdoll->Resurrect();
  EXPECT_EQ(State(*c.ragdoll), "animated");
  EXPECT_TRUE(c.root->activeSelf());
  EXPECT_TRUE(c.root->transform()->localPosition().Equals(Vector3::zero()));
  EXPECT_TRUE(c.animator->enabled());
  EXPECT_TRUE(c.object->GetComponent<VantrelSync::VantrelSyncAnimator>()->isAnimatorEnabled);
  EXPECT_EQ(Bodies(c), kAnimated);
  EXPECT_TRUE(c.capsule->enabled());
  // The animator holds the bones in their pose again, and their bodies follow.
  Seconds(0.5);
  // Skeleton at 1, Root_M at its local zero and the spine 0.1 above it make 1.1. Bodies still left
  // to gravity would have sunk below that within the half second.
  EXPECT_EQ(c.bones[1]->transform()->position(), Vector3(0, 1.1f, 0));
}

TEST_F(RagDollTest, TeleportMovesTheObjectAndKeepsItsActiveState) {
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active);
    Character c = MakeCharacter(active ? "Active" : "Inactive");
    Frame();
    c.object->SetActive(active);
    c.ragdoll->Teleport({4, 0, -3});
    EXPECT_EQ(c.object->activeSelf(), active);
    EXPECT_EQ(c.object->transform()->position(), Vector3(4, 0, -3));
  }
}

TEST_F(RagDollTest, ARoundResetPutsEveryRagdollBackToAnimated) {
  VantrelSync::RegisterEventClasses();
  Character falling = MakeCharacter("Falling");
  Character frozen = MakeCharacter("Frozen", {5, 0, 0});
  Frame();
  frozen.ragdoll->Die();
  Seconds(RagDoll::ActiveTime + 0.1);
  // Dies only after the other body has frozen, so that the reset meets one ragdoll in each of the
  // two states.
  falling.ragdoll->Die();
  ASSERT_EQ(State(*frozen.ragdoll), "frozen");
  ASSERT_EQ(State(*falling.ragdoll), "falling");

  // The test calls no ragdoll method from here on; resetting the frame count alone has to reach
  // both ragdolls.
  SceneState::ResetFrameCount();
  for (const Character* c : {&falling, &frozen}) {
    SCOPED_TRACE(c->object->name());
    EXPECT_EQ(State(*c->ragdoll), "animated");
    EXPECT_TRUE(c->root->activeSelf());
    EXPECT_EQ(Bodies(*c), kAnimated);
  }
}

TEST_F(RagDollTest, TheServersMethodCallsReachTheRagdoll) {
  Character c = MakeCharacter();
  Frame();
  const int16_t id = c.object->GetComponent<VantrelSync::VantrelSyncAnimator>()->objId;

  VantrelSync::EventComponentInvokeMethodWithArgs shoot;
  shoot.obj_id = id;
  ASSERT_TRUE(shoot.BindComponent(c.object, "RagDoll"));
  shoot.method_hash = NameHash("ShootPlayer");
  // A comma separates the arguments and semicolons the parts of a vector, so this is
  // ShootPlayer(2, (0, 5, 10)).
  shoot.args = "2,0;5;10";
  VantrelSync::EventComponentInvokeMethod die;
  die.obj_id = id;
  ASSERT_TRUE(die.BindComponent(c.object, "RagDoll"));
  die.method_hash = NameHash("Die");
  // The shot has to run before the death, since Die is what applies it.
  EXPECT_TRUE(shoot.Execute());
  EXPECT_TRUE(die.Execute());
  EXPECT_EQ(State(*c.ragdoll), "falling");
  EXPECT_EQ(Body(c.bones[2])->velocity(), Vector3(0, 5, 10));

  VantrelSync::EventComponentInvokeMethodWithArgs teleport;
  teleport.obj_id = id;
  ASSERT_TRUE(teleport.BindComponent(c.object, "RagDoll"));
  teleport.method_hash = NameHash("Teleport");
  teleport.args = "7;0;1";
  VantrelSync::EventComponentInvokeMethod resurrect;
  resurrect.obj_id = id;
  ASSERT_TRUE(resurrect.BindComponent(c.object, "RagDoll"));
  resurrect.method_hash = NameHash("Resurrect");
  EXPECT_TRUE(teleport.Execute());
  EXPECT_TRUE(resurrect.Execute());
  EXPECT_EQ(State(*c.ragdoll), "animated");
  EXPECT_EQ(c.object->transform()->position(), Vector3(7, 0, 1));
}

// The demo world's player, as content describes it and as the client makes it (without the character's
// own controller and body), on a floor.
class PlayerRagDollTest : public RagDollTest {
 protected:
  PlayerRagDollTest() {
    // Types are registered and the root is set here because the test loads the player from a
    // template that already carries its components, RagDoll among them.
    engine::RegisterComponentTypes();
    RegisterGameTypes();
    engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
  }
  ~PlayerRagDollTest() override { engine::Resources::ResetStatics(); }
};

TEST_F(PlayerRagDollTest, FallsUnderGravityComesToRestOnTheFloorWithinActiveTimeAndFreezes) {
  GameObject* floor = GameObject::Create("Floor");
  // The box is 1 high, so a centre at -0.5 puts its top at exactly 0, the height the bones are
  // measured against.
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
  GameObject* player = engine::Instantiate(engine::Resources::LoadTemplate("Player"));
  ASSERT_NE(player, nullptr);
  engine::Object::DestroyImmediate(player->GetComponent<engine::CharacterController>());
  engine::Object::DestroyImmediate(player->GetComponent<Rigidbody>());
  auto* ragdoll = player->GetComponent<RagDoll>();
  ASSERT_EQ(ragdoll->bonesWithRB.size(), 11u);
  Frame();
  ASSERT_EQ(State(*ragdoll), "animated");
  const float standing = ragdoll->root->transform()->position().y;

  ragdoll->ShootPlayer(2, {0, 0, 3});  // the head, backwards
  ragdoll->Die();
  // Checked on every frame, because a bone that slips through the floor for a moment could be back
  // above it at the end. The limit of -0.05 allows for slight sinking into the surface at 0.
  for (double t = 0; t < RagDoll::ActiveTime - 0.1; t += kFrame) {
    Frame();
    for (const auto& bone : ragdoll->bonesWithRB)
      ASSERT_GT(bone->transform()->position().y, -0.05f) << bone->name() << " through the floor at " << t << " s";
  }
  EXPECT_LT(ragdoll->root->transform()->position().y, standing - 0.5f) << "did not fall";
  // The bones have to be at rest before the freeze, or the body would stop visibly in
  // mid-movement; this is read while the ragdoll is still falling.
  for (const auto& bone : ragdoll->bonesWithRB)
    EXPECT_LT(bone->GetComponent<Rigidbody>()->velocity().magnitude(), 0.1f) << bone->name() << " still moving";
  ASSERT_EQ(State(*ragdoll), "falling");

  Seconds(0.2);
  EXPECT_EQ(State(*ragdoll), "frozen");
  EXPECT_FALSE(ragdoll->root->activeSelf());
  for (const Collider* collider : player->GetComponentsInChildren<Collider>(true))
    EXPECT_FALSE(collider->enabled()) << collider->name();
  // The floor has a collider but no Rigidbody, so zero means that freezing took every bone's body
  // out of the simulation.
  EXPECT_EQ(engine::Engine::current().physics().bodyCount(), 0u);
}

}  // namespace
