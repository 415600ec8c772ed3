#pragma once

namespace engine {

// Registers the input components with reflection, so content files can place them.
void RegisterInputTypes();

}  // namespace engine
