/*
 * Registers the game's component types by calling StaticType() on one class after another, and
 * hands two groups to helpers: RegisterSyncTypes in the middle of the list and
 * VantrelSync::RegisterEventClasses at the end. Nothing is returned or kept here. The function has
 * to run before scene content is loaded or packets are decoded, since both look types up rather
 * than naming the classes in code. A new component that content refers to by name needs its own
 * line in this list, unless one of the helpers covers it.
 */
#include "GameTypes.h"

#include "connection/RegionConfig.h"
#include "connection/RegionListUI.h"
#include "connection/WorldListUI.h"
#include "devtools/SwarmUI.h"
#include "diagnostics/ClientAnalytics.h"
#include "events/EventRegistration.h"
#include "events/RagDoll.h"
#include "events/SyncTypes.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/DoorControl.h"
#include "presentation/SquidWriggler.h"
#include "presentation/SquidWrigglerController.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/ActiveOnComponentProperty.h"
#include "presentation/ui/ActiveOnMouseCaptured.h"
#include "presentation/ui/ActiveOnOrientation.h"
#include "presentation/ui/ActiveOnTextNotEmpty.h"
#include "presentation/ui/ActiveOnTouchScreen.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/AvoidNotch.h"
#include "presentation/ui/BaseUI.h"
#include "presentation/ui/Billboard.h"
#include "presentation/ui/CreditsScroller.h"
#include "presentation/ui/MinQualityLevel.h"
#include "presentation/ui/ScrollingTextBox.h"
#include "presentation/ui/TextureScroller.h"
#include "presentation/ui/TipLandscape.h"
#include "presentation/ui/UIState.h"

void RegisterGameTypes() {
  ClientAnalytics::StaticType();
  UIState::StaticType();
  ActiveOnUIState::StaticType();
  ActiveOnOrientation::StaticType();
  ActiveOnTouchScreen::StaticType();
  ActiveOnTextNotEmpty::StaticType();
  ActiveOnComponentProperty::StaticType();
  ActiveOnMouseCaptured::StaticType();
  AvoidNotch::StaticType();
  BaseUI::StaticType();
  ScrollingTextBox::StaticType();
  MinQualityLevel::StaticType();
  Billboard::StaticType();
  TextureScroller::StaticType();
  CreditsScroller::StaticType();
  TipLandscape::StaticType();
  RegisterSyncTypes();
  VantrelSync::RagDoll::StaticType();
  SquidWriggler::StaticType();
  SquidWrigglerController::StaticType();
  DoorControl::StaticType();
  CombinedLookInputProvider::StaticType();
  TouchScreenUI::StaticType();
  HUDUI::StaticType();
  SwarmUI::StaticType();
  ClientBehaviour::StaticType();
  RegionConfig::StaticType();
  RegionListUI::StaticType();
  WorldListUI::StaticType();
  // Event classes are found by the type code in a packet, not by a component name, so they have
  // their own registration call, which the event and content-free users of the decoders can also
  // make alone.
  VantrelSync::RegisterEventClasses();
}
