// The client behaviour's input half: action notifications into the input record, the look sources of the
// live camera, and made-up input for automatic play and swarm clones.

#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Mouse.h"
#include "platform/input/OnScreenControl.h"
#include "platform/input/Touchscreen.h"
#include "platform/math/MathFormat.h"
#include "platform/services/Application.h"
#include "platform/services/Random.h"
#include "platform/services/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedControls.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "replication/InputState.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Button slots of the input record.
enum Slot : size_t {
  // The values are indices into the record's buttonDown, so renumbering one moves that button for
  // code that reads the record.
  SlotDPadUp = 0,
  SlotDPadDown = 1,
  SlotDPadLeft = 2,
  SlotDPadRight = 3,
  SlotNorth = 4,
  SlotEast = 5,
  SlotSouth = 6,
  SlotWest = 7,
  SlotThumbLeft = 8,
  SlotThumbRight = 9,
  SlotShoulderLeft = 10,
  SlotShoulderRight = 11,
  SlotTriggerLeft = 12,
  SlotTriggerRight = 13,
  SlotPrimary = 14,
  SlotSecondary = 15,
};

// A clone presses south about once every 52 s and east once every 104 s at 60 frames per second.
constexpr int kCloneSouthOdds = 3125;
constexpr int kCloneEastOdds = 6250;
// A clone's wandering: sideways sway of its forward walk.
constexpr float kCloneSway = 0.2f;
// Clones circling in place: degrees turned per frame and the slow backward step.
constexpr float kCircleTurnDegrees = 5;
const Vector2 kCircleMovement(0, -0.1f);
// Closer than this a clone walks along with the followed avatar, farther it only looks at it.
constexpr float kFollowDistance = 10;
// A clone's camera sits behind and above its avatar.
constexpr float kCloneCameraBack = 10;
const Vector3 kCloneCameraLift(0, 5, 0);
// Below this squared length a navigation input is the stick at rest.
constexpr float kNavigateDeadZoneSqr = 1e-10f;

// Real time, so press stamps and the sway keep advancing while the game clock stands still.
float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

// Null until there is a client state; the helpers below then drop the input but still update the
// flags in ClientBehaviour.
InputState* InputOf(ClientCore& core) { return core.clientState ? &core.clientState->inputState : nullptr; }

// A slot holds the time of the press while the button is down and 0 once it is up.
void SetSlot(ClientCore& core, size_t slot, float value) {
  if (InputState* record = InputOf(core)) record->buttonDown[slot] = value;
}

// Fractions make the record independent of the resolution: pixel 480 on a screen 1920 wide becomes
// 0.25.
Vector2 ScreenFraction(const Vector2& pixels) {
  return {pixels.x / static_cast<float>(engine::Screen::width()),
          pixels.y / static_cast<float>(engine::Screen::height())};
}

// Both refer to the same live action.
bool SameAction(const InputActionReference& a, const InputActionReference& b) {
  // Two empty references are not the same action, so a provider without a touch source never
  // matches.
  const auto action = a.lock();
  return action && action == b.lock();
}

Vector2 TouchPosition(int index) {
  const engine::Touchscreen* screen = engine::Touchscreen::current();
  return screen ? screen->touch(index).position().ReadVector2() : Vector2();
}

// Without a mouse the caller's last known position stands.
Vector2 MousePosition(const Vector2& fallback) {
  const engine::Mouse* mouse = engine::Mouse::current();
  return mouse ? mouse->position().ReadVector2() : fallback;
}

// Touches 0 and 1 share their handling; the other touch decides whether this one is a second finger.
struct TrackedTouch {
  // The members below refer to fields of ClientBehaviour, so a TrackedTouch passed by value still
  // changes the real state. It is built anew for each call and must not outlive the behaviour.
  int index;
  bool& down;
  // Over any interface element at all, which keeps the touch from turning the camera.
  bool& overUI;
  // True while this touch drives the primary slot and touchNow. A second finger and a touch on a
  // handled control have it false.
  bool& tracking;
  Vector2& position;
  const InputActionReference& look;
  const bool& otherTracking;
};

