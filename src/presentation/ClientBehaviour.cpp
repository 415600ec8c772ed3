#include "presentation/ClientBehaviour.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/DoorControl.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedControls.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "events/VantrelSyncRoom.h"

VANTREL_REFLECT(ClientBehaviour) {}

// Out of line: the action set is an incomplete type in the header.
ClientBehaviour::ClientBehaviour() = default;
ClientBehaviour::~ClientBehaviour() = default;

void ClientBehaviour::ResetStatics() { swarmFollowAvatar = nullptr; }
