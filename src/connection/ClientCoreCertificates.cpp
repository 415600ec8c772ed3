// STUB (owner: discovery helper) — replaced by the real certificate section.
#include "connection/ClientCore.h"

void ClientCore::ReqestClientCertificatesThenConnect() {}
engine::Routine ClientCore::CoroutineClientCertificatesThenConnect(std::string) { co_return; }