// The last member is the other touch's flag, here and in Touch1Of; that crossing is what lets
// either finger be the second one.
TrackedTouch Touch0Of(ClientBehaviour& c) {
  return {0, c.touch0, c.touch0UI, c.touch0Tracking, c.touch0pos, c.look_touch0, c.touch1Tracking};
}

TrackedTouch Touch1Of(ClientBehaviour& c) {
  return {1, c.touch1, c.touch1UI, c.touch1Tracking, c.touch1pos, c.look_touch1, c.touch0Tracking};
}

// A touch that begins off the interface turns the camera unless another touch already does.
void ClaimTouchLook(ClientBehaviour& c, bool overUI, const InputActionReference& look) {
  CombinedLookInputProvider* provider = c.wsInputProvider.get();
  // The first finger keeps the look until it is released. A finger already down does not take over
  // then, since claiming happens at the start of a touch.
  if (!overUI && provider && !provider->XYAxis_Touch.lock()) provider->XYAxis_Touch = look;
}

void ReleaseTouchLook(ClientBehaviour& c, const InputActionReference& look) {
  CombinedLookInputProvider* provider = c.wsInputProvider.get();
  // Only the owner may clear the source; otherwise lifting one finger would stop the look that
  // another one is steering.
  if (provider && SameAction(provider->XYAxis_Touch, look)) provider->XYAxis_Touch.reset();
}

// Makes two separate decisions: any interface element blocks the camera look, but only a handled
// one blocks the press. A touch on a plain panel therefore still presses a slot without turning
// the view.
void StartTrackedTouch(ClientBehaviour& c, TrackedTouch t) {
  t.down = true;
  t.position = TouchPosition(t.index);
  t.overUI = c.IsTouchOverUIObject(t.position);
  ClaimTouchLook(c, t.overUI, t.look);
  const bool handled = c.IsTouchOverAlreadyHandledObject(t.position);
  t.tracking = !handled;
  if (handled) return;
  // With the other finger already tracked, this one presses the secondary slot and gives up
  // tracking, so that touchNow and touchBegin stay with the first finger.
  if (t.otherTracking) {
    SetSlot(c, SlotSecondary, Now());
    t.tracking = false;
    return;
  }
  SetSlot(c, SlotPrimary, Now());
  if (InputState* record = InputOf(c)) {
    record->touchNow = ScreenFraction(t.position);
    // Begin and current position start out equal, so a drag has length zero until the finger
    // moves; UpdateTrackedTouch then changes touchNow alone.
    record->touchBegin = record->touchNow;
  }
}

void UpdateTrackedTouch(ClientBehaviour& c, TrackedTouch t) {
  // Refreshed for untracked touches too, because the debug text shows their position.
  t.position = TouchPosition(t.index);
  if (!t.tracking) return;
  if (InputState* record = InputOf(c)) record->touchNow = ScreenFraction(t.position);
}

void CancelTrackedTouch(ClientBehaviour& c, TrackedTouch t) {
  // The tracking flag tells which slot this touch may have pressed, so it must be read before it
  // is cleared below.
  SetSlot(c, t.tracking ? SlotPrimary : SlotSecondary, 0);
  ReleaseTouchLook(c, t.look);
  t.down = false;
  t.overUI = false;
  t.tracking = false;
}

// Mouse buttons: a press off the handled interface is reported as a touch at the pointer.
void StartMouseButton(ClientBehaviour& c, bool& held, bool& tracking, size_t slot) {
  // Set even when the press lands on a handled control: UpdateInput then keeps the pointer
  // position fresh, while the tracking flag keeps it out of the record.
  held = true;
  c.mousepos = MousePosition(c.mousepos);
  const bool handled = c.IsTouchOverAlreadyHandledObject(c.mousepos);
  tracking = !handled;
  if (handled) return;
  SetSlot(c, slot, Now());
  if (InputState* record = InputOf(c)) {
    record->touchNow = ScreenFraction(c.mousepos);
    record->touchBegin = record->touchNow;
  }
}

void CancelMouseButton(ClientBehaviour& c, bool& held, bool& tracking, size_t slot) {
  SetSlot(c, slot, 0);
  tracking = false;
  held = false;
}

