/*
 * Registers the button with reflection, adding no properties of its own.
 */
#include "platform/input/OnScreenButton.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(OnScreenButton) {}

}  // namespace engine
