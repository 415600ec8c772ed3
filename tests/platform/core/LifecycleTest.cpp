// The order of the lifecycle hooks through creation, frames, activation, enabling, pause and destruction.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using engine::GameObject;
using engine::LogLevel;
using test_support::HookRecorder;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Checks which lifecycle hooks run, and in what order, by comparing text lines such as "A.Awake"
// that HookRecorder adds to one shared journal. A test changes objects or steps a frame, then
// calls Take(), which returns the lines since the last call and empties the journal. Because the
// whole list is compared, an extra hook fails a test just as a missing one does. The two
// behaviours defined here write nothing to the journal: one throws from Update, the other looks at
// its first child during Awake.
class Thrower : public engine::MonoBehaviour {
  VANTREL_TYPE(Thrower, engine::MonoBehaviour)
 protected:
  void Update() override { throw std::runtime_error("boom"); }
};

// At Awake, notes whether its object's first child counts as active, and may hide that child.
class ChildWatcher : public engine::MonoBehaviour {
  VANTREL_TYPE(ChildWatcher, engine::MonoBehaviour)
 public:
  // Has to be set before the object is activated, since Awake reads it once.
  bool hideChild = false;
  bool childActiveAtAwake = false;

 protected:
  // Needs at least one child, as it uses the first without checking.
  void Awake() override {
    GameObject* child = transform()->GetChild(0)->gameObject();
    // Read before the child may be hidden, so it records the state the engine prepared and not
    // this hook's own change.
    childActiveAtAwake = child->activeInHierarchy();
    if (hideChild) child->SetActive(false);
  }
};

class LifecycleTest : public test_support::EngineTest {
 protected:
  // The journal is static and outlives a test, so lines left by an earlier one are dropped first.
  LifecycleTest() { journal().clear(); }
  static std::vector<std::string>& journal() { return HookRecorder::journal(); }
  // The journal since the last call.
  static std::vector<std::string> Take() {
    // Plain auto makes a copy here. A reference would be emptied by the clear() below.
    auto taken = journal();
    journal().clear();
    return taken;
  }
};

}  // namespace

// The empty bodies declare no fields; the test sets hideChild directly in code.
VANTREL_REFLECT(Thrower) {}
VANTREL_REFLECT(ChildWatcher) {}

