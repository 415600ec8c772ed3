#pragma once
// Makes the interface components and their records known to the reflection registry, so content can
// name them.

namespace engine {

void RegisterUITypes();

}  // namespace engine