// The member pointer selects the record's left or right trigger value, so both sides share this
// code. The slot gets the press time, the value how far the trigger is pulled.
void StartTrigger(ClientBehaviour& c, bool& held, float InputState::*value, size_t slot,
                  const ClientBehaviour::CallbackContext& context) {
  held = true;
  SetSlot(c, slot, Now());
  if (InputState* record = InputOf(c)) record->*value = context.ReadValue<float>();
}

// The started notification gives just the first value; this poll, run from UpdateInput while the
// trigger is held, follows the pull after that.
void UpdateTrigger(ClientBehaviour& c, const InputActionReference& action, float InputState::*value) {
  const auto live = action.lock();
  InputState* record = InputOf(c);
  if (live && record) record->*value = live->ReadValue<float>();
}

void CancelTrigger(ClientBehaviour& c, bool& held, float InputState::*value, size_t slot) {
  SetSlot(c, slot, 0);
  // Polling ends with the held flag, so without this the record would keep the last pull.
  if (InputState* record = InputOf(c)) record->*value = 0;
  held = false;
}

// Builds one line of the debug text: "Tr" for a tracked touch, "UI" for one over the interface,
// "L" for the one turning the camera. The tracking pointer is null for the third finger, which has
// no such flag.
std::string TouchLine(int number, const Vector2& position, const bool* tracking, bool overUI, bool looking) {
  std::string line = std::to_string(number) + ":" + engine::ToString(position);
  if (tracking && *tracking) line += " Tr";
  if (overUI) line += " UI";
  if (looking) line += " L";
  return line + "\n";
}

}  // namespace

// --- enable and disable ---

void ClientBehaviour::OnEnable() {
  // Clones get their input made up in UpdateInput, so they neither create controls nor subscribe.
  // The enabling and disabling methods below repeat this test.
  if (swarm && !isFirstInstance()) return;
  engine::GameObject* camera = objCamera.get();
  wsInputProvider = camera ? camera->GetComponent<CombinedLookInputProvider>() : nullptr;
  PC = std::make_unique<CombinedControls>();

  using Handler = void (ClientBehaviour::*)(const CallbackContext&);
  // Records the action with both subscription tokens, since OnDisable needs all three to undo the
  // pair. The handlers capture this object, so they must not stay subscribed beyond its life.
  const auto subscribe = [this](engine::InputAction* action, Handler started, Handler canceled) {
    subscriptions_.push_back(
        {action, action->started().Subscribe([this, started](const CallbackContext& c) { (this->*started)(c); }),
         action->canceled().Subscribe([this, canceled](const CallbackContext& c) { (this->*canceled)(c); })});
  };
  const CombinedControls::PlayerActions player = PC->Player();
  // Started and canceled are enough: they set and clear the state, and whatever changes in between
  // is polled by UpdateInput.
  subscribe(player.DPad_Up(), &ClientBehaviour::StartedDPad_Up, &ClientBehaviour::CancelDPad_Up);
  subscribe(player.DPad_Right(), &ClientBehaviour::StartedDPad_Right, &ClientBehaviour::CancelDPad_Right);
  subscribe(player.DPad_Down(), &ClientBehaviour::StartedDPad_Down, &ClientBehaviour::CancelDPad_Down);
  subscribe(player.DPad_Left(), &ClientBehaviour::StartedDPad_Left, &ClientBehaviour::CancelDPad_Left);
  subscribe(player.Button_North(), &ClientBehaviour::StartedButton_North, &ClientBehaviour::CancelButton_North);
  subscribe(player.Button_East(), &ClientBehaviour::StartedButton_East, &ClientBehaviour::CancelButton_East);
  subscribe(player.Button_South(), &ClientBehaviour::StartedButton_South, &ClientBehaviour::CancelButton_South);
  subscribe(player.Button_West(), &ClientBehaviour::StartedButton_West, &ClientBehaviour::CancelButton_West);
  subscribe(player.ThumbStick_Left(), &ClientBehaviour::StartedThumbStick_Left,
            &ClientBehaviour::CancelThumbStick_Left);
  subscribe(player.ThumbStick_Right(), &ClientBehaviour::StartedThumbStick_Right,
            &ClientBehaviour::CancelThumbStick_Right);
  subscribe(player.Shoulder_Left(), &ClientBehaviour::StartedShoulder_Left, &ClientBehaviour::CancelShoulder_Left);
  subscribe(player.Shoulder_Right(), &ClientBehaviour::StartedShoulder_Right, &ClientBehaviour::CancelShoulder_Right);
  subscribe(player.Trigger_Left(), &ClientBehaviour::StartedTrigger_Left, &ClientBehaviour::CancelTrigger_Left);
  subscribe(player.Trigger_Right(), &ClientBehaviour::StartedTrigger_Right, &ClientBehaviour::CancelTrigger_Right);
  subscribe(player.Touch0(), &ClientBehaviour::StartedTouch0, &ClientBehaviour::CancelTouch0);
  subscribe(player.Touch1(), &ClientBehaviour::StartedTouch1, &ClientBehaviour::CancelTouch1);
  subscribe(player.Touch2(), &ClientBehaviour::StartedTouch2, &ClientBehaviour::CancelTouch2);
  subscribe(player.LMB(), &ClientBehaviour::StartedLMB, &ClientBehaviour::CancelLMB);
  subscribe(player.RMB(), &ClientBehaviour::StartedRMB, &ClientBehaviour::CancelRMB);

  // These belong to the controls created above, which OnDisable destroys, so they are fetched
  // again on each enable.
  move = PC->Reference(player.Move());
  look_mouse = PC->Reference(player.Look_Mouse());
  look_stick = PC->Reference(player.Look_Stick());
  look_touch0 = PC->Reference(player.Look_Touch0());
  look_touch1 = PC->Reference(player.Look_Touch1());
  look_touch2 = PC->Reference(player.Look_Touch2());
  trigger_left = PC->Reference(player.Trigger_Left());
  trigger_right = PC->Reference(player.Trigger_Right());

  // Comes last because it hands look_stick and look_mouse to the provider, which must be the
  // references just fetched.
  EnablePlayerControls();
}

