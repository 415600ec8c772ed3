/*
 * Registers the marker with reflection, with no fields and no methods.
 */
#include "presentation/ui/AvoidNotch.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(AvoidNotch) {}
