/*
 * Tracks an avatar slot by a client pointer and a reserved flag. Reserve holds the slot without
 * checking that it is free, a connection replaces the reservation with the client, and a
 * disconnection clears both. Only with both clear is the slot available.
 */
#include "events/VantrelSyncAvatar.h"

#include "platform/reflection/TypeBuilder.h"

namespace VantrelSync {

VANTREL_REFLECT(VantrelSyncAvatar) {
  type.Field("reserved", &VantrelSyncAvatar::reserved);
  type.Method("OnClientDisconnected", &VantrelSyncAvatar::OnClientDisconnected);
  type.Method("IsConnected", &VantrelSyncAvatar::IsConnected);
  type.Method("IsAvailable", &VantrelSyncAvatar::IsAvailable);
  type.Method("Reserve", &VantrelSyncAvatar::Reserve);
}

void VantrelSyncAvatar::OnClientConnected(ClientState* client) {
  cs = client;
  reserved = false;
}

void VantrelSyncAvatar::OnClientDisconnected() {
  cs = nullptr;
  reserved = false;
}

bool VantrelSyncAvatar::IsConnected() const { return cs != nullptr; }

bool VantrelSyncAvatar::IsAvailable() const { return !reserved && !cs; }

void VantrelSyncAvatar::Reserve() { reserved = true; }

}  // namespace VantrelSync
