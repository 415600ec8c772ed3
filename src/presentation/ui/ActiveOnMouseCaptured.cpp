/*
 * Registers the marker type with reflection, listing no members for it.
 */
#include "presentation/ui/ActiveOnMouseCaptured.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(ActiveOnMouseCaptured) {}
