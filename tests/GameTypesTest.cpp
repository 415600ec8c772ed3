// Content and the decoders find the game's types by name and by type code once they are registered.

#include <gtest/gtest.h>

#include "GameTypes.h"
#include "events/SceneEvent.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/TypeRegistry.h"

// The names are plain strings, so a renamed or unregistered component shows up here and not when
// compiling.
TEST(GameTypesTest, ComponentsByNameAndEventsByCodeAfterRegistration) {
  RegisterGameTypes();
  RegisterGameTypes();  // twice is harmless
  for (const char* name :
       {"ClientAnalytics", "VantrelSyncReceiver", "VantrelSyncTransform", "VantrelSyncAnimator", "VantrelSyncAvatar",
        "ReplayAwareMonoBehaviour", "UIState", "ActiveOnTouchScreen", "ActiveOnTextNotEmpty",
        "ActiveOnComponentProperty", "ActiveOnMouseCaptured", "AvoidNotch", "BaseUI", "ScrollingTextBox",
        "MinQualityLevel", "Billboard", "TextureScroller", "CreditsScroller", "TipLandscape"}) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
    // Stops the test before a null type is dereferenced below.
    ASSERT_NE(type, nullptr) << name;
    EXPECT_TRUE(type->canCreate()) << name;
  }
  // The codes from 0 to 22 must have no gap, and each created event must carry the code it was
  // asked for. The cast to int prints a number, where a uint8_t would print as a character.
  for (uint8_t code = 0; code <= 22; ++code) {
    const auto event = VantrelSync::SceneEvent::CreateEvent(code);
    ASSERT_NE(event, nullptr) << int{code};
    EXPECT_EQ(event->type, code);
  }
}
