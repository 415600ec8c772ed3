#include "presentation/SquidWrigglerController.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/SquidWriggler.h"

VANTREL_REFLECT(SquidWrigglerController) {
  type.Field("range_start", &SquidWrigglerController::range_start);
  type.Field("range_end", &SquidWrigglerController::range_end);
  type.Field("speed", &SquidWrigglerController::speed);
  type.Field("offset_step", &SquidWrigglerController::offset_step);
}

void SquidWrigglerController::Start() {
  // Nearest ancestor first; the controller's own object is not part of the chain.
  std::vector<SquidWriggler*> chain;
  for (engine::GameObject* object = gameObject()->parentObject(); object; object = object->parentObject()) {
    auto* wriggler = object->GetComponent<SquidWriggler>();
    if (!wriggler) break;
    chain.push_back(wriggler);
  }

  const size_t n = chain.size();
  for (size_t k = 0; k < n; ++k) {
    // A chain of one would divide 0 by 0; its only link takes range_start, as the farthest link does.
    const float f = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
    SquidWriggler& wriggler = *chain[n - 1 - k];
    wriggler.range = range_start + (range_end - range_start) * f;
    wriggler.speed = speed;
    wriggler.offset = offset_step * static_cast<float>(k);
  }
}
