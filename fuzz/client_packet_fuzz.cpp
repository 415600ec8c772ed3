// Every datagram a client sends reaches the dev server's packet parsers: any bytes must parse or be
// rejected with a reason, never crash or read past the end. The first byte chooses the parser (bit 0:
// state packet instead of hello) and, for state packets, the camera form the server expects (bit 1:
// lossless) and whether a world box is known (bit 2); the rest is the packet.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "events/EventRegistration.h"
#include "server/ClientStatePacket.h"
#include "server/HelloPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    VantrelSync::RegisterEventClasses();
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const std::span<const uint8_t> packet(data + 1, size - 1);

  if ((selector & 1) == 0) {
    devserver::HelloPacket hello;
    const devserver::PacketRejection reason = devserver::ParseHello(packet, hello);
    if (reason == devserver::PacketRejection::None && hello.parameters.size() > packet.size()) std::abort();
    return 0;
  }
  devserver::ClientStateFormat format;
  format.cameraLossless = (selector & 2) != 0;
  if (selector & 4) {
    format.worldMin = {-100, -10, -100};
    format.worldMax = {100, 50, 100};
  }
  devserver::ClientStatePacket state;
  const devserver::PacketRejection reason = devserver::ParseClientState(packet, format, state);
  if (reason == devserver::PacketRejection::None && state.events.size() > devserver::ClientStatePacket::MaxEvents)
    std::abort();
  return 0;
}
