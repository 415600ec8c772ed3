/*
 * Exercises the component that turns animation ids into Animator bools. Parameters are declared on
 * an Animator first, the sync component is added after it and takes their order as its ids, and
 * ClientSetAnimation then leaves one bool on. SceneState::isServer, the captured log and
 * ClientCore::consoleText are shared state, so the fixture resets the statics before and after
 * each test. Client and server behaviour are compared by flipping isServer before a component is
 * made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "connection/ClientCore.h"
#include "events/VantrelSyncAnimator.h"
#include "platform/components/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"

using namespace VantrelSync;

namespace {

using engine::Animator;
using engine::GameObject;
using engine::LogLevel;
using VantrelSync::VantrelSyncAnimator;

class VantrelSyncAnimatorTest : public test_support::EngineTest {
 protected:
  VantrelSyncAnimatorTest() {
    SceneState::ResetStatics();
    SpawnRoot::ResetStatics();
    VantrelSyncAnimator::ResetStatics();
    ClientCore::ResetStatics();
    // Built only after the resets, so they cannot wipe what the new registry sets up.
    registry = std::make_unique<SceneState>(false, 30);
  }
  ~VantrelSyncAnimatorTest() override {
    // The registry goes first, so that nothing its destructor leaves in the statics survives the
    // resets below.
    registry.reset();
    SceneState::ResetStatics();
    SpawnRoot::ResetStatics();
    VantrelSyncAnimator::ResetStatics();
    ClientCore::ResetStatics();
  }

  // An object whose animator declares `parameters` (comma-separated), then the sync component.
  static VantrelSyncAnimator* MakeAnimated(const std::string& name, const std::string& parameters) {
    GameObject* go = GameObject::Create(name);
    // The list has to be set before the sync component is added, because the component reads the
    // parameter names while it is being created.
    go->AddComponent<Animator>()->SetParameterList(parameters);
    return go->AddComponent<VantrelSyncAnimator>();
  }

  // Which of Walk, Run, Jump are true.
  static std::vector<bool> Flags(const Animator& animator) {
    return {animator.GetBool("Walk"), animator.GetBool("Run"), animator.GetBool("Jump")};
  }

  std::unique_ptr<SceneState> registry;
};

TEST_F(VantrelSyncAnimatorTest, IdsAndNamesFollowTheAnimatorsParameterOrder) {
  VantrelSyncAnimator* sync = MakeAnimated("Dancer", "Walk,Run,Jump");
  EXPECT_EQ(sync->animatorParameters, (std::vector<std::string>{"Walk", "Run", "Jump"}));

  // An id is the zero-based position in the list. A name that is not in it, such as Swim, gives
  // 255 instead of an error.
  const std::pair<const char*, uint8_t> ids[] = {{"Walk", 0}, {"Run", 1}, {"Jump", 2}, {"Swim", 255}};
  for (const auto& [name, id] : ids) EXPECT_EQ(sync->GetAnimId(name), id) << name;

  // 255 has a name of its own, "idle", while other ids past the end give a text holding the
  // number. With three parameters, 3 is the first such id.
  const std::pair<uint8_t, const char*> names[] = {
      {0, "Walk"}, {2, "Jump"}, {255, "idle"}, {3, "anim_id 3 NOT FOUND!"}, {254, "anim_id 254 NOT FOUND!"}};
  for (const auto& [id, name] : names) EXPECT_EQ(sync->GetAnimName(id), name) << int{id};
}

TEST_F(VantrelSyncAnimatorTest, CreationTakesTheAnimatorAndConfiguresIt) {
  GameObject* go = GameObject::Create("Dancer");
  auto* animator = go->AddComponent<Animator>();
  // Root motion and culling are set to values the component must overwrite, so the checks below
  // cannot pass on defaults.
  animator->SetParameterList("Walk,Run");
  animator->SetApplyRootMotion(true);
  animator->SetCullingMode(engine::AnimatorCullingMode::CullCompletely);
  auto* sync = go->AddComponent<VantrelSyncAnimator>();

  EXPECT_EQ(sync->animator.get(), animator);
  EXPECT_FALSE(animator->applyRootMotion());
  EXPECT_EQ(animator->cullingMode(), engine::AnimatorCullingMode::AlwaysAnimate);
  EXPECT_EQ(sync->objId, 0);

  // Running creation again (a created object's set-up) adds no name twice.
  sync->objId = -1;
  sync->Awake();
  EXPECT_EQ(sync->animatorParameters.size(), 2u);
}

TEST_F(VantrelSyncAnimatorTest, AnimatorSetInContentIsKeptAndItsNamesTaken) {
  GameObject* go = GameObject::Create("Rig");
  GameObject* body = GameObject::Create("Body");
  body->transform()->SetParent(go->transform(), false);
  auto* bodyAnimator = body->AddComponent<Animator>();
  bodyAnimator->SetParameterList("Wave,Sit");
  bodyAnimator->SetApplyRootMotion(true);
  // While the object is inactive the animator can be assigned before set-up runs; SetActive(true)
  // then finds it already filled in.
  go->SetActive(false);
  auto* sync = go->AddComponent<VantrelSyncAnimator>();
  sync->animator = bodyAnimator;
  go->SetActive(true);

  EXPECT_EQ(sync->animator.get(), bodyAnimator);
  // Unlike an animator the component finds on its own object, one assigned beforehand keeps its
  // root motion setting.
  EXPECT_TRUE(bodyAnimator->applyRootMotion());
  EXPECT_EQ(sync->GetAnimId("Sit"), 1);
}

TEST_F(VantrelSyncAnimatorTest, CloneKnowsItsOwnAnimatorsIds) {
  VantrelSyncAnimator* original = MakeAnimated("Dancer", "Walk,Run,Jump");
  GameObject* clone = engine::Instantiate(original->gameObject());
  auto* sync = clone->GetComponent<VantrelSyncAnimator>();
  auto* animator = clone->GetComponent<Animator>();
  // The clone's reference must point at the clone's Animator; if it still pointed at the
  // original's, the call below would animate the wrong object.
  ASSERT_EQ(sync->animator.get(), animator);
  EXPECT_EQ(sync->GetAnimId("Jump"), 2);

  sync->ClientSetAnimation(uint8_t{1});
  EXPECT_EQ(Flags(*animator), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Flags(*original->animator), (std::vector<bool>{false, false, false}));
}

TEST_F(VantrelSyncAnimatorTest, ClientSetAnimationTurnsOnOneParameter) {
  VantrelSyncAnimator* sync = MakeAnimated("Dancer", "Walk,Run,Jump");
  Animator& animator = *sync->animator;
  // Set directly on the animator, so ClientSetAnimation has to clear bools that it did not turn on
  // itself.
  animator.SetBool("Walk", true);
  animator.SetBool("Jump", true);

  sync->ClientSetAnimation(uint8_t{1});
  EXPECT_EQ(Flags(animator), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(sync->currentAnimation, "Run");

  sync->ClientSetAnimation(uint8_t{2});
  EXPECT_EQ(Flags(animator), (std::vector<bool>{false, false, true}));

  // NoAnimation clears every bool and empties currentAnimation, which is different from an unknown
  // id, which leaves both as they were.
  sync->ClientSetAnimation(VantrelSyncAnimator::NoAnimation);
  EXPECT_EQ(Flags(animator), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(sync->currentAnimation, std::nullopt);
}

TEST_F(VantrelSyncAnimatorTest, UnknownIdIsReportedOncePerComponentAndChangesNothing) {
  VantrelSyncAnimator* sync = MakeAnimated("Dancer", "Walk,Run,Jump");
  VantrelSyncAnimator* other = MakeAnimated("Singer", "Walk,Run,Jump");
  sync->ClientSetAnimation(uint8_t{1});

  // Only the first unknown id is reported: the repeated 7 and the new 9 both stay silent, so the
  // limit is per component and not per id.
  sync->ClientSetAnimation(uint8_t{7});
  sync->ClientSetAnimation(uint8_t{7});
  sync->ClientSetAnimation(uint8_t{9});
  EXPECT_EQ(log.Count("ERROR - ClientSetAnimation not found: 7"), 1u);
  EXPECT_FALSE(log.Contains("ClientSetAnimation not found: 9"));
  EXPECT_NE(ClientCore::consoleText.find("ERROR - ClientSetAnimation not found: 7"), std::string::npos);
  EXPECT_EQ(Flags(*sync->animator), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(sync->currentAnimation, "Run");

  // A second component still has its own report to give, even though the first has used up its
  // one.
  other->ClientSetAnimation(uint8_t{3});
  EXPECT_EQ(log.Count("ERROR - ClientSetAnimation not found: 3"), 1u);
}

// The animator loses its bools when disabled, but currentAnimation survives on the component. On
// the client, enabling turns Run back on from it; on the server the bools stay false although
// currentAnimation still says Run.
TEST_F(VantrelSyncAnimatorTest, ReenablingReappliesTheCurrentAnimationOnTheClientOnly) {
  for (bool server : {false, true}) {
    SCOPED_TRACE(server ? "server" : "client");
    // Set before the component is made, so creation, playing and re-enabling all run in the same
    // role.
    SceneState::isServer = server;
    VantrelSyncAnimator* sync = MakeAnimated("Dancer", "Walk,Run,Jump");
    sync->ClientSetAnimation(uint8_t{1});
    GameObject* go = sync->gameObject();

    go->SetActive(false);
    EXPECT_FALSE(sync->animator->GetBool("Run"));  // the engine's animator drops its state when disabled
    go->SetActive(true);
    EXPECT_EQ(Flags(*sync->animator), (std::vector<bool>{false, !server, false}));
    EXPECT_EQ(sync->currentAnimation, "Run");
  }
}

TEST_F(VantrelSyncAnimatorTest, SetAnimatorEnabledStopsAndClearsOnTheClient) {
  struct Case {
    bool server;
    bool animatorEnabledAfterDisable;
    bool runAfterDisable;
  };
  // On the client, disabling switches the Animator off and clears Run. On the server the Animator
  // keeps running with Run on, and only the isAnimatorEnabled flag changes.
  const Case cases[] = {{false, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server ? "server" : "client");
    SceneState::isServer = c.server;
    VantrelSyncAnimator* sync = MakeAnimated("Ragdoll", "Walk,Run,Jump");
    sync->ClientSetAnimation(uint8_t{1});

    sync->SetAnimatorEnabled(false);
    EXPECT_FALSE(sync->isAnimatorEnabled);
    EXPECT_EQ(sync->animator->enabled(), c.animatorEnabledAfterDisable);
    EXPECT_EQ(sync->animator->GetBool("Run"), c.runAfterDisable);

    sync->SetAnimatorEnabled(true);
    EXPECT_TRUE(sync->isAnimatorEnabled);
    EXPECT_TRUE(sync->animator->enabled());
  }

  // Without an animator nothing changes.
  auto* bare = GameObject::Create("Bare")->AddComponent<VantrelSyncAnimator>();
  bare->SetAnimatorEnabled(false);
  EXPECT_TRUE(bare->isAnimatorEnabled);
  // With no animator there are no parameters, so even id 0 is unknown and is reported.
  bare->ClientSetAnimation(uint8_t{0});
  EXPECT_EQ(log.Count("ClientSetAnimation not found: 0"), 1u);
}

// Three parameters are too few to be logged and four are enough. Small comes first to show that a
// short list does not use up the single log; Villain stays silent because Hero has already taken
// it, so the limit is shared by all components.
TEST_F(VantrelSyncAnimatorTest, FirstLargeParameterListIsLoggedOnce) {
  MakeAnimated("Small", "Walk,Run,Jump");
  EXPECT_FALSE(log.Contains(" animations:"));

  MakeAnimated("Hero", "Walk,Run,Jump,Wave");
  MakeAnimated("Villain", "A,B,C,D,E");
  EXPECT_EQ(log.Count(LogLevel::Info, " animations:"), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Hero animations:\n0:Walk\n1:Run\n2:Jump\n3:Wave"));
}

}  // namespace
