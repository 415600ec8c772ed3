/*
 * Registers the watched text with reflection under the name "targetText".
 */
#include "presentation/ui/ActiveOnTextNotEmpty.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(ActiveOnTextNotEmpty) { type.Field("targetText", &ActiveOnTextNotEmpty::targetText); }
