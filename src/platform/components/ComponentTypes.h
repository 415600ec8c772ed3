#pragma once
// Makes the engine's data components, their assets and enumerations known to the reflection registry,
// so content can name them.

namespace engine {

void RegisterComponentTypes();

}  // namespace engine