void ClientBehaviour::OnDisable() {
  if ((swarm && !isFirstInstance()) || !PC) return;
  // The stored actions come from PC, so unsubscribing has to happen before PC is reset below.
  for (const Subscription& s : subscriptions_) {
    s.action->started().Unsubscribe(s.started);
    s.action->canceled().Unsubscribe(s.canceled);
  }
  subscriptions_.clear();
  PC->Player().Disable();
  PC->UI().Disable();
  PC.reset();
}

// Also the second half of a camera switch: it wires the stick and, if allowed, the mouse into
// whichever provider wsInputProvider now names. The touch source starts empty and waits for a new
// touch to claim it.
void ClientBehaviour::EnablePlayerControls() {
  if ((swarm && !isFirstInstance()) || !PC) return;
  PC->Player().Enable();
  PC->UI().Enable();
  if (CombinedLookInputProvider* provider = wsInputProvider.get()) {
    provider->XYAxis_Touch.reset();
    provider->XYAxis_Stick = look_stick;
    provider->XYAxis_Mouse = mouseLookEnabled ? look_mouse : InputActionReference();
  }
}

void ClientBehaviour::DisablePlayerControls() {
  if ((swarm && !isFirstInstance()) || !PC) return;
  // The UI actions stay enabled, unlike in OnDisable, so the interface keeps its input during a
  // camera switch.
  PC->Player().Disable();
  if (CombinedLookInputProvider* provider = wsInputProvider.get()) {
    provider->XYAxis_Touch.reset();
    provider->XYAxis_Stick.reset();
    provider->XYAxis_Mouse.reset();
  }
}

void ClientBehaviour::EnableMouseLook(bool enabled) {
  // Remembered as well as applied, because EnablePlayerControls consults the flag when another
  // camera's provider takes over.
  mouseLookEnabled = enabled;
  if (CombinedLookInputProvider* provider = wsInputProvider.get())
    provider->XYAxis_Mouse = enabled ? look_mouse : InputActionReference();
}

// --- plain buttons ---

