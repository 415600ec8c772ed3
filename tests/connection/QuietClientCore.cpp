/*
 * Supplies the reflection entry of QuietClientCore with an empty body.
 */
#include "connection/QuietClientCore.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(QuietClientCore) {}
