// Cloning keeps components in order with their field values, and points references inside the clone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using test_support::DerivedSample;
using test_support::HookRecorder;
using test_support::Mood;
using test_support::Sample;

// A component with list fields: names, and references that may point inside or outside the clone.
class Roster : public engine::MonoBehaviour {
  VANTREL_TYPE(Roster, engine::MonoBehaviour)

 public:
  std::vector<std::string> names;
  // Plain pointers without ownership. Entries may be null, and a clone has to keep the slot of a
  // null one.
  std::vector<Sample*> crew;
};

// Gives each list a name and a pointer to its member. A field added to Roster needs its own line
// here to be known to the reflection layer.
VANTREL_REFLECT(Roster) {
  type.Field("names", &Roster::names);
  type.Field("crew", &Roster::crew);
}

namespace {

// Builds Crate with Lid below it, and Outside as a separate root. The references run down the tree
// (first to lid and lidSample), back up (lidSample to first) and out of it (second to outside).
// Cloning Crate must therefore redirect the first two kinds to the copies and leave the third
// alone. The pointers are plain handles to engine objects, and the fixture frees none of them.
class InstantiateTest : public test_support::EngineTest {
 protected:
  InstantiateTest() {
    original = GameObject::Create("Crate");
    original->SetTag("Player");
    original->layer = 5;
    original->transform()->SetLocalPosition({1, 2, 3});
    original->transform()->SetLocalScale({2, 2, 2});
    // The order of these calls fixes the component indexes the tests use: the Transform is at 0,
    // first at 1 and second at 2.
    first = original->AddComponent<Sample>();
    second = original->AddComponent<DerivedSample>();
    lid = GameObject::Create("Lid");
    // Passing false keeps Lid's local values. Keeping the world pose instead would give it a local
    // scale of 0.5 under the parent's scale of 2.
    lid->transform()->SetParent(original->transform(), false);
    lid->transform()->SetLocalPosition({0, 1, 0});
    lidSample = lid->AddComponent<Sample>();
    outside = GameObject::Create("Outside");

    first->count = 7;
    first->speed = 2.5f;
    first->flag = true;
    first->label = "box";
    first->offset = {0.5f, -1, 4};
    first->tint = {0.1f, 0.2f, 0.3f, 0.4f};
    first->mood = Mood::Angry;
    first->level = 200;
    first->target = lid->transform();       // inside the cloned tree
    first->partner = lidSample;             // inside
    second->target = outside->transform();  // outside: kept as it is
    second->extra = 9.25;
    // Closes a loop with first->partner, so whichever object is copied first, one of the two
    // references points at something copied later.
    lidSample->partner = first;
  }

