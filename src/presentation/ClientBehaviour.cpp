/*
 * Registers the client component's scene-set fields and callable methods with reflection, and
 * holds its construction, destruction and static reset. The input, camera, room and automatic-play
 * work is implemented elsewhere.
 */
#include "presentation/ClientBehaviour.h"

#include "events/VantrelSyncRoom.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/DoorControl.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedControls.h"
#include "presentation/input/CombinedLookInputProvider.h"

// The strings are the names reflection knows the members by, so they should stay the same when a
// C++ member is renamed.
VANTREL_REFLECT(ClientBehaviour) {
  type.Field("touchScreenUI", &ClientBehaviour::touchScreenUI);
  type.Field("hudUI", &ClientBehaviour::hudUI);
  type.Field("mouseLookEnabled", &ClientBehaviour::mouseLookEnabled);
  type.Field("objCameraSpectator", &ClientBehaviour::objCameraSpectator);
  type.Field("vFOVLandscape", &ClientBehaviour::vFOVLandscape);
  type.Field("vFOVLandscapeSpectator", &ClientBehaviour::vFOVLandscapeSpectator);
  type.Field("ArenaCulling", &ClientBehaviour::ArenaCulling);
  type.Field("dropdownGraphicsQuality", &ClientBehaviour::dropdownGraphicsQuality);
  type.Field("labelGraphicsQuality", &ClientBehaviour::labelGraphicsQuality);
  type.Method("EnableMouseLook", &ClientBehaviour::EnableMouseLook);
  type.Method("OnFirstNavigate", &ClientBehaviour::OnFirstNavigate);
  type.Method("OnFirstNavigateSubmit", &ClientBehaviour::OnFirstNavigateSubmit);
  type.Method("OnQualityChanged", &ClientBehaviour::OnQualityChanged);
}

// Out of line: the action set is an incomplete type in the header.
ClientBehaviour::ClientBehaviour() = default;
// Destroying PC deletes the action set, which needs the complete type from the CombinedControls
// include.
ClientBehaviour::~ClientBehaviour() = default;

// The reference is shared by all instances and is not tied to the lifetime of one, so it has to be
// cleared separately.
void ClientBehaviour::ResetStatics() { swarmFollowAvatar = nullptr; }
