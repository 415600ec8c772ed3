// The credits run from top to bottom in 30 seconds of real time, rest a second and start again, and every
// showing starts at the top.

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "presentation/ui/CreditsScroller.h"
#include "support/EngineFixture.h"

namespace {

class CreditsScrollerTest : public test_support::EngineTest {
 protected:
  CreditsScrollerTest() {
    // A 100-high view over 1,100 of content: 1,000 to scroll.
    engine::GameObject* credits = engine::GameObject::Create("Credits");
    credits->SetActive(false);
    credits->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
    engine::GameObject* content = engine::GameObject::Create("Content");
    content->transform()->SetParent(credits->transform(), false);
    auto* rect = content->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({100, 1100});
    view = credits->AddComponent<engine::ScrollRect>();
    view->SetContent(rect);
    view->SetHorizontal(false);
    scroller = credits->AddComponent<CreditsScroller>();
    credits->SetActive(true);
    Frame(0);  // the first frame measures no time
  }

  engine::ScrollRect* view = nullptr;
  CreditsScroller* scroller = nullptr;
};

TEST_F(CreditsScrollerTest, RunsTopToBottomRestsASecondAndStartsAgain) {
  engine::Time::SetTimeScale(0);  // real time drives it, not game time
  struct Step {
    int seconds;  // advanced before checking
    float position;
  };
  // The restart drops the quarter second past the rest.
  const Step steps[] = {{0, 1}, {15, 0.5f}, {15, 0}, {1, 0}, {1, 1.0f - 0.75f / 30}};
  for (const Step& step : steps) {
    SCOPED_TRACE(scroller->time);
    for (int i = 0; i < step.seconds * 4; ++i) Frame(0.25);
    EXPECT_NEAR(view->verticalNormalizedPosition(), step.position, 1e-3f);
  }
}

TEST_F(CreditsScrollerTest, EveryShowingStartsAtTheTop) {
  for (int i = 0; i < 40; ++i) Frame(0.25);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 2.0f / 3, 1e-3f);
  scroller->gameObject()->SetActive(false);
  scroller->gameObject()->SetActive(true);
  EXPECT_EQ(scroller->time, 0);
  Frame(0);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1, 1e-3f);
}

}  // namespace
