#pragma once
// The world-space box around a local box placed by a matrix (renderers, colliders).

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"

namespace engine {

Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);

}  // namespace engine
