#pragma once
// Statistics of the client: process-wide counters of the connection. The base of the client core.

#include <cstdint>

class ClientStats {
 public:
  // Bytes handed to the transport by every successful send.
  static inline int64_t bytesTotalClientSent = 0;
  // Chooses the transport of the next attempt; +1 per reconnect, 0 again when a core is destroyed.
  static inline int32_t reconnectionAttempts = 0;
  // Real seconds the last state packet took to write and flush.
  static inline float timeNetSend = 0;

  static void ResetStatics();
};
