#pragma once
// A room of the level: measures its volume from the meshes below it at creation, finds the rooms it
// touches at start, and groups the level's objects into culling roots and parents that the view code
// shows and hides around the camera.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "replication/Cell.h"

namespace VantrelSync {

class VantrelSyncRoom : public engine::MonoBehaviour {
  VANTREL_TYPE(VantrelSyncRoom, engine::MonoBehaviour)

 public:
  // Content fields.
  bool useChildrenBounds = false;
  bool mustShareRoot = false;
  // Always treated as a neighbour of this room (one way).
  engine::Ref<VantrelSyncRoom> roomAlsoVisible;
  // Computed at creation when the content leaves them unset.
  engine::Ref<engine::Transform> clientCullingRoot;
  engine::Ref<engine::Transform> clientCullingParent;

  // Shared so that neighbouring rooms can link to it weakly.
  std::shared_ptr<Cell> cell = std::make_shared<Cell>();
  std::vector<engine::Bounds> childrenBounds;

  // Live rooms in creation order; the distinct culling roots and parents of the live rooms, first seen first.
  static inline std::vector<VantrelSyncRoom*> allRooms;
  static inline std::vector<engine::Ref<engine::Transform>> allRoomRoots;
  static inline std::vector<engine::Ref<engine::Transform>> allRoomParents;
  static inline int32_t connectionCount = 0;
  static inline bool logRoomsVerbose = false;

  // The ancestor (or the transform itself) just below the top-level object.
  static engine::Transform* GetRoot(engine::Transform* transform);
  // The ancestor at the third level from the top, or the transform itself when it is at most that deep.
  static engine::Transform* GetParent(engine::Transform* transform);

  // World box through the side-edge mid-points of every usable mesh's local box, grown by 0.5 on each
  // side; a unit box at the origin when no mesh is usable.
  engine::Bounds CalculateBounds(const engine::GameObject& object) const;
  void FindBounds();
  void FindConnectivity();
  bool Contains(const engine::Vector3& position) const;
  // Symmetric; boxes that only share a face touch.
  bool Intersects(const VantrelSyncRoom& other) const;

  // Diagnostic hooks of the level tools; the client writes nothing.
  void WriteSummary() const {}
  static void AppendToFile(const std::string& /*fileName*/, std::span<const uint8_t> /*bytes*/) {}

  static void ResetStatics();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace VantrelSync