void ClientBehaviour::StartedDPad_Up(const CallbackContext&) { SetSlot(*this, SlotDPadUp, Now()); }
// Every pair in this section follows one pattern: started stamps the slot with the current time,
// canceled puts it back to 0. The context is not needed, as these buttons carry no value.
void ClientBehaviour::CancelDPad_Up(const CallbackContext&) { SetSlot(*this, SlotDPadUp, 0); }
void ClientBehaviour::StartedDPad_Down(const CallbackContext&) { SetSlot(*this, SlotDPadDown, Now()); }
void ClientBehaviour::CancelDPad_Down(const CallbackContext&) { SetSlot(*this, SlotDPadDown, 0); }
void ClientBehaviour::StartedDPad_Left(const CallbackContext&) { SetSlot(*this, SlotDPadLeft, Now()); }
void ClientBehaviour::CancelDPad_Left(const CallbackContext&) { SetSlot(*this, SlotDPadLeft, 0); }
void ClientBehaviour::StartedDPad_Right(const CallbackContext&) { SetSlot(*this, SlotDPadRight, Now()); }
void ClientBehaviour::CancelDPad_Right(const CallbackContext&) { SetSlot(*this, SlotDPadRight, 0); }
void ClientBehaviour::StartedButton_North(const CallbackContext&) { SetSlot(*this, SlotNorth, Now()); }
void ClientBehaviour::CancelButton_North(const CallbackContext&) { SetSlot(*this, SlotNorth, 0); }
void ClientBehaviour::StartedButton_East(const CallbackContext&) { SetSlot(*this, SlotEast, Now()); }
void ClientBehaviour::CancelButton_East(const CallbackContext&) { SetSlot(*this, SlotEast, 0); }
void ClientBehaviour::StartedButton_South(const CallbackContext&) { SetSlot(*this, SlotSouth, Now()); }
void ClientBehaviour::CancelButton_South(const CallbackContext&) { SetSlot(*this, SlotSouth, 0); }
void ClientBehaviour::StartedButton_West(const CallbackContext&) { SetSlot(*this, SlotWest, Now()); }
void ClientBehaviour::CancelButton_West(const CallbackContext&) { SetSlot(*this, SlotWest, 0); }
void ClientBehaviour::StartedThumbStick_Left(const CallbackContext&) { SetSlot(*this, SlotThumbLeft, Now()); }
void ClientBehaviour::CancelThumbStick_Left(const CallbackContext&) { SetSlot(*this, SlotThumbLeft, 0); }
void ClientBehaviour::StartedThumbStick_Right(const CallbackContext&) { SetSlot(*this, SlotThumbRight, Now()); }
void ClientBehaviour::CancelThumbStick_Right(const CallbackContext&) { SetSlot(*this, SlotThumbRight, 0); }
void ClientBehaviour::StartedShoulder_Left(const CallbackContext&) { SetSlot(*this, SlotShoulderLeft, Now()); }
void ClientBehaviour::CancelShoulder_Left(const CallbackContext&) { SetSlot(*this, SlotShoulderLeft, 0); }
void ClientBehaviour::StartedShoulder_Right(const CallbackContext&) { SetSlot(*this, SlotShoulderRight, Now()); }
void ClientBehaviour::CancelShoulder_Right(const CallbackContext&) { SetSlot(*this, SlotShoulderRight, 0); }

// --- triggers ---

void ClientBehaviour::StartedTrigger_Left(const CallbackContext& context) {
  StartTrigger(*this, triggerLeft, &InputState::triggerLeft, SlotTriggerLeft, context);
}
void ClientBehaviour::CancelTrigger_Left(const CallbackContext&) {
  CancelTrigger(*this, triggerLeft, &InputState::triggerLeft, SlotTriggerLeft);
}
void ClientBehaviour::StartedTrigger_Right(const CallbackContext& context) {
  StartTrigger(*this, triggerRight, &InputState::triggerRight, SlotTriggerRight, context);
}
void ClientBehaviour::CancelTrigger_Right(const CallbackContext&) {
  CancelTrigger(*this, triggerRight, &InputState::triggerRight, SlotTriggerRight);
}
// UpdateInput calls this while triggerLeft is set, that is between StartTrigger and CancelTrigger.
void ClientBehaviour::UpdateTrigger_Left() { UpdateTrigger(*this, trigger_left, &InputState::triggerLeft); }
void ClientBehaviour::UpdateTrigger_Right() { UpdateTrigger(*this, trigger_right, &InputState::triggerRight); }

// --- mouse ---

