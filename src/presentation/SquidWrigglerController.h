#pragma once
// Spreads wobble ranges and phases along the chain of wrigglers above its object, so the chain moves
// like a tentacle: the farthest ancestor gets range_start and phase 0, the nearest gets range_end and
// the largest phase.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class SquidWrigglerController : public engine::MonoBehaviour {
  VANTREL_TYPE(SquidWrigglerController, engine::MonoBehaviour)

 public:
  // Amplitude at the far end of the chain.
  engine::Vector3 range_start{15, 15, 15};
  // Amplitude at the near end.
  engine::Vector3 range_end{15, 15, 15};
  // Frequency given to every wriggler.
  engine::Vector3 speed{1, 1, 1};
  // Phase added per link.
  engine::Vector3 offset_step{0, 0, 0};

 protected:
  void Start() override;
};
