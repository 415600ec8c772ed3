#pragma once
// Scrolls the main texture of its object's material upwards with game time while active; switched off,
// the texture goes back to where it started.

#include "platform/components/Renderer.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector2.h"

class TextureScroller : public engine::MonoBehaviour {
  VANTREL_TYPE(TextureScroller, engine::MonoBehaviour)

 public:
  bool active = true;
  // Texture heights per second of game time.
  float scrollSpeedY = 0.1f;
  // Its object's renderer and the texture offset it started with, taken at start.
  engine::Ref<engine::Renderer> rend;
  engine::Vector2 savedOffset;

 protected:
  void Start() override;
  void Update() override;
};
