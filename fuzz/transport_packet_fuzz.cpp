// The packet header parsers on any bytes: decode, then read every stage header the body could hold.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/transport/PacketFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace engine::transport;
  const std::span<const uint8_t> input(bytes, size);
  if (const auto packet = DecodePacket(input)) {
    const std::span<const uint8_t> body = packet->body;
    if (const auto reliable = GetReliableHeader(body)) {
      (void)GetFragmentHeader(body.subspan(kReliableHeaderSize));
      (void)reliable;
    }
    (void)GetFragmentHeader(body);
    (void)GetAckState(body);
  }
  return 0;
}
