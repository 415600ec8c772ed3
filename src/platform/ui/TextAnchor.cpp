/*
 * Pairs each anchor's name with its number for reflection; the numbers must match the enum's
 * declaration.
 */
#include "platform/ui/TextAnchor.h"

#include "platform/reflection/TypeOf.h"

namespace engine {

VANTREL_DEFINE_ENUM(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                    {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8})

}  // namespace engine
