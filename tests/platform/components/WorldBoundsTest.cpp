// World-space boxes of renderers and colliders through a moved, rotated and scaled transform.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/components/CharacterController.h"
#include "platform/components/Collider.h"
#include "platform/components/LineRenderer.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/MeshRenderer.h"
#include "platform/components/SkinnedMeshRenderer.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

using engine::Bounds;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kTolerance = 1e-4f;

void ExpectBox(const Bounds& actual, const Vector3& center, const Vector3& extents) {
  EXPECT_NEAR(actual.center.x, center.x, kTolerance);
  EXPECT_NEAR(actual.center.y, center.y, kTolerance);
  EXPECT_NEAR(actual.center.z, center.z, kTolerance);
  EXPECT_NEAR(actual.extents.x, extents.x, kTolerance);
  EXPECT_NEAR(actual.extents.y, extents.y, kTolerance);
  EXPECT_NEAR(actual.extents.z, extents.z, kTolerance);
}

class WorldBoundsTest : public test_support::EngineTest {
 protected:
  // A parent at (10, 0, 0) turned 90 degrees about y (local +x becomes world -z) and a child scaled
  // (2, 1, 1) under it: the scale acts along the parent's turned axis.
  WorldBoundsTest() {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    object = GameObject::Create("Shape");
    object->transform()->SetParent(parent->transform(), false);
    object->transform()->SetLocalScale({2, 1, 1});
  }

  GameObject* object;
};

TEST_F(WorldBoundsTest, LocalBoxesThroughTheTransform) {
  // Each shape describes the same local box: centre (1, 0, 0), size (2, 4, 6). Scaled: centre (2, 0, 0),
  // extents (2, 2, 3); turned: centre (0, 0, -2), extents (3, 2, 2); moved: centre (10, 0, -2).
  const Vector3 center{1, 0, 0};
  const Vector3 size{2, 4, 6};
  auto mesh = engine::Mesh::Create("Box");
  mesh->SetBounds(Bounds(center, size));
  struct Case {
    std::string name;
    std::function<Bounds()> make;
  };
  const Case cases[] = {
      {"MeshRenderer",
       [&] {
         object->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh.get());
         return object->AddComponent<engine::MeshRenderer>()->bounds();
       }},
      {"SkinnedMeshRenderer",
       [&] {
         auto* skinned = object->AddComponent<engine::SkinnedMeshRenderer>();
         skinned->SetSharedMesh(mesh.get());
         return skinned->bounds();
       }},
      {"SkinnedMeshRenderer on another object, placed by its root bone",
       [&] {
         auto* skinned = GameObject::Create("Skin")->AddComponent<engine::SkinnedMeshRenderer>();
         skinned->SetSharedMesh(mesh.get());
         skinned->SetRootBone(object->transform());
         return skinned->bounds();
       }},
      {"BoxCollider",
       [&] {
         auto* box = object->AddComponent<engine::BoxCollider>();
         box->SetCenter(center);
         box->SetSize(size);
         return box->bounds();
       }},
      {"MeshCollider",
       [&] {
         auto* collider = object->AddComponent<engine::MeshCollider>();
         collider->SetSharedMesh(mesh.get());
         return collider->bounds();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBox(c.make(), {10, 0, -2}, {3, 2, 2});
  }
}

TEST_F(WorldBoundsTest, RoundShapesKeepTheirRadiusUnderUnevenScale) {
  auto* sphere = object->AddComponent<engine::SphereCollider>();
  sphere->SetCenter({1, 0, 0});
  sphere->SetRadius(1);
  ExpectBox(sphere->bounds(), {10, 0, -2}, {2, 2, 2});  // the largest scale axis (2) sizes the sphere

  auto* capsule = object->AddComponent<engine::CapsuleCollider>();
  capsule->SetDirection(0);  // along local x, which the scale doubles and the parent turns to world z
  capsule->SetRadius(0.5f);
  capsule->SetHeight(4);
  ExpectBox(capsule->bounds(), {10, 0, 0}, {0.5f, 0.5f, 4});

  auto* controller = object->AddComponent<engine::CharacterController>();
  controller->SetRadius(0.5f);
  controller->SetHeight(2);
  ExpectBox(controller->bounds(), {10, 0, 0}, {1, 1, 1});  // upright; the round part takes the x scale 2
}

TEST_F(WorldBoundsTest, EmptyAndLineBoxes) {
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  ExpectBox(renderer->localBounds(), {0, 0, 0}, {0, 0, 0});  // a new filter-less renderer draws nothing

  auto* line = GameObject::Create("Line")->AddComponent<engine::LineRenderer>();
  line->transform()->SetPosition({0, 5, 0});
  const Vector3 points[] = {{0, 0, 0}, {4, 2, 0}, {-2, 0, 6}};
  line->SetPositions(points);
  ExpectBox(line->bounds(), {1, 1, 3}, {3, 1, 3});  // world-space points are taken as they are
  line->SetUseWorldSpace(false);
  ExpectBox(line->bounds(), {1, 6, 3}, {3, 1, 3});
}

}  // namespace
