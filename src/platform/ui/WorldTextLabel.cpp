/*
 * Registers the world label with reflection, adding no members of its own.
 */
#include "platform/ui/WorldTextLabel.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(WorldTextLabel) {}

}  // namespace engine
