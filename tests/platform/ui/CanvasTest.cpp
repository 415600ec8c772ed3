/*
 * Checks how canvases place rectangles on the screen and how pointer positions are turned into
 * hits on the graphics drawn there. The tests build small object trees under the fixture's canvas,
 * then compare rectangles in screen pixels, or the names of the objects hit, topmost first. Screen
 * coordinates start at the bottom left with y going up. The last test builds the same kind of tree
 * from JSON and expects loaded components to behave like those made in code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "platform/content/ContentLoader.h"
#include "platform/ui/Button.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// The tolerance is absolute, a thousandth of a pixel, which absorbs rounding from anchors and
// scaling. A NaN in either rectangle makes the result false.
bool Near(const Rect& a, const Rect& b) {
  const auto near = [](float x, float y) { return x - y < 1e-3f && y - x < 1e-3f; };
  return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height);
}

// Keeps the order of the hits, so comparing the list checks which objects were hit and also which
// lies on top.
std::vector<std::string> Names(const std::vector<engine::RaycastResult>& hits) {
  std::vector<std::string> names;
  for (const auto& hit : hits) names.push_back(hit.gameObject->name());
  return names;
}

class CanvasTest : public ui_test::InterfaceTest {};

TEST_F(CanvasTest, ScreenRectanglesFollowAnchorsPivotsParentsAndScale) {
  struct Case {
    const char* name;
    float scale;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // on the 800 x 600 screen
  };
  // Size is the span between the anchors plus sizeDelta, and the pivot point sits at the anchor
  // plus anchoredPosition. For the top-right box, x is 800 - 10 - 100 = 690 and y is 600 - 20 - 50
  // = 530. For the stretched one, the width is 800 - 20 = 780 and x is 400 - 780 / 2 = 10.
  const Case cases[] = {
      {"centred", 1, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
      {"top-right corner", 1, {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {690, 530, 100, 50}},
      {"stretched with margins", 1, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
      // At scale 2 the canvas is 400 x 300 units and every unit is two pixels.
      {"scaled bottom-left", 2, {0, 0}, {0, 0}, {0, 0}, {10, 5}, {50, 25}, {20, 10, 100, 50}},
      {"scaled stretch", 2, {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {0, 30}, {0, 300, 800, 60}},
  };
  for (const Case& c : cases) {
    // The canvas is shared by all cases and keeps its scale, so each case sets its own.
    canvas->SetScaleFactor(c.scale);
    GameObject* object = GameObject::Create(c.name);
    object->transform()->SetParent(canvas->transform(), false);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchorMin(c.anchorMin);
    rect->SetAnchorMax(c.anchorMax);
    rect->SetPivot(c.pivot);
    rect->SetAnchoredPosition(c.anchoredPosition);
    rect->SetSizeDelta(c.sizeDelta);
    const Rect got = engine::Canvas::ScreenRectOf(*rect);
    EXPECT_TRUE(Near(got, c.expected)) << c.name << ": " << got.x << ", " << got.y << ", " << got.width << " x "
                                       << got.height;
  }
}

TEST_F(CanvasTest, NestedRectanglesAddUpAndTheCanvasFollowsTheScreen) {
  GameObject* panel = MakeBox("Panel", canvas->gameObject(), {100, 100, 300, 200});
  // The button's position counts from its parent's lower left corner: 100 + 10 gives 110 across
  // and 100 + 20 gives 120 up.
  GameObject* button = MakeBox("Button", panel, {10, 20, 50, 30});
  EXPECT_TRUE(Near(engine::Canvas::ScreenRectOf(*button->GetComponent<RectTransform>()), {110, 120, 50, 30}));

  // A child stretched over the top half of a canvas keeps covering it when the screen turns.
  GameObject* top = GameObject::Create("Top");
  top->transform()->SetParent(canvas->transform(), false);
  auto* rect = top->AddComponent<RectTransform>();
  rect->SetAnchorMin({0, 0.5f});
  rect->SetAnchorMax({1, 1});
  rect->SetSizeDelta({0, 0});
  engine::Screen::SetResolution(600, 800);
  // The canvas takes up the new resolution during a frame. The top half of 600 x 800 then is 600 x
  // 400, starting at y = 400.
  Frame();
  EXPECT_EQ(rect->rect().size(), Vector2(600, 400));  // in step before anything asks for the screen
  EXPECT_TRUE(Near(engine::Canvas::ScreenRectOf(*rect), {0, 400, 600, 400}));
  EXPECT_TRUE(Near(canvas->pixelRect(), {0, 0, 600, 800}));
}

TEST_F(CanvasTest, RectanglesOffTheScreenHaveNoScreenRectangle) {
  // Not under a canvas, under a world-space canvas, or cut off from the canvas by a plain object.
  GameObject* loose = GameObject::Create("Loose");
  auto* looseRect = loose->AddComponent<RectTransform>();
  engine::Canvas* world = MakeCanvas("World");
  world->SetRenderMode(engine::RenderMode::WorldSpace);
  GameObject* inWorld = MakeBox("InWorld", world->gameObject(), {0, 0, 10, 10});
  // Has a plain transform without a RectTransform, which breaks the chain of rectangles between
  // the box and the canvas.
  GameObject* plain = GameObject::Create("Plain");
  plain->transform()->SetParent(canvas->transform(), false);
  GameObject* cutOff = MakeBox("CutOff", plain, {0, 0, 10, 10});
  for (const RectTransform* rect :
       {looseRect, inWorld->GetComponent<RectTransform>(), cutOff->GetComponent<RectTransform>()})
    EXPECT_TRUE(Near(engine::Canvas::ScreenRectOf(*rect), {})) << rect->name();
  EXPECT_TRUE(events->RaycastAll({5, 5}).empty());
}

TEST_F(CanvasTest, ScaleFactorStaysPositive) {
  // The canvas measures the screen size divided by this factor, 800 / 2 = 400 units at scale 2, so
  // zero has to be replaced by the smallest allowed value. Negative factors end up at the same
  // minimum.
  canvas->SetScaleFactor(0);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), engine::Canvas::MinimumScaleFactor);
  canvas->SetScaleFactor(-3);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), engine::Canvas::MinimumScaleFactor);
}

TEST_F(CanvasTest, RaycastAllReturnsTheHitsTopmostFirst) {
  GameObject* root = canvas->gameObject();
  ui_test::InterfaceTest::MakeImage("Background", root, {0, 0, 800, 600});
  GameObject* panel = MakeImage("Panel", root, {100, 100, 200, 200})->gameObject();
  MakeImage("Icon", panel, {10, 10, 50, 50});                            // drawn after its parent: on top
  MakeImage("Elsewhere", root, {500, 500, 50, 50});                      // not under the point
  MakeImage("Label", panel, {0, 0, 100, 100})->SetRaycastTarget(false);  // lets rays through
  MakeImage("Hidden", panel, {0, 0, 100, 100})->gameObject()->SetActive(false);
  MakeImage("Disabled", panel, {0, 0, 100, 100})->SetEnabled(false);
  // A later canvas is drawn over this one; a higher sorting order goes over both.
  engine::Canvas* later = MakeCanvas("Later");
  MakeImage("LaterImage", later->gameObject(), {100, 100, 50, 50});
  engine::Canvas* popup = MakeCanvas("Popup", 5);
  MakeImage("PopupImage", popup->gameObject(), {100, 100, 50, 50});
  // Created before the others but sorted below the default canvases.
  engine::Canvas* below = MakeCanvas("Below", -1);
  MakeImage("BelowImage", below->gameObject(), {100, 100, 50, 50});

  // The point lies in Panel (100 to 300), Icon (110 to 160) and the three 50-pixel images at 100.
  // Canvases are ordered first, by sorting order and then by creation, and only within one canvas
  // does the drawing order count. Label, Hidden and Disabled cover the point too but must not
  // appear.
  EXPECT_EQ(Names(events->RaycastAll({120, 120})),
            (std::vector<std::string>{"PopupImage", "LaterImage", "Icon", "Panel", "Background", "BelowImage"}));
  // The right and top edges are outside.
  EXPECT_EQ(Names(events->RaycastAll({300, 150})), (std::vector<std::string>{"Background"}));

  // A canvas without a shown ray caster is not hit.
  popup->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false);
  // Switching off the whole object has the same effect as disabling only the ray caster, which is
  // what was done to the popup.
  later->gameObject()->SetActive(false);
  EXPECT_EQ(Names(events->RaycastAll({120, 120})),
            (std::vector<std::string>{"Icon", "Panel", "Background", "BelowImage"}));
}

TEST_F(CanvasTest, NestedCanvasGraphicsAreHitOnlyThroughTheirOwnRaycaster) {
  GameObject* root = canvas->gameObject();
  GameObject* inner = MakeBox("Inner", root, {0, 0, 200, 200});
  // Becomes a canvas inside a canvas. From then on the outer ray caster no longer reaches
  // InnerImage, although the image is still below its canvas in the tree.
  inner->AddComponent<engine::Canvas>();
  MakeImage("InnerImage", inner, {0, 0, 100, 100});
  MakeImage("OuterImage", root, {0, 0, 100, 100});
  EXPECT_EQ(Names(events->RaycastAll({50, 50})), (std::vector<std::string>{"OuterImage"}));
  inner->AddComponent<engine::GraphicRaycaster>();
  // InnerImage comes first although OuterImage was added to the root later, so the nested canvas
  // lies above the graphics of the one around it.
  EXPECT_EQ(Names(events->RaycastAll({50, 50})), (std::vector<std::string>{"InnerImage", "OuterImage"}));
}

TEST_F(CanvasTest, PointerOverGameObjectUsesEachPointersLastPosition) {
  MakeImage("Button", canvas->gameObject(), {0, 0, 100, 100});
  EXPECT_FALSE(events->IsPointerOverGameObject());  // no position reported yet
  events->SetPointerPosition(engine::EventSystem::MousePointerId, {50, 50});
  // Pointer 0 is outside the button while the mouse is over it. The call without an argument gives
  // true, so it asks about the mouse and not about the pointer reported last.
  events->SetPointerPosition(0, {400, 400});
  EXPECT_TRUE(events->IsPointerOverGameObject());
  EXPECT_FALSE(events->IsPointerOverGameObject(0));
  // Releasing forgets the position, so the mouse is over nothing until it is reported again.
  events->ReleasePointer(engine::EventSystem::MousePointerId);
  EXPECT_FALSE(events->IsPointerOverGameObject());
}

TEST_F(CanvasTest, CurrentEventSystemIsTheFirstShown) {
  EXPECT_EQ(engine::EventSystem::current(), events);
  auto* second = GameObject::Create("Second")->AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::current(), events);
  // Hiding the object and disabling the component both take an event system out of the running.
  // The next one shown takes over, and with none left the result is null.
  events->gameObject()->SetActive(false);
  EXPECT_EQ(engine::EventSystem::current(), second);
  second->SetEnabled(false);
  EXPECT_EQ(engine::EventSystem::current(), nullptr);
}

TEST_F(CanvasTest, InterfaceLoadsFromContent) {
  std::vector<GameObject*> roots;
  ASSERT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [
    {"name": "HUD", "components": [
      {"type": "Canvas", "properties": {"scaleFactor": 2, "sortingOrder": 3}}, {"type": "GraphicRaycaster"}],
     "children": [
      {"name": "Close", "components": [
        {"type": "RectTransform", "properties": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "sizeDelta": [40, 20]}},
        {"type": "Image", "properties": {"sprite": "CloseIcon", "color": "#FF000080", "fillAmount": 2}},
        {"type": "Button", "properties": {"targetGraphic": "HUD/Close", "interactable": false}}]}]}]})",
                                                "hud.json", roots));
  // The document has a fillAmount of 2, which is out of range. It is brought down to 1 without a
  // message, as the check further down shows.
  EXPECT_FALSE(log.Contains("Content:"));
  ASSERT_EQ(roots.size(), 1u);
  // The loader only builds the objects. They have to be added to the world before the ray cast at
  // the end can find them.
  engine().AddToWorld(roots[0], engine().activeScene());
  auto* hud = roots[0]->GetComponent<engine::Canvas>();
  ASSERT_NE(hud, nullptr);
  EXPECT_FLOAT_EQ(hud->scaleFactor(), 2);
  EXPECT_EQ(hud->sortingOrder(), 3);
  GameObject* close = roots[0]->transform()->GetChild(0)->gameObject();
  auto* image = close->GetComponent<engine::Image>();
  EXPECT_EQ(image->sprite(), "CloseIcon");
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
  // The last two hex digits of the colour are the alpha: 0x80 is 128 of 255, about 0.502.
  EXPECT_FLOAT_EQ(image->color().a, 128.0f / 255.0f);
  auto* button = close->GetComponent<engine::Button>();
  // The path "HUD/Close" names the button's own object, and the loader resolves it to the Image
  // found there.
  EXPECT_EQ(button->targetGraphic(), image);
  EXPECT_FALSE(button->interactable());
  // The close box sits in the top-right corner of the screen, in pixels.
  EXPECT_TRUE(Near(image->screenRect(), {720, 560, 80, 40}));
  // At scale 2 the 40 x 20 units become 80 x 40 pixels, so the box spans 720 to 800 and 560 to
  // 600, and this point lies inside. The button is not interactable, yet its image is still hit.
  EXPECT_EQ(Names(events->RaycastAll({790, 590})), (std::vector<std::string>{"Close"}));
}

}  // namespace
