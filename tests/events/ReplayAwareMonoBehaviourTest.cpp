/*
 * Checks that the static DisableAll and EnableAll switch the living instances off and on in the
 * order they were created. A probe component writes each enable hook it receives into a shared
 * journal, which the fixture clears, and the test compares that journal with the expected order.
 * The same two methods are then called through reflection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/ReplayAwareMonoBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "support/EngineFixture.h"

using namespace VantrelSync;

namespace replay_aware_test {

// Records its enable hooks, to show the order the instances are switched in.
class Probe : public VantrelSync::ReplayAwareMonoBehaviour {
  VANTREL_TYPE(Probe, VantrelSync::ReplayAwareMonoBehaviour)

 public:
  static inline std::vector<std::string> journal;

 protected:
  void OnEnable() override { journal.push_back(name() + " on"); }
  void OnDisable() override { journal.push_back(name() + " off"); }
};

VANTREL_REFLECT(Probe) {}

namespace {

using engine::GameObject;
using VantrelSync::ReplayAwareMonoBehaviour;

class ReplayAwareMonoBehaviourTest : public test_support::EngineTest {
 protected:
  ReplayAwareMonoBehaviourTest() {
    ReplayAwareMonoBehaviour::ResetStatics();
    Probe::journal.clear();
  }
  ~ReplayAwareMonoBehaviourTest() override { ReplayAwareMonoBehaviour::ResetStatics(); }

  static Probe* MakeProbe(const std::string& name) { return GameObject::Create(name)->AddComponent<Probe>(); }

  // Invoked by name, as the invoke-method events reach them.
  static void InvokeStatic(const char* method) {
    // Compares names one by one and invokes the first match without an instance; a method missing
    // from the reflected list fails the test.
    for (const engine::MethodInfo* info : ReplayAwareMonoBehaviour::StaticType().methods())
      if (info->name() == method) {
        info->Invoke(nullptr, {});
        return;
      }
    FAIL() << method << " is not reflected";
  }
};

TEST_F(ReplayAwareMonoBehaviourTest, DisableAllAndEnableAllSwitchLiveInstancesInCreationOrder) {
  Probe* a = MakeProbe("A");
  Probe* b = MakeProbe("B");
  Probe* c = MakeProbe("C");
  engine::Object::Destroy(b->gameObject());
  // The frame completes the destruction of B, which must leave the list.
  Frame();
  ASSERT_EQ(ReplayAwareMonoBehaviour::behaviours.size(), 2u);
  // Creating the probes has already journalled entries, so only the switching below is left to
  // compare.
  Probe::journal.clear();

  ReplayAwareMonoBehaviour::DisableAll();
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(c->enabled());
  ReplayAwareMonoBehaviour::EnableAll();
  EXPECT_EQ(Probe::journal, (std::vector<std::string>{"A off", "C off", "A on", "C on"}));

  InvokeStatic("DisableAll");
  EXPECT_FALSE(a->enabled());
  InvokeStatic("EnableAll");
  EXPECT_TRUE(a->enabled());
  EXPECT_TRUE(c->enabled());
}

}  // namespace
}  // namespace replay_aware_test
