/*
 * Decides each frame which rooms' scene objects are switched on. The camera and avatar positions
 * pick the rooms they stand in, and those rooms mark themselves, their neighbours and one extra
 * room per neighbour. The room marks then become marks on culling roots and parents, which are
 * applied in one pass at the end. The flag vectors run parallel to VantrelSyncRoom's static lists,
 * so they are resized to match before any index is used.
 */
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "events/VantrelSyncRoom.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/services/Debug.h"
#include "presentation/ClientBehaviour.h"
#include "replication/Cell.h"
#include "replication/ClientState.h"

namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;
using VantrelSync::VantrelSyncRoom;

constexpr size_t None = static_cast<size_t>(-1);

// Keeps the storage from frame to frame: it is only reallocated when the count changes.
void ResizeAndClear(std::vector<bool>& flags, size_t count) {
  if (flags.size() != count) flags.resize(count);
  // Needed even after a resize, which sets only the elements it adds and leaves last frame's marks
  // in the rest.
  std::fill(flags.begin(), flags.end(), false);
}

// Position in allRooms of the first room owning `cell`.
size_t RoomWithCell(const std::shared_ptr<Cell>& cell) {
  // A neighbour whose weak pointer has expired arrives as null; searching for it could match a
  // room that has no cell.
  if (!cell) return None;
  const auto& rooms = VantrelSyncRoom::allRooms;
  for (size_t i = 0; i < rooms.size(); ++i)
    if (rooms[i]->cell == cell) return i;
  return None;
}

size_t IndexOf(const std::vector<Ref<Transform>>& list, const Transform* transform) {
  if (!transform) return None;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == transform) return i;
  return None;
}

// None is the largest size_t, so it must be filtered out before indexing.
void MarkAt(std::vector<bool>& flags, size_t index) {
  if (index != None) flags[index] = true;
}

// Squared distances are enough for comparing: 3 against 4 orders the same as 9 against 16. The
// room must have a cell.
float SqrDistanceToCell(const VantrelSyncRoom& room, const Vector3& position) {
  return (room.cell->ws_bounds.center - position).sqrMagnitude();
}

void SetActiveWhereMarked(const std::vector<Ref<Transform>>& list, const std::vector<bool>& marked) {
  for (size_t i = 0; i < list.size(); ++i)
    if (Transform* transform = list[i].get()) transform->gameObject()->SetActive(marked[i]);
}

}  // namespace

void ClientBehaviour::UpdateRoomVisibility(engine::GameObject* objAvatar) {
  if (!clientState) return;
  engine::GameObject* camera = clientState->objClientCamera.get();
  if (!camera && !objAvatar) return;
  const Vector3 c = camera ? camera->transform()->position() : objAvatar->transform()->position();
  const Vector3 a = objAvatar ? objAvatar->transform()->position() : c;

  const auto& rooms = VantrelSyncRoom::allRooms;
  const auto& roots = VantrelSyncRoom::allRoomRoots;
  const auto& parents = VantrelSyncRoom::allRoomParents;
  ResizeAndClear(roomVisible, rooms.size());
  ResizeAndClear(rootVisible, roots.size());
  ResizeAndClear(parentVisible, parents.size());

  // Starting from last frame's room makes it keep its place on a tie, because the comparison below
  // is strict. The candidate affects only the log line and lastRoom, not what is shown.
  VantrelSyncRoom* candidate = lastRoom.get();
  bool found = false;
  for (size_t i = 0; i < rooms.size(); ++i) {
    VantrelSyncRoom* room = rooms[i];
    if (!room->Contains(c) && !room->Contains(a)) continue;
    roomVisible[i] = true;
    // The avatar's room wins over a room that only holds the camera; between rooms that both hold the
    // avatar, the one centred nearer wins.
    if (!candidate || !candidate->Contains(a) || SqrDistanceToCell(*room, a) < SqrDistanceToCell(*candidate, a))
      candidate = room;
    // One step only: if room 0 holds the camera, its neighbour is room 1 and room 1 names room 2
    // as roomAlsoVisible, then 0, 1 and 2 are marked, but room 2's neighbours are not.
    for (const std::weak_ptr<Cell>& neighbour : room->cell->neighbours) {
      const size_t n = RoomWithCell(neighbour.lock());
      if (n == None) continue;
      roomVisible[n] = true;
      if (const VantrelSyncRoom* also = rooms[n]->roomAlsoVisible.get()) MarkAt(roomVisible, RoomWithCell(also->cell));
    }
    found = true;
  }

  // A candidate that differs from lastRoom was taken from the list in the loop, so it is not null
  // here.
  if (candidate != lastRoom.get()) {
    engine::Debug::Log("Camera/Avatar entered " + candidate->name());
    lastRoom = candidate;
  }
  // Outside every room: leave the level as it was rather than hide it all.
  if (!found) return;

  // Rooms may share a root or parent. Collecting marks first keeps a shared one active when at
  // least one of its rooms is visible, whatever the list order.
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (!roomVisible[i]) continue;
    MarkAt(rootVisible, IndexOf(roots, rooms[i]->clientCullingRoot.get()));
    MarkAt(parentVisible, IndexOf(parents, rooms[i]->clientCullingParent.get()));
  }
  SetActiveWhereMarked(roots, rootVisible);
  SetActiveWhereMarked(parents, parentVisible);
}