TEST_F(LifecycleTest, HooksRunInTheEngineOrderFromCreationToDestruction) {
  GameObject* a = GameObject::Create("A");
  a->AddComponent<HookRecorder>();
  GameObject* b = GameObject::Create("B");
  b->AddComponent<HookRecorder>();
  // Awake and OnEnable run inside AddComponent, so A has finished both before B is even created.
  EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));

  Frame();
  // The frame goes through the objects once per hook: Start for both, then Update for both, then
  // LateUpdate for both.
  EXPECT_THAT(Take(), ElementsAre("A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));

  // OnDisable runs within the call, without waiting for a frame.
  a->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("A.OnDisable"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("B.Update", "B.LateUpdate"));
  a->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("A.OnEnable"));  // Awake and Start run once only
  Frame();
  EXPECT_THAT(Take(), ElementsAre("B.Update", "A.Update", "B.LateUpdate", "A.LateUpdate"));  // back at the end

  engine::Object::Destroy(a);
  EXPECT_THAT(Take(), IsEmpty());  // deferred to the end of the frame
  Frame();
  // A still takes part in the frame after Destroy(). Its OnDisable and OnDestroy come after the
  // last LateUpdate, in that order.
  EXPECT_THAT(Take(),
              ElementsAre("B.Update", "A.Update", "B.LateUpdate", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
}

TEST_F(LifecycleTest, InactiveParentHoldsBackAwakeUntilActivated) {
  GameObject* parent = GameObject::Create("P");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("C");
  // Parenting comes before AddComponent. On a child that was still active, the recorder would
  // awake at once and the test would prove nothing.
  child->transform()->SetParent(parent->transform());
  child->AddComponent<HookRecorder>();
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
  // The child's own flag stays on; the parent's state is what makes it inactive in the hierarchy.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("C.Awake", "C.OnEnable"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("C.Start", "C.Update", "C.LateUpdate"));

  // Moving under an inactive parent disables; moving back out enables.
  GameObject* hidden = GameObject::Create("H");
  hidden->SetActive(false);
  child->transform()->SetParent(hidden->transform());
  EXPECT_THAT(Take(), ElementsAre("C.OnDisable"));
  child->transform()->SetParent(nullptr);
  // No second Awake: the component has been through it already, so coming back gives OnEnable
  // alone.
  EXPECT_THAT(Take(), ElementsAre("C.OnEnable"));
}

// Activation marks the whole subtree active before the first hook, so a parent's Awake sees its active
// children as active; a child the parent hides there gets no hooks.
TEST_F(LifecycleTest, ActivatedSubtreeIsActiveWhenTheParentAwakes) {
  // Both passes create their own P and C. Objects of the first pass stay around, but no frame runs
  // in between, so they add nothing to the journal.
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "the parent hides the child" : "the child stays");
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<HookRecorder>();
    // The parent is inactive here, which holds back the watcher's Awake and leaves time to set
    // hideChild on the next line.
    auto* watcher = parent->AddComponent<ChildWatcher>();
    watcher->hideChild = hide;
    Take();

    parent->SetActive(true);
    // True in both passes, even when the watcher goes on to hide the child in that same Awake.
    EXPECT_TRUE(watcher->childActiveAtAwake);
    EXPECT_EQ(child->activeInHierarchy(), !hide);
    if (hide) {
      // The child was hidden before its turn came, so the recorder gets neither Awake nor
      // OnEnable.
      EXPECT_THAT(Take(), IsEmpty());
    } else {
      EXPECT_THAT(Take(), ElementsAre("C.Awake", "C.OnEnable"));
    }
  }
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButWaitsForEnableToStart) {
  GameObject* go = GameObject::Create("D");
  // Deactivating first lets SetEnabled(false) take effect before Awake. On an active object, Awake
  // and OnEnable would already have run inside AddComponent.
  go->SetActive(false);
  auto* recorder = go->AddComponent<HookRecorder>();
  recorder->SetEnabled(false);
  go->SetActive(true);
  // Awake depends on the object being active, OnEnable on the component being enabled as well.
  EXPECT_THAT(Take(), ElementsAre("D.Awake"));
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_FALSE(recorder->isActiveAndEnabled());

  recorder->SetEnabled(true);
  EXPECT_THAT(Take(), ElementsAre("D.OnEnable"));
  Frame();
  // Start was put off, not skipped: it runs in the first frame after enabling, ahead of Update.
  EXPECT_THAT(Take(), ElementsAre("D.Start", "D.Update", "D.LateUpdate"));
  recorder->SetEnabled(false);
  recorder->SetEnabled(false);  // no second notification
  EXPECT_THAT(Take(), ElementsAre("D.OnDisable"));
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveBehavioursOnly) {
  GameObject::Create("On")->AddComponent<HookRecorder>();
  GameObject* off = GameObject::Create("Off");
  off->AddComponent<HookRecorder>();
  off->SetActive(false);
  // Drops the hooks from creation and Off's OnDisable, leaving just the pause lines to compare.
  Take();
  engine().SetApplicationPause(true);
  engine().SetApplicationPause(false);
  EXPECT_THAT(Take(), ElementsAre("On.Pause", "On.Resume"));
}

TEST_F(LifecycleTest, FailingHookIsLoggedAndTheFrameGoesOn) {
  // The thrower is created before the recorder, so its Update fails first and R's lines show that
  // the frame carried on afterwards.
  GameObject::Create("T")->AddComponent<Thrower>();
  GameObject::Create("R")->AddComponent<HookRecorder>();
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("R.Start", "R.Update", "R.LateUpdate"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in Thrower.Update: boom"));
}

TEST_F(LifecycleTest, BehaviourCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
  class Spawner : public engine::MonoBehaviour {
   protected:
    void Update() override {
      // The flag limits this to a single object, so the journal holds the lines of one S.
      if (!spawned) GameObject::Create("S")->AddComponent<HookRecorder>();
      spawned = true;
    }
    bool spawned = false;
  };
  GameObject::Create("Root")->AddComponent(std::make_unique<Spawner>());
  Frame();
  // S awakes inside the running Update, but gets no Update or LateUpdate in that frame because its
  // Start has not run yet.
  EXPECT_THAT(Take(), ElementsAre("S.Awake", "S.OnEnable"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("S.Start", "S.Update", "S.LateUpdate"));
}
