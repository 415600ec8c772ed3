#pragma once
// An avatar slot of the server side: free, reserved for a joining client, or held by a connected one.
// The client never calls it; it is here so shared content loads on both sides.

#include "platform/core/Component.h"

class ClientState;

namespace VantrelSync {

class VantrelSyncAvatar : public engine::MonoBehaviour {
  VANTREL_TYPE(VantrelSyncAvatar, engine::MonoBehaviour)

 public:
  // The connected client's state, or none; not owned.
  ClientState* cs = nullptr;
  bool reserved = false;

  void OnClientConnected(ClientState* client);
  void OnClientDisconnected();
  bool IsConnected() const;
  bool IsAvailable() const;
  void Reserve();
};

}  // namespace VantrelSync
