#pragma once
// A text label placed in the world, such as the name tag above a player.

#include "platform/ui/TextLabel.h"

namespace engine {

class WorldTextLabel final : public TextLabel {
  VANTREL_TYPE(WorldTextLabel, TextLabel)

 public:
  WorldTextLabel() = default;
};

}  // namespace engine
