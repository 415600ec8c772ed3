/*
 * Moves a texture by setting its offset from the total game time. Nothing is accumulated, so
 * scrolling switched off and on again continues where it would have been without the pause.
 */
#include "presentation/ui/TextureScroller.h"

#include "platform/components/Material.h"
#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"

void TextureScroller::Start() {
  rend = GetComponent<engine::Renderer>();
  if (engine::Renderer* renderer = rend.get()) savedOffset = renderer->material()->mainTextureOffset();
}

void TextureScroller::Update() {
  engine::Renderer* renderer = rend.get();
  if (!renderer) return;
  // At the default speed of 0.1, 25 seconds of game time give an offset of 2.5.
  const float scrolled = static_cast<float>(engine::Time::time()) * scrollSpeedY;
  renderer->material()->SetMainTextureOffset(active ? engine::Vector2(0, scrolled) : savedOffset);
}

VANTREL_REFLECT(TextureScroller) {
  type.Field("active", &TextureScroller::active);
  type.Field("scrollSpeedY", &TextureScroller::scrollSpeedY);
  type.Field("rend", &TextureScroller::rend);
  type.Field("savedOffset", &TextureScroller::savedOffset);
}
