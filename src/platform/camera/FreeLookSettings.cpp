/*
 * Exposes the fields of the orbit ring and the recentering option to reflection under their member
 * names, with no checks on the values written.
 */
#include "platform/camera/FreeLookSettings.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(Orbit) {
  type.Field("height", &Orbit::height);
  type.Field("radius", &Orbit::radius);
}

VANTREL_REFLECT(RecenterSettings) {
  type.Field("enabled", &RecenterSettings::enabled);
  type.Field("waitTime", &RecenterSettings::waitTime);
  type.Field("recenteringTime", &RecenterSettings::recenteringTime);
}

}  // namespace engine
