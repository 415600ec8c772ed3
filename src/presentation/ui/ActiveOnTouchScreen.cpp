/*
 * Registers the component with reflection; it has no fields to list.
 */
#include "presentation/ui/ActiveOnTouchScreen.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(ActiveOnTouchScreen) {}
