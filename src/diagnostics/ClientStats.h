#pragma once
// Statistics of the client: process-wide counters of the connection. The base of the client core, and so
// a scene component.

#include <cstdint>

#include "platform/core/Component.h"

class ClientStats : public engine::MonoBehaviour {
  VANTREL_TYPE(ClientStats, engine::MonoBehaviour)

 public:
  // Bytes handed to the transport by every successful send.
  static inline int64_t bytesTotalClientSent = 0;
  // Chooses the transport of the next attempt; +1 per reconnect, 0 again when a core is destroyed.
  static inline int32_t reconnectionAttempts = 0;
  // Bytes of every state packet received.
  static inline int64_t bytesTotalClientReceived = 0;
  // Handshake packets that arrived for another stage than the current one.
  static inline int32_t handshakeOOO = 0;
  // Real seconds the last state packet took to write and flush.
  static inline float timeNetSend = 0;
  // The latest trimmed mean of the clock offsets, seconds.
  static inline float clockSyncDelta = 0;
  // The client clock has settled once in this connection.
  static inline bool firstSyncAcquired = false;

  static void ResetStatics();
};
