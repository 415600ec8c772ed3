/*
 * Registers the label type with reflection, adding no members of its own.
 */
#include "platform/ui/UITextLabel.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(UITextLabel) {}

}  // namespace engine