  GameObject* original;
  GameObject* lid;
  GameObject* outside;
  Sample* first;
  DerivedSample* second;
  Sample* lidSample;
};

TEST_F(InstantiateTest, CloneKeepsComponentOrderValuesAndHierarchy) {
  GameObject* clone = engine::Instantiate(original);
  ASSERT_NE(clone, original);
  EXPECT_EQ(clone->name(), "Crate(Clone)");
  EXPECT_EQ(clone->tag(), "Player");
  EXPECT_EQ(clone->layer, 5);
  EXPECT_EQ(clone->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(clone->transform()->localScale(), Vector3(2, 2, 2));
  // Transform, Sample and DerivedSample. This is an ASSERT because the indexed access below relies
  // on the count.
  ASSERT_EQ(clone->componentCount(), 3u);
  // A DerivedSample would pass this cast as well, hence the extra check below that a is not one.
  auto* a = dynamic_cast<Sample*>(clone->componentAt(1));
  auto* b = dynamic_cast<DerivedSample*>(clone->componentAt(2));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dynamic_cast<DerivedSample*>(a), nullptr);  // the first stays a plain Sample

  // Exact comparison is right even for the floats, since the values are copied and not recomputed.
  EXPECT_EQ(a->count, 7);
  EXPECT_EQ(a->speed, 2.5f);
  EXPECT_TRUE(a->flag);
  EXPECT_EQ(a->label, "box");
  EXPECT_EQ(a->offset, Vector3(0.5f, -1, 4));
  EXPECT_EQ(a->mood, Mood::Angry);
  EXPECT_EQ(a->level, 200);
  EXPECT_EQ(b->extra, 9.25);

  ASSERT_EQ(clone->transform()->childCount(), 1u);
  Transform* clonedLid = clone->transform()->GetChild(0);
  EXPECT_EQ(clonedLid->gameObject()->name(), "Lid");
  EXPECT_EQ(clonedLid->localPosition(), Vector3(0, 1, 0));
  auto* clonedLidSample = clonedLid->gameObject()->GetComponent<Sample>();
  // These three checks follow the references inside the tree: down from the root copy to the
  // copied lid and its Sample, then back up to the root copy.
  EXPECT_EQ(a->target, clonedLid);
  EXPECT_EQ(a->partner, clonedLidSample);
  EXPECT_EQ(clonedLidSample->partner, a);
  // Outside was not cloned, so the copy shares this target with the original.
  EXPECT_EQ(b->target, outside->transform());

  // The original is untouched.
  EXPECT_EQ(first->target, lid->transform());
  // Redirecting must write to the clone alone; the original's loop still joins the original
  // objects.
  EXPECT_EQ(lidSample->partner, first);
}

TEST_F(InstantiateTest, ListFieldsAreCopiedWithReferencesIntoTheClonePointedAtTheClone) {
  Sample* stranger = outside->AddComponent<Sample>();
  auto* roster = original->AddComponent<Roster>();
  roster->names = {"Ann", "Bob"};
  // One entry for each case: inside the cloned tree, outside it, and null.
  roster->crew = {lidSample, stranger, nullptr};

  GameObject* clone = engine::Instantiate(original);
  auto* copy = clone->GetComponent<Roster>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->names, (std::vector<std::string>{"Ann", "Bob"}));
  // The null entry counts too, so the positions match those in the original list.
  ASSERT_EQ(copy->crew.size(), 3u);
  EXPECT_EQ(copy->crew[0], clone->transform()->GetChild(0)->gameObject()->GetComponent<Sample>());
  EXPECT_EQ(copy->crew[1], stranger) << "a reference outside the clone is kept";
  EXPECT_EQ(copy->crew[2], nullptr);
  EXPECT_EQ(roster->crew[0], lidSample) << "the original is untouched";
}

TEST_F(InstantiateTest, CloneUnderAParentOrAtAPose) {
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetPosition({10, 0, 0});
  // Without the third argument the clone keeps the original's local values, so its position of (1,
  // 2, 3) is added to the holder's (10, 0, 0) and gives (11, 2, 3).
  GameObject* local = engine::Instantiate(original, holder->transform());
  EXPECT_EQ(local->transform()->parent(), holder->transform());
  EXPECT_EQ(local->transform()->position(), Vector3(11, 2, 3));

  // With true the world pose is kept. The original is a root, so its world position equals its
  // local (1, 2, 3).
  GameObject* kept = engine::Instantiate(original, holder->transform(), true);
  EXPECT_EQ(kept->transform()->position(), Vector3(1, 2, 3));

  // The given pose replaces the original's position and rotation; nothing is added to (1, 2, 3).
  GameObject* placed = engine::Instantiate(original, Vector3(0, 5, 0), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(placed->transform()->position(), Vector3(0, 5, 0));
  EXPECT_EQ(placed->transform()->rotation(), Quaternion::Euler(0, 90, 0));
}

TEST_F(InstantiateTest, CloneOfAComponentReturnsTheMatchingComponentAndRunsHooks) {
  HookRecorder::journal().clear();
  original->AddComponent<HookRecorder>();
  // Adding the recorder to an active object runs its Awake and OnEnable at once. Those lines
  // belong to the original and must not mix with the clone's.
  HookRecorder::journal().clear();
  // Passing a component clones its whole object. The cast makes the static type Sample while the
  // object stays a DerivedSample, so the call has to go by the actual component.
  Sample* copy = engine::Instantiate(static_cast<const Sample*>(second));
  EXPECT_EQ(dynamic_cast<DerivedSample*>(copy)->extra, 9.25);
  // Index 2 is the place of second in the original. A search for the first Sample would give index
  // 1 instead.
  EXPECT_EQ(copy->gameObject()->IndexOf(copy), 2);
  // Awake sees the values already copied, as the hooks run once the clone is complete.
  EXPECT_THAT(HookRecorder::journal(), testing::ElementsAre("Crate(Clone).Awake", "Crate(Clone).OnEnable"));
}

}  // namespace
