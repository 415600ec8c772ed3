/*
 * Exposes the lens fields to reflection by direct access, so a write takes effect without any
 * range check.
 */
#include "platform/camera/LensSettings.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(LensSettings) {
  type.Field("fieldOfView", &LensSettings::fieldOfView);
  type.Field("nearClipPlane", &LensSettings::nearClipPlane);
  type.Field("farClipPlane", &LensSettings::farClipPlane);
  type.Field("aspect", &LensSettings::aspect);
}

}  // namespace engine
