/*
 * Builds a whole pool from one record: a container, a first member instantiated from the template,
 * and further members cloned from that first one. Only the template fields and a 16-bit count
 * travel, because the names are derived from prefab and index. With prefab Ball and count 3,
 * Execute makes the container Balls with Ball_0, Ball_1 and Ball_2.
 */
#include "events/EventInstantiatePrefabPool.h"

#include <exception>
#include <string>

#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"

namespace VantrelSync {

int32_t EventInstantiatePrefabPool::GetDataSize() const { return InstantiatePrefabCommon::GetDataSize() + 2; }

void EventInstantiatePrefabPool::Receive(PacketReader& reader) {
  InstantiatePrefabCommon::Receive(reader);
  count = reader.ReadUShort();
}

void EventInstantiatePrefabPool::Send(PacketWriter& writer) const {
  InstantiatePrefabCommon::Send(writer);
  writer.WriteUShort(count);
}

bool EventInstantiatePrefabPool::Execute() {
  try {
    engine::GameObject* container = engine::GameObject::Create(prefab + "s");
    if (engine::GameObject* root = SpawnRoot::root.get()) container->transform()->SetParent(root->transform(), false);
    // Listed too, so the empty container goes with its members instead of piling up across reconnects.
    SpawnRoot::allCreatedObjects.emplace_back(container);

    // Read before any member is set up, as the start of the range in the console line: a counter
    // of 40 and a count of 3 print [40 - 42].
    const int32_t first_id = SceneState::movingObjectsCount;
    ClientCore::ConsoleMessage("CreatePool: " + prefab + " X " + std::to_string(count) + " [" +
                               std::to_string(first_id) + " - " + std::to_string(first_id + count - 1) + "]");

    engine::GameObject* first = InstantiateGameObject(container);
    if (!first) {
      engine::Debug::Log("CreatePool: " + prefab + " NOT FOUND!");
      return true;
    }
    SetupGameObject(first, prefab + "_0");
    // Cloned from the set-up member, so every member has the same components in the same order.
    for (int i = 1; i < count; ++i)
      SetupGameObject(engine::Instantiate(first, container->transform()), prefab + "_" + std::to_string(i));
  } catch (const std::exception& e) {
    engine::Debug::Log("EventCreatePool " + prefab + " exception: " + e.what());
  }
  return true;
}

}  // namespace VantrelSync
