/*
 * Works out a pipeline's header size and message capacity from its stages, the interface and the
 * packet size. With both stages on a datagram interface the headers take 10 + 8 + 4 = 22 bytes,
 * leaving room for 1378 in a 1400-byte packet.
 */
#include "platform/transport/Pipeline.h"

#include <algorithm>

#include "platform/transport/FragmentationStage.h"
#include "platform/transport/PacketFormat.h"

namespace engine::transport {

PipelineLayout PipelineLayout::For(PipelineStages stages, bool reliableInterface, size_t packetSize,
                                   const NetworkSettings& settings) {
  PipelineLayout layout;
  layout.stages = stages;
  layout.reliableHeader = stages.reliableSequenced && !reliableInterface;
  layout.ordered = stages.reliableSequenced || reliableInterface;
  layout.headerSize = kDataHeaderSize + (layout.reliableHeader ? kReliableHeaderSize : 0) +
                      (stages.fragmentation ? kFragmentHeaderSize : 0);
  // Zero when the headers alone fill the packet; the unsigned subtraction would wrap to a huge
  // room.
  layout.packetRoom = packetSize > layout.headerSize ? packetSize - layout.headerSize : 0;
  if (stages.fragmentation) {
    const auto reassembly = static_cast<size_t>(std::max(0, settings.fragmentationPayloadCapacity));
    layout.capacity = std::min(reassembly, layout.packetRoom * FragmentationStage::kMaxFragments);
  } else {
    layout.capacity = layout.packetRoom;
  }
  return layout;
}

}  // namespace engine::transport
