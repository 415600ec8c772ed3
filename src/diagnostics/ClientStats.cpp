#include "diagnostics/ClientStats.h"

void ClientStats::ResetStatics() {
  bytesTotalClientSent = 0;
  reconnectionAttempts = 0;
  bytesTotalClientReceived = 0;
  handshakeOOO = 0;
  timeNetSend = 0;
  clockSyncDelta = 0;
  firstSyncAcquired = false;
}