void ClientBehaviour::StartedLMB(const CallbackContext&) { StartMouseButton(*this, lmb, lmbTracking, SlotPrimary); }
void ClientBehaviour::CancelLMB(const CallbackContext&) { CancelMouseButton(*this, lmb, lmbTracking, SlotPrimary); }
void ClientBehaviour::StartedRMB(const CallbackContext&) { StartMouseButton(*this, rmb, rmbTracking, SlotSecondary); }
void ClientBehaviour::CancelRMB(const CallbackContext&) { CancelMouseButton(*this, rmb, rmbTracking, SlotSecondary); }

void ClientBehaviour::UpdateMousePosition() {
  mousepos = MousePosition(mousepos);
  // A press that began on a handled control moves the remembered pointer but not the record's
  // touch position.
  if (!lmbTracking && !rmbTracking) return;
  if (InputState* record = InputOf(*this)) record->touchNow = ScreenFraction(mousepos);
}

// --- touches ---

void ClientBehaviour::StartedTouch0(const CallbackContext&) { StartTrackedTouch(*this, Touch0Of(*this)); }
void ClientBehaviour::CancelTouch0(const CallbackContext&) { CancelTrackedTouch(*this, Touch0Of(*this)); }
void ClientBehaviour::UpdateTouch0() { UpdateTrackedTouch(*this, Touch0Of(*this)); }
void ClientBehaviour::StartedTouch1(const CallbackContext&) { StartTrackedTouch(*this, Touch1Of(*this)); }
void ClientBehaviour::CancelTouch1(const CallbackContext&) { CancelTrackedTouch(*this, Touch1Of(*this)); }
void ClientBehaviour::UpdateTouch1() { UpdateTrackedTouch(*this, Touch1Of(*this)); }

// The third finger only looks; it never presses a slot.
void ClientBehaviour::StartedTouch2(const CallbackContext&) {
  touch2 = true;
  touch2pos = TouchPosition(2);
  // No test for handled controls is needed here, since this finger presses nothing; being off the
  // interface is all that the look asks for.
  touch2UI = IsTouchOverUIObject(touch2pos);
  ClaimTouchLook(*this, touch2UI, look_touch2);
}

void ClientBehaviour::CancelTouch2(const CallbackContext&) {
  ReleaseTouchLook(*this, look_touch2);
  touch2 = false;
  touch2UI = false;
}

void ClientBehaviour::UpdateTouch2() { touch2pos = TouchPosition(2); }

// --- interface queries ---

bool ClientBehaviour::IsTouchOverUIObject(Vector2 position) {
  const engine::EventSystem* events = engine::EventSystem::current();
  // Any hit counts, whether or not the element reacts to input. Without an event system nothing
  // counts as interface.
  return events && !events->RaycastAll(position).empty();
}

// Narrower than IsTouchOverUIObject: a hit counts if it is an on-screen control or one of the
// HUD's listed interactable objects. Those act on the touch themselves, so the caller must not
// report it as a press as well.
bool ClientBehaviour::IsTouchOverAlreadyHandledObject(Vector2 position) {
  const engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return false;
  const HUDUI* hud = hudUI.get();
  for (const engine::RaycastResult& hit : events->RaycastAll(position)) {
    if (!hit.gameObject) continue;
    if (hit.gameObject->GetComponent<engine::OnScreenControl>()) return true;
    // Without a HUD the on-screen controls are still recognised, so the loop goes on.
    if (!hud) continue;
    // The hit object itself has to be listed; a hit on a child of a listed object does not match.
    for (const engine::Ref<engine::GameObject>& listed : hud->allInteractableUIGameObjects)
      if (listed.get() == hit.gameObject) return true;
  }
  return false;
}

void ClientBehaviour::OnFirstNavigate(const CallbackContext& context) {
  // The limit is squared like the length it is compared with: 1e-10 stands for a deflection of
  // 0.00001.
  if (context.ReadValue<Vector2>().sqrMagnitude() >= kNavigateDeadZoneSqr) UIState::OnFirstNavigate();
}

// A submit has no direction to test, so it counts at once.
void ClientBehaviour::OnFirstNavigateSubmit(const CallbackContext&) { UIState::OnFirstNavigate(); }

// --- the frame ---

