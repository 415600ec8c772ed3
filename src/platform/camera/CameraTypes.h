#pragma once
// Makes the camera rigs, the brain and their records known to the reflection registry, so content can
// name them.

namespace engine {

void RegisterCameraTypes();

}  // namespace engine
