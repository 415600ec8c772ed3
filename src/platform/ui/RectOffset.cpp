/*
 * Registers the four insets with reflection as plain fields, so no setter runs when one is
 * written.
 */
#include "platform/ui/RectOffset.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(RectOffset) {
  type.Field("left", &RectOffset::left);
  type.Field("right", &RectOffset::right);
  type.Field("top", &RectOffset::top);
  type.Field("bottom", &RectOffset::bottom);
}

}  // namespace engine
