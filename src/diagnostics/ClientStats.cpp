#include "diagnostics/ClientStats.h"

void ClientStats::ResetStatics() {
  bytesTotalClientSent = 0;
  reconnectionAttempts = 0;
  timeNetSend = 0;
}
