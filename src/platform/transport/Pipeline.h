#pragma once
// What a pipeline's stages make of its packets on one interface: which headers a data packet carries,
// how much payload fits in one packet, and the largest message the pipeline takes.

#include <cstddef>

#include "platform/transport/NetworkSettings.h"

namespace engine::transport {

struct PipelineStages {
  bool fragmentation = false;
  bool reliableSequenced = false;
};

struct PipelineLayout {
  PipelineStages stages;
  bool reliableHeader = false;  // the reliable stage runs (a stream interface delivers reliably itself)
  bool ordered = false;         // what reaches the fragmentation stage comes in order, once
  size_t headerSize = 0;        // bytes in front of the payload
  size_t packetRoom = 0;        // payload bytes one packet carries
  size_t capacity = 0;          // largest message

  // `packetSize` is the largest packet the connection may send.
  static PipelineLayout For(PipelineStages stages, bool reliableInterface, size_t packetSize,
                            const NetworkSettings& settings);
};

}  // namespace engine::transport
