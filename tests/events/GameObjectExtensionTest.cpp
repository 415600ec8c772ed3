/*
 * Checks three helpers: a search for a descendant transform by name, and two that draw a circle or
 * a list of points through a LineRenderer on a container object. The search runs over one fixed
 * tree in which several nodes share a name, so results are compared as Transform pointers. The
 * drawing tests read the renderer back from the container: one checks the geometry of the circle,
 * the other that a second draw replaces what the first one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/GameObjectExtension.h"
#include "platform/components/LineRenderer.h"
#include "platform/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::LineRenderer;
using engine::Transform;
using engine::Vector3;

class GameObjectExtensionTest : public test_support::EngineTest {
 protected:
  static Transform* Make(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    return go->transform();
  }
};

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  constexpr float Tolerance = 1e-5f;
  EXPECT_NEAR(actual.x, expected.x, Tolerance);
  EXPECT_NEAR(actual.y, expected.y, Tolerance);
  EXPECT_NEAR(actual.z, expected.z, Tolerance);
}

TEST_F(GameObjectExtensionTest, FindChildObjectByNameSearchesChildrenInOrderDepthFirst) {
  // Avatar
  //   Body
  //     Armature
  //       Spine
  //         NameTag      (deep)
  //       NameTag        (armature's)
  //   Head
  //     NameTag          (head's)
  //   Hat
  //     Brim
  Transform* avatar = Make("Avatar");
  Transform* body = Make("Body", avatar);
  Transform* armature = Make("Armature", body);
  Transform* spine = Make("Spine", armature);
  // Created before the armature's own tag, so Spine comes first among the armature's children. A
  // walk that went down into each child at once would return this deep tag instead of armatureTag.
  Transform* deepTag = Make("NameTag", spine);
  Transform* armatureTag = Make("NameTag", armature);
  Transform* head = Make("Head", avatar);
  // Not kept in a variable because no case expects it. It lies one level higher than the
  // armature's tag, so a breadth-first search from the avatar would wrongly return it.
  Make("NameTag", head);
  Transform* hat = Make("Hat", avatar);
  Transform* brim = Make("Brim", hat);

  struct Case {
    const char* what;
    Transform* parent;
    const char* name;
    Transform* expected;
  };
  const Case cases[] = {
      {"direct child", avatar, "Hat", hat},
      {"path of names", avatar, "Body/Armature/Spine", spine},
      // Each child's own direct lookup comes before its deeper descendants.
      {"first child's subtree first", avatar, "NameTag", armatureTag},
      {"grandchild", body, "Spine", spine},
      {"in a later child's subtree", avatar, "Brim", brim},
      {"under a nested path", armature, "Spine/NameTag", deepTag},
      {"missing", avatar, "Tail", nullptr},
      {"no parent", nullptr, "NameTag", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GameObjectExtension::FindChildObjectByName(c.parent, c.name), c.expected);
  }
}

TEST_F(GameObjectExtensionTest, DrawCircleDrawsOnePointPerDegreeInTheLocalHorizontalPlane) {
  GameObject* container = GameObject::Create("Cell");
  const Color red(1, 0, 0);
  GameObjectExtension::DrawCircle(container, 2.0f, 0.1f, red);

  auto* line = container->GetComponent<LineRenderer>();
  ASSERT_NE(line, nullptr);
  // Degrees 0 to 360 inclusive: the last point repeats the first and closes the circle. The
  // assertion also guards the indexed reads below.
  ASSERT_EQ(line->positionCount(), 361);
  // Point 0 lies on +z and point 90 on +x. Only the start is compared exactly; the others allow
  // for rounding in the trigonometry.
  EXPECT_EQ(line->GetPosition(0), Vector3(0, 0, 2));
  ExpectNear(line->GetPosition(90), Vector3(2, 0, 0));
  ExpectNear(line->GetPosition(180), Vector3(0, 0, -2));
  ExpectNear(line->GetPosition(270), Vector3(-2, 0, 0));
  ExpectNear(line->GetPosition(360), Vector3(0, 0, 2));
  for (const Vector3& point : line->GetPositions()) {
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_NEAR(point.magnitude(), 2.0f, 1e-5f);
  }
  EXPECT_FALSE(line->useWorldSpace());
  EXPECT_FLOAT_EQ(line->startWidth(), 0.1f);
  EXPECT_FLOAT_EQ(line->endWidth(), 0.1f);
  EXPECT_EQ(line->material()->color(), red);
}

TEST_F(GameObjectExtensionTest, DrawLineReusesTheContainersRenderer) {
  GameObject* container = GameObject::Create("Frustum");
  // Leaves 361 points, a width of 0.5 and green behind, so anything the second draw failed to
  // replace would show.
  GameObjectExtension::DrawCircle(container, 1.0f, 0.5f, Color(0, 1, 0));
  const std::vector<Vector3> points{{0, 0, 0}, {1, 2, 3}, {-4, 0, 5}};
  const Color blue(0, 0, 1);
  GameObjectExtension::DrawLine(container, points, 0.25f, blue);

  ASSERT_EQ(container->GetComponents<LineRenderer>().size(), 1u);
  auto* line = container->GetComponent<LineRenderer>();
  EXPECT_EQ(line->GetPositions(), points);
  EXPECT_FLOAT_EQ(line->startWidth(), 0.25f);
  EXPECT_FLOAT_EQ(line->endWidth(), 0.25f);
  EXPECT_FALSE(line->useWorldSpace());
  EXPECT_EQ(line->material()->color(), blue);
}

}  // namespace
