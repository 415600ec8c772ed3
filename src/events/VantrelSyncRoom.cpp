/*
 * Measures each room's box from its meshes and links the cells of rooms whose boxes touch. Awake
 * lists the room, settles its culling root and parent and measures it; Start then compares it with
 * every listed room, so the others must have been through Awake to be found. With
 * useChildrenBounds, the whole box is only a first test and the children's boxes decide. The
 * static lists are shared by all rooms, and OnDestroy takes the room out of them.
 */
#include "events/VantrelSyncRoom.h"

#include <algorithm>
#include <array>

#include "events/EventValueText.h"
#include "events/GameObjectExtension.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/MeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "platform/math/Matrix4x4.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

namespace {

using engine::Bounds;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

// Grows the measured box by half a unit on each side, so that rooms whose walls meet end up touching.
constexpr float BoundsMargin = 1.0f;
// Doubles as the mark for "nothing measured", which FindBounds uses to skip children. A measured
// box has the margin added, so it has this size only if all its mesh points coincide.
const Vector3 NoMeshSize(1.0f, 1.0f, 1.0f);
const char* const BakedContentName = "Baked Content";

// The member pointer lets one search serve both the culling roots and the culling parents.
bool UsedByAnyRoom(const Transform* transform, Ref<Transform> VantrelSyncRoom::*field) {
  return std::any_of(VantrelSyncRoom::allRooms.begin(), VantrelSyncRoom::allRooms.end(),
                     [&](const VantrelSyncRoom* room) { return (room->*field).get() == transform; });
}

void AddOnce(std::vector<Ref<Transform>>& list, Transform* transform) {
  if (std::none_of(list.begin(), list.end(), [&](const Ref<Transform>& entry) { return entry.get() == transform; }))
    list.emplace_back(transform);
}

// Rooms may share a root or parent: it stays listed while any live room still uses it.
void RemoveUnused(std::vector<Ref<Transform>>& list, const Transform* transform,
                  Ref<Transform> VantrelSyncRoom::*field) {
  // Handles whose transform is already gone are dropped in the same pass.
  std::erase_if(list, [&](const Ref<Transform>& entry) {
    return !entry || (entry.get() == transform && !UsedByAnyRoom(transform, field));
  });
}

// The mesh filters of the object and its active descendants, parents first.
std::vector<const engine::MeshFilter*> ActiveMeshFilters(const engine::GameObject& object) {
  std::vector<const engine::MeshFilter*> filters;
  object.VisitHierarchy(true, [&](engine::GameObject* go) {
    // Everything below an inactive object is inactive in the hierarchy too, so stopping here loses
    // no mesh.
    if (!go->activeInHierarchy()) return false;
    for (const engine::MeshFilter* filter : go->GetComponents<engine::MeshFilter>()) filters.push_back(filter);
    return true;
  });
  return filters;
}

// An expired cell locks to null and so never matches the cell of a live room.
bool SameCell(const std::weak_ptr<Cell>& a, const std::shared_ptr<Cell>& b) { return a.lock() == b; }

}  // namespace

VANTREL_REFLECT(VantrelSyncRoom) {
  type.Field("useChildrenBounds", &VantrelSyncRoom::useChildrenBounds);
  type.Field("mustShareRoot", &VantrelSyncRoom::mustShareRoot);
  type.Field("roomAlsoVisible", &VantrelSyncRoom::roomAlsoVisible);
  type.Field("clientCullingRoot", &VantrelSyncRoom::clientCullingRoot);
  type.Field("clientCullingParent", &VantrelSyncRoom::clientCullingParent);
}

// Climbs to the direct child of the topmost transform: in A/B/C/D, starting from D, it stops at B.
// A transform with no parent or no grandparent is returned unchanged.
Transform* VantrelSyncRoom::GetRoot(Transform* transform) {
  while (transform->parent() && transform->parent()->parent()) transform = transform->parent();
  return transform;
}

// Stops one level lower than GetRoot: from D in A/B/C/D it gives C. With fewer than three
// ancestors the transform itself is returned.
Transform* VantrelSyncRoom::GetParent(Transform* transform) {
  while (transform->parent() && transform->parent()->parent() && transform->parent()->parent()->parent())
    transform = transform->parent();
  return transform;
}

Bounds VantrelSyncRoom::CalculateBounds(const engine::GameObject& object) const {
  Bounds box;
  bool started = false;
  for (const engine::MeshFilter* filter : ActiveMeshFilters(object)) {
    const engine::GameObject* meshObject = filter->gameObject();
    const auto* renderer = meshObject->GetComponent<engine::MeshRenderer>();
    // Static and batched meshes do not count towards the box; if there are no others, the result
    // is the default size at the origin.
    if (meshObject->isStatic || (renderer && renderer->isPartOfStaticBatch())) {
      if (SceneState::logAssetWarnings)
        engine::Debug::Log("Room.CalculateBounds() Warning " + name() + "/" + meshObject->name() + " isStatic");
      continue;
    }
    if (!filter->sharedMesh()) continue;

    // Mid-points of the side edges of the bottom and top faces, not the corners: a rotated box measures
    // narrower than its rotated corners would.
    const Bounds local = filter->sharedMesh()->bounds();
    const Vector3 c = local.center;
    const Vector3 e = local.extents;
    const engine::Matrix4x4 toWorld = meshObject->transform()->localToWorldMatrix();
    // With centre 0 and extents (2, 1, 2) the points include (2, -1, 0) and (0, 1, 2). Turned 45
    // degrees about y they span about 2.83 in x, where the corners would span 5.66.
    for (const float y : {c.y - e.y, c.y + e.y}) {
      const std::array<Vector3, 4> points = {Vector3(c.x + e.x, y, c.z), Vector3(c.x - e.x, y, c.z),
                                             Vector3(c.x, y, c.z + e.z), Vector3(c.x, y, c.z - e.z)};
      for (const Vector3& point : points) {
        const Vector3 world = toWorld.MultiplyPoint3x4(point);
        // The first point starts a box of zero size, so nothing but mesh points can stretch it.
        if (!started) {
          box = Bounds(world, Vector3::zero());
          started = true;
        } else {
          box.Encapsulate(world);
        }
      }
    }
  }
  if (!started) return Bounds(Vector3::zero(), NoMeshSize);
  box.Expand(BoundsMargin);
  return box;
}