void ClientBehaviour::UpdateInput() {
  // Runs in three stages: the first instance reads its devices, automatic play adds or makes up
  // movement, and clones then get buttons, heading and camera. Later stages build on the movement
  // left by earlier ones, so their order must stay.
  InputState* record = InputOf(*this);
  if (!record) return;
  const bool first = isFirstInstance();

  if (first) {
    // Until the first sync the stick is not read. Afterwards the movement is overwritten here each
    // frame, which matters because UpdateAutoPlay adds its direction to what it finds.
    if (firstSyncAcquired)
      if (const auto action = move.lock()) record->movement = action->ReadValue<Vector2>();
    // The flags set by the started handlers decide what is polled, so idle devices cost nothing.
    if (touch0) UpdateTouch0();
    if (touch1) UpdateTouch1();
    if (touch2) UpdateTouch2();
    if (lmb || rmb) UpdateMousePosition();
    if (triggerLeft) UpdateTrigger_Left();
    if (triggerRight) UpdateTrigger_Right();
  }

  if (autoPlay) {
    if (first) {
      UpdateAutoPlay(clientState->objAvatar.get());
    } else {
      const float t = Now();
      // At the peak of the sway (0.2, 1) is scaled to about (0.196, 0.981), so the clone's speed
      // does not vary with the sway.
      record->movement = Vector2(kCloneSway * std::sin(t), 1).normalized();
    }
  }

  if (!first) {
    // On all but the winning frames the slot is set back to 0, so a made-up press lasts a single
    // frame unless the draw wins twice running.
    record->buttonDown[SlotSouth] = engine::Random::Range(0, kCloneSouthOdds) == 0 ? Now() : 0;
    record->buttonDown[SlotEast] = engine::Random::Range(0, kCloneEastOdds) == 0 ? Now() : 0;

    engine::GameObject* avatar = clientState->objAvatar.get();
    engine::GameObject* followed = swarmFollowAvatar.get();
    engine::GameObject* camera = clientState->objClientCamera.get();
    engine::Transform* view = camera ? camera->transform() : nullptr;
    // Steering needs both avatars; without them the heading and the movement stay as they are.
    if (avatar && followed) {
      if (runInCircles) {
        // The turn is per frame, not per second: 72 frames make a full circle, 1.2 s at 60 frames
        // per second.
        if (view) view->Rotate({0, kCircleTurnDegrees, 0});
        record->movement = kCircleMovement;
      } else if (Vector3::Distance(avatar->transform()->position(), followed->transform()->position()) <
                 kFollowDistance) {
        if (view) view->SetRotation(followed->transform()->rotation());
        // Keeps the speed but drops the sway: (0.196, 0.981) has length 1 and becomes (0, 1),
        // straight ahead along the heading just copied.
        record->movement = Vector2(0, record->movement.magnitude());
      } else if (view) {
        // The movement is left alone here, so under automatic play the forward walk set above
        // carries the clone towards the avatar it looks at.
        view->LookAt(followed->transform()->position(), Vector3::up());
      }
    }
    // Done after the heading is settled, because the offset is taken along the view's forward:
    // with a level view the camera ends up 10 behind the avatar and 5 above it.
    if (avatar && view)
      view->SetPosition(avatar->transform()->position() - kCloneCameraBack * view->forward() + kCloneCameraLift);
  }

  if (!engine::Application::isMobilePlatform()) return;
  const TouchScreenUI* screenUI = touchScreenUI.get();
  engine::TextLabel* text = screenUI ? screenUI->textDebug.get() : nullptr;
  // While the label is hidden the text is not built at all.
  if (!text || !text->gameObject()->activeInHierarchy()) return;
  const CombinedLookInputProvider* provider = wsInputProvider.get();
  // Compares with the provider's current touch source, so at most one finger's line carries the
  // mark as long as the three look actions differ.
  const auto looking = [provider](const InputActionReference& look) {
    return provider && SameAction(provider->XYAxis_Touch, look);
  };
  std::string lines;
  if (touch0) lines += TouchLine(1, touch0pos, &touch0Tracking, touch0UI, looking(look_touch0));
  if (touch1) lines += TouchLine(2, touch1pos, &touch1Tracking, touch1UI, looking(look_touch1));
  if (touch2) lines += TouchLine(3, touch2pos, nullptr, touch2UI, looking(look_touch2));
  // Also reached with no finger down, when the empty text clears the lines of the last touches.
  text->SetText(std::move(lines));
}
