/*
 * Searches a transform tree by name and draws circles and polylines through a line renderer on a
 * given object. Both drawing methods go through PrepareLine, which reuses the container's renderer
 * when it has one, so width and colour are set again on each call. A null container draws nothing.
 */
#include "events/GameObjectExtension.h"

#include <array>

#include "platform/components/LineRenderer.h"
#include "platform/math/Mathf.h"

namespace {

// One point per degree, the first repeated at the end to close the circle.
constexpr int CirclePoints = 361;

// The container's line renderer (added when missing), set up to draw in its local space.
engine::LineRenderer* PrepareLine(engine::GameObject* container, float lineWidth, const engine::Color& color) {
  auto* line = container->GetComponent<engine::LineRenderer>();
  if (!line) line = container->AddComponent<engine::LineRenderer>();
  line->SetUseWorldSpace(false);
  line->SetStartWidth(lineWidth);
  line->SetEndWidth(lineWidth);
  line->material()->SetColor(color);
  return line;
}

}  // namespace

engine::Transform* GameObjectExtension::FindChildObjectByName(const engine::Transform* parent,
                                                              const std::string& name) {
  if (!parent) return nullptr;
  // Direct matches win at each level, but a deep match under the first child is returned before a
  // shallower one under the second.
  if (engine::Transform* direct = parent->Find(name)) return direct;
  for (const engine::Transform* child : parent->children())
    if (engine::Transform* found = FindChildObjectByName(child, name)) return found;
  return nullptr;
}

void GameObjectExtension::DrawCircle(engine::GameObject* container, float radius, float lineWidth,
                                     const engine::Color& color) {
  if (!container) return;
  std::array<engine::Vector3, CirclePoints> points;
  for (int i = 0; i < CirclePoints; ++i) {
    // Sine drives x and cosine drives z: step 0 gives (0, 0, radius), step 90 about (radius, 0,
    // 0), and step 360 returns to the start.
    const float angle = static_cast<float>(i) * engine::Mathf::Deg2Rad;
    points[static_cast<size_t>(i)] =
        engine::Vector3(radius * engine::Mathf::Sin(angle), 0, radius * engine::Mathf::Cos(angle));
  }
  PrepareLine(container, lineWidth, color)->SetPositions(points);
}

void GameObjectExtension::DrawLine(engine::GameObject* container, std::span<const engine::Vector3> points,
                                   float lineWidth, const engine::Color& color) {
  if (!container) return;
  PrepareLine(container, lineWidth, color)->SetPositions(points);
}