void VantrelSyncRoom::FindBounds() {
  cell->ws_bounds = CalculateBounds(*gameObject());
  // Half the box's diagonal, margin included: extents (2, 3, 6) give 7.
  cell->radius = cell->ws_bounds.extents.magnitude();
  if (logRoomsVerbose)
    engine::Debug::Log("Room.CalculateBounds: " + name() + " " + engine::ToString(cell->ws_bounds) +
                       " r=" + ObjectToString(engine::ToValue(cell->radius)));

  if (!useChildrenBounds) return;
  // Children of the baked container are preferred; without one, the room's own children are
  // measured.
  Transform* container = GameObjectExtension::FindChildObjectByName(transform(), BakedContentName);
  if (!container) container = transform();
  for (const Transform* child : container->children()) {
    const Bounds box = CalculateBounds(*child->gameObject());
    if (box.size() != NoMeshSize) childrenBounds.push_back(box);
  }
  // With an empty list, Contains and Intersects would fail for every position and room, so the
  // room falls back to its whole box.
  if (childrenBounds.empty()) useChildrenBounds = false;
}

bool VantrelSyncRoom::Intersects(const VantrelSyncRoom& other) const {
  // One of the two rooms asking for a shared root is enough to keep rooms under different roots
  // apart.
  if ((mustShareRoot || other.mustShareRoot) && clientCullingRoot.get() != other.clientCullingRoot.get()) return false;
  const Bounds& mine = cell->ws_bounds;
  const Bounds& theirs = other.cell->ws_bounds;
  if (!mine.Intersects(theirs)) return false;

  if (useChildrenBounds) {
    return std::any_of(childrenBounds.begin(), childrenBounds.end(), [&](const Bounds& box) {
      if (!other.useChildrenBounds) return box.Intersects(theirs);
      return std::any_of(other.childrenBounds.begin(), other.childrenBounds.end(),
                         [&](const Bounds& otherBox) { return box.Intersects(otherBox); });
    });
  }
  // Here this room has only its whole box, so one child box of the other room touching it is
  // enough.
  if (!other.useChildrenBounds) return true;
  return std::any_of(other.childrenBounds.begin(), other.childrenBounds.end(),
                     [&](const Bounds& otherBox) { return otherBox.Intersects(mine); });
}

// Adds links to this room's cell only; the other room adds the reverse link in its own Start. A
// touching pair therefore raises connectionCount twice once both have run.
void VantrelSyncRoom::FindConnectivity() {
  std::string names;
  for (const VantrelSyncRoom* other : allRooms) {
    if (other == this || !Intersects(*other)) continue;
    // The cell may already be listed through roomAlsoVisible; it is not added again, but the
    // connection is still named and counted.
    const bool known = std::any_of(cell->neighbours.begin(), cell->neighbours.end(),
                                   [&](const std::weak_ptr<Cell>& n) { return SameCell(n, other->cell); });
    if (!known) cell->neighbours.push_back(other->cell);
    if (!names.empty()) names += ", ";
    names += other->name();
    ++connectionCount;
  }
  if (logRoomsVerbose) {
    const std::string rootName = clientCullingRoot ? clientCullingRoot->name() : std::string();
    engine::Debug::Log("[" + rootName + "]: Room " + name() + " connected to " +
                       std::to_string(cell->neighbours.size()) + " rooms : " + names);
  }
}

bool VantrelSyncRoom::Contains(const Vector3& position) const {
  if (!cell->ws_bounds.Contains(position)) return false;
  if (!useChildrenBounds) return true;
  return std::any_of(childrenBounds.begin(), childrenBounds.end(),
                     [&](const Bounds& box) { return box.Contains(position); });
}

void VantrelSyncRoom::Awake() {
  allRooms.push_back(this);
  if (!clientCullingRoot) clientCullingRoot = GetRoot(transform());
  if (!clientCullingParent) clientCullingParent = GetParent(transform());
  AddOnce(allRoomRoots, clientCullingRoot.get());
  AddOnce(allRoomParents, clientCullingParent.get());
  // This link needs no touching boxes and goes one way, from this room to the named one.
  if (roomAlsoVisible) cell->neighbours.push_back(roomAlsoVisible->cell);
  FindBounds();
}

void VantrelSyncRoom::Start() { FindConnectivity(); }

void VantrelSyncRoom::OnDestroy() {
  // Must come before the two calls below: while still listed, this room would count as a user of
  // its own root and parent, and their entries would stay.
  std::erase(allRooms, this);
  RemoveUnused(allRoomRoots, clientCullingRoot.get(), &VantrelSyncRoom::clientCullingRoot);
  RemoveUnused(allRoomParents, clientCullingParent.get(), &VantrelSyncRoom::clientCullingParent);
}

void VantrelSyncRoom::ResetStatics() {
  allRooms.clear();
  allRoomRoots.clear();
  allRoomParents.clear();
  connectionCount = 0;
  logRoomsVerbose = false;
}

}  // namespace VantrelSync
