#include "replication/ObjectInfo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/components/MeshFilter.h"
#include "platform/components/Renderer.h"
#include "platform/math/MathFormat.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace {

using engine::Vector3;

// The engine's vector equality: squared distance below this counts as equal.
constexpr float kScaleOneTolerance = 9.9999994e-11f;

// Squared distance from `centre` of the farthest of the eight points on the box's top and bottom faces.
float MeshSqrRadius(const engine::MeshFilter& filter, const Vector3& centre) {
  const engine::Mesh* mesh = filter.sharedMesh();
  if (!mesh) return 0;
  const engine::Bounds& b = mesh->bounds();
  const Vector3& c = b.center;
  const Vector3& e = b.extents;
  const Vector3 points[] = {
      {c.x + e.x, c.y - e.y, c.z}, {c.x - e.x, c.y - e.y, c.z}, {c.x, c.y - e.y, c.z + e.z},
      {c.x, c.y - e.y, c.z - e.z}, {c.x + e.x, c.y + e.y, c.z}, {c.x - e.x, c.y + e.y, c.z},
      {c.x, c.y + e.y, c.z + e.z}, {c.x, c.y + e.y, c.z - e.z},
  };
  const engine::Matrix4x4 toWorld = filter.transform()->localToWorldMatrix();
  float largest = 0;
  for (const Vector3& p : points) largest = std::max(largest, (toWorld.MultiplyPoint3x4(p) - centre).sqrMagnitude());
  return largest;
}

float RendererRadius(const std::vector<engine::Renderer*>& renderers, const Vector3& centre) {
  engine::Bounds all = renderers.front()->bounds();
  for (const engine::Renderer* r : renderers) all.Encapsulate(r->bounds());
  const Vector3 size = all.size();
  return std::max({(all.max() - centre).magnitude(), (all.min() - centre).magnitude(), size.x, size.y, size.z});
}

}  // namespace

ObjectInfo::ObjectInfo(engine::GameObject* object) : obj(object), radius(1), allowScale(true) {
  if (!object) return;
  engine::Transform* t = object->transform();

  // A reconnect re-registers objects whose scale the server may have changed; put the first one back.
  const int key = object->GetInstanceID();
  if (auto found = SceneState::originalScale.find(key); found != SceneState::originalScale.end())
    t->SetLocalScale(found->second);
  else
    SceneState::originalScale.emplace(key, t->localScale());

  const Vector3 scale = t->localScale();
  allowScale = (scale - Vector3(1, 1, 1)).sqrMagnitude() < kScaleOneTolerance;
  if (!allowScale && SceneState::logAssetWarnings)
    engine::Debug::Log("Won't be able to scale: " + object->name() + " localScale=" + engine::ToString(scale));

  // Inactive parts count too: they can be switched on while the object is replicated.
  const Vector3 centre = t->position();
  const auto filters = object->GetComponentsInChildren<engine::MeshFilter>(true);
  if (!filters.empty()) {
    float largest = 0;
    for (const engine::MeshFilter* f : filters) largest = std::max(largest, MeshSqrRadius(*f, centre));
    radius = std::sqrt(largest);
  } else if (const auto renderers = object->GetComponentsInChildren<engine::Renderer>(true); !renderers.empty()) {
    radius = RendererRadius(renderers, centre);
  }
  radius = std::max(radius, 1.0f);
}
