/*
 * Registers the row layout group for reflection, adding no members of its own.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(HorizontalLayoutGroup) {}

}  // namespace engine
