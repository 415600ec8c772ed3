#include "diagnostics/ClientStats.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(ClientStats) {}

void ClientStats::ResetStatics() {
  bytesTotalClientSent = 0;
  reconnectionAttempts = 0;
  bytesTotalClientReceived = 0;
  handshakeOOO = 0;
  timeNetSend = 0;
  clockSyncDelta = 0;
  firstSyncAcquired = false;
}
