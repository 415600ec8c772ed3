/*
 * Registers the column layout with reflection, adding no members of its own.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(VerticalLayoutGroup) {}

}  // namespace engine
