// The client behaviour's input half on injected devices: button slots and triggers, movement before and
// after the first clock synchronisation, touches over the interface and over handled controls, two
// fingers, the mouse as a touch, the look sources of the live camera, the disable step, swarm clones'
// made-up input, the touch debug text on phones and the first navigation input.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/OnScreenControl.h"
#include "platform/input/OnScreenStick.h"
#include "platform/input/Touchscreen.h"
#include "platform/services/Application.h"
#include "platform/services/Random.h"
#include "platform/services/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedControls.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"
#include "support/InterfaceObjects.h"

using engine::InputSystem;
using engine::Key;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// The client behaviour without the core's connection work: its own client state, the input capture run
// every frame as the core runs it while connected, and nothing else of the frame loop.
class InputClient : public ClientBehaviour {
 public:
  void Start() override {}

 protected:
  // Creates the state that input() dereferences, so no helper reading input may run until
  // MakeClient has woken the component.
  void Awake() override { clientState = std::make_unique<ClientState>(); }
  // One call per Frame(). The clone tests also call UpdateInput directly, which takes an input
  // step without advancing the frame clock.
  void Update() override { UpdateInput(); }
  void LateUpdate() override {}
  void OnDestroy() override {}
};

// Width and height differ, so a result divided by the wrong side of the screen would not match the
// expected fraction.
constexpr int kWidth = 1000;
constexpr int kHeight = 500;
// Finger ids as a phone reports them.
constexpr int kFingerA = 11;
constexpr int kFingerB = 12;
// Screen regions of the fixture's interface: an on-screen stick, a listed heads-up button, a plain panel.
const engine::Rect kStickBox(0, 0, 200, 200);
// Corner first, then size: this box spans x 800 to 1000 and y 0 to 100, with kOnHudButton (900,
// 50) at its centre.
const engine::Rect kHudButtonBox(800, 0, 200, 100);
const engine::Rect kPanelBox(800, 400, 200, 100);
const Vector2 kOnStick(100, 100);
const Vector2 kOnHudButton(900, 50);
const Vector2 kOnPanel(900, 450);
// Both open points lie outside the three boxes. As fractions of the screen they are (0.4, 0.5) and
// (0.6, 0.6).
const Vector2 kOpenA(400, 250);
const Vector2 kOpenB(600, 300);

class ClientInputTest : public test_support::EngineTest {
 protected:
  ClientInputTest() {
    // Devices, the event system and the client's switches live in statics, so they are cleared
    // before anything is built on them.
    ResetAll();
    engine::Screen::SetResolution(kWidth, kHeight);
    keyboard = InputSystem::AddDevice<engine::Keyboard>();
    mouse = InputSystem::AddDevice<engine::Mouse>();
    gamepad = InputSystem::AddDevice<engine::Gamepad>();
    touchscreen = InputSystem::AddDevice<engine::Touchscreen>();

    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    canvasObject->AddComponent<engine::GraphicRaycaster>();
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    stick = MakeImage("MoveStick", canvasObject, kStickBox);
    // The object stays inactive until the control path is set, so the stick component is first
    // enabled with its path in place.
    stick->SetActive(false);
    stick->AddComponent<engine::OnScreenStick>()->SetControlPath("<Gamepad>/leftStick");
    stick->SetActive(true);
    hudButton = MakeImage("Chat", canvasObject, kHudButtonBox);
    MakeImage("Panel", canvasObject, kPanelBox);

    // The display's hooks are not under test: it only lends its list of interactive objects.
    engine::GameObject* hudObject = engine::GameObject::Create("HUD");
    hudObject->SetActive(false);
    hud = hudObject->AddComponent<HUDUI>();
    // This entry is what separates the button from the plain panel. Both are images on the same
    // canvas, but a press on a listed object is left to that control and fills no touch slot.
    hud->allInteractableUIGameObjects.emplace_back(hudButton);

    cameraObject = engine::GameObject::Create("Main Camera");
    provider = cameraObject->AddComponent<CombinedLookInputProvider>();
  }
  ~ClientInputTest() override {
    // The client goes first, and at once, so that its teardown runs while the devices and statics
    // it uses still exist. The pointer is null when a test built no client.
    if (clientObject) engine::Object::DestroyImmediate(clientObject);
    ResetAll();
  }

  // Runs before and after each test. Switches that tests set, such as swarm, autoPlay or
  // firstSyncAcquired, would otherwise carry over into the next one.
  static void ResetAll() {
    InputSystem::ResetStatics();
    engine::OnScreenControl::ResetStatics();
    engine::EventSystem::ResetStatics();
    engine::GraphicRaycaster::ResetStatics();
    engine::Screen::ResetStatics();
    engine::Application::ResetStatics();
    engine::Random::ResetStatics();
    ClientCore::ResetStatics();
    ClientStats::ResetStatics();
    ClientBehaviour::ResetStatics();
    UIState::ResetStatics();
  }

  static engine::GameObject* MakeImage(const std::string& name, engine::GameObject* parent, engine::Rect box) {
    engine::GameObject* object = test_support::MakeBox(name, parent, box);
    object->AddComponent<engine::Image>();
    return object;
  }

  // The scene sets the references before the component wakes.
  InputClient* MakeClient(bool firstInstance = true, bool withCamera = true) {
    clientObject = engine::GameObject::Create("Client");
    // Adding the component to an inactive object delays Awake until SetActive(true) below, after
    // the camera, display and instance flag have been assigned.
    clientObject->SetActive(false);
    client = clientObject->AddComponent<InputClient>();
    if (withCamera) client->objCamera = cameraObject;
    client->hudUI = hud;
    // With false here and ClientCore::swarm set, the client comes up as a clone without an action
    // set, which is how CloneInputTest uses it.
    client->recordStats = firstInstance;
    clientObject->SetActive(true);
    // One frame passes before the test begins, so checks start from a client that has already
    // updated once.
    Frame();
    return client;
  }

  InputState& input() { return client->clientState->inputState; }
  // A slot holds the time its press began, or zero while nothing is pressed. ButtonMask() shows
  // the same slots as bits.
  float slot(int i) { return input().buttonDown[static_cast<size_t>(i)]; }
  // Narrowed to float like the stored slot times, so that tests can compare the two exactly. That
  // also relies on the clock standing still between a frame and the checks after it.
  static float now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
  // The provider holds weak links to the actions, which the client's action set owns. The result
  // is null both when no action was assigned and when the set is gone, and the raw pointer must
  // not be kept beyond the set's life.
  engine::InputAction* touchLook() const { return provider->XYAxis_Touch.lock().get(); }
  engine::InputAction* mouseLook() const { return provider->XYAxis_Mouse.lock().get(); }
  engine::InputAction* stickLook() const { return provider->XYAxis_Stick.lock().get(); }
  // Dereferences PC, so it must not be called for a clone or while the client is disabled; PC is
  // null in both cases.
  CombinedControls::PlayerActions player() { return client->PC->Player(); }

  // Queues one touch event and runs one frame to deliver it. Two calls therefore never share a
  // frame, and now() afterwards is the time of that event's frame.
  void Finger(int id, TouchPhase phase, Vector2 at) {
    touchscreen->QueueTouch(id, phase, at);
    Frame();
  }

  // Touch positions are reported as fractions of the screen: pixel (400, 250) on the 1000 by 500
  // screen becomes (0.4, 0.5).
  static Vector2 Fraction(Vector2 pixels) { return {pixels.x / kWidth, pixels.y / kHeight}; }

  engine::Keyboard* keyboard = nullptr;
  engine::Mouse* mouse = nullptr;
  engine::Gamepad* gamepad = nullptr;
  engine::Touchscreen* touchscreen = nullptr;
  engine::GameObject* stick = nullptr;
  engine::GameObject* hudButton = nullptr;
  HUDUI* hud = nullptr;
  engine::GameObject* cameraObject = nullptr;
  CombinedLookInputProvider* provider = nullptr;
  engine::GameObject* clientObject = nullptr;
  InputClient* client = nullptr;
};

TEST_F(ClientInputTest, EachButtonHoldsItsSlotWithThePressTimeUntilReleased) {
  struct Case {
    Key key;
    int slot;
  };
  // The digit keys do not follow slot order: Digit2 fills slot 3, while Digit3 and Digit4 fill
  // slots 1 and 2.
  const Case cases[] = {
      {Key::Digit1, 0},    {Key::Digit3, 1},     {Key::Digit4, 2},   {Key::Digit2, 3},
      {Key::R, 4},         {Key::Q, 5},          {Key::Space, 6},    {Key::E, 7},
      {Key::LeftShift, 8}, {Key::RightShift, 9}, {Key::LeftAlt, 10}, {Key::RightAlt, 11},
  };
  MakeClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    keyboard->QueueKey(c.key, true);
    Frame();
    EXPECT_EQ(slot(c.slot), now());
    EXPECT_EQ(input().ButtonMask(), 1u << c.slot);
    // Remembered because the next frame moves the clock on. Comparing with now() again could not
    // tell a kept press time from one rewritten each frame.
    const float pressedAt = now();
    Frame();
    EXPECT_EQ(slot(c.slot), pressedAt) << "a held button keeps the time its press began";
    keyboard->QueueKey(c.key, false);
    Frame();
    EXPECT_EQ(input().ButtonMask(), 0u);
  }
  // The gamepad's own controls reach the same slots.
  InputSystem::QueueValue(gamepad->buttonSouth(), 1.0f);
  InputSystem::QueueValue(gamepad->dpad().down(), 1.0f);
  Frame();
  // South shares slot 6 with Space and down on the pad shares slot 1 with Digit3, giving the mask
  // 64 + 2 = 66 when both are held.
  EXPECT_EQ(input().ButtonMask(), (1u << 6) | (1u << 1));
}

TEST_F(ClientInputTest, TriggersFollowTheirPressureWhileHeld) {
  struct Case {
    const char* name;
    // Member pointers let one loop run the same steps on both triggers: this one picks the gamepad
    // control, the next the matching field of the input state.
    engine::ButtonControl& (engine::Gamepad::*control)() const;
    float InputState::*value;
    int slot;
  };
  const Case cases[] = {
      {"left", &engine::Gamepad::leftTrigger, &InputState::triggerLeft, 12},
      {"right", &engine::Gamepad::rightTrigger, &InputState::triggerRight, 13},
  };
  MakeClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ButtonControl& trigger = (gamepad->*c.control)();
    InputSystem::QueueValue(trigger, 0.25f);
    Frame();
    // A quarter pull is already enough to fill the slot; the analogue value is kept separately and
    // follows later changes in pressure.
    EXPECT_EQ(slot(c.slot), now());
    EXPECT_FLOAT_EQ(input().*c.value, 0.25f);
    InputSystem::QueueValue(trigger, 0.75f);
    Frame();
    EXPECT_FLOAT_EQ(input().*c.value, 0.75f);
    InputSystem::QueueValue(trigger, 0.0f);
    Frame();
    EXPECT_EQ(slot(c.slot), 0);
    EXPECT_EQ(input().*c.value, 0);
  }
  // The client's own held flags must drop with the release as well, or the pressure would go on
  // being read from a trigger nobody holds.
  EXPECT_FALSE(client->triggerLeft);
  EXPECT_FALSE(client->triggerRight);
  // A key on a trigger action presses fully.
  keyboard->QueueKey(Key::LeftCtrl, true);
  Frame();
  EXPECT_FLOAT_EQ(input().triggerLeft, 1);
}

TEST_F(ClientInputTest, MovementWaitsForTheFirstClockSynchronisation) {
  MakeClient();
  keyboard->QueueKey(Key::W, true);
  Frames(3);
  EXPECT_TRUE(input().movement.Equals(Vector2::zero()));
  // A non-zero marker is needed here: the zero seen above could also come from code that writes
  // zero each frame, while this value survives only if movement is not written at all.
  input().movement = {0.5f, 0};
  Frame();
  EXPECT_TRUE(input().movement.Equals({0.5f, 0})) << "left as it was";

  // The key has been down since before the synchronisation, so the next frame must pick up its
  // current value without a new press.
  ClientStats::firstSyncAcquired = true;
  Frame();
  EXPECT_TRUE(input().movement.Equals({0, 1}));
  keyboard->QueueKey(Key::W, false);
  // The key release and the stick push arrive in the same frame, and the stick's value replaces
  // the key's.
  InputSystem::QueueValue(gamepad->leftStick(), Vector2(-1, 0));
  Frame();
  EXPECT_TRUE(input().movement.Equals({-1, 0}));
}

TEST_F(ClientInputTest, WhereAFingerLandsDecidesItsSlotItsTrackingAndTheCameraTurn) {
  struct Case {
    const char* where;
    Vector2 at;
    bool overInterface;
    bool reported;  // presses slot 14 and moves touchNow
  };
  const Case cases[] = {
      {"open view", kOpenA, false, true},
      {"plain panel", kOnPanel, true, true},
      {"on-screen stick", kOnStick, true, false},
      {"listed heads-up control", kOnHudButton, true, false},
  };
  MakeClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Set outside the 0 to 1 range of real fractions, so an unreported touch is recognised by the
    // marker still being there.
    input().touchNow = input().touchBegin = {-1, -1};
    Finger(kFingerA, TouchPhase::Began, c.at);
    EXPECT_TRUE(client->touch0);
    EXPECT_TRUE(client->touch0pos.Equals(c.at));
    EXPECT_EQ(client->touch0UI, c.overInterface);
    EXPECT_EQ(client->touch0Tracking, c.reported);
    // The camera follows a finger that landed on open view. The panel counts as interface, so it
    // blocks the look even though its touch is still reported.
    EXPECT_EQ(touchLook(), c.overInterface ? nullptr : player().Look_Touch0());
    // Bit 14 is the primary touch. The stick and the listed button handle their own press, so for
    // them the mask stays empty.
    EXPECT_EQ(input().ButtonMask(), c.reported ? 1u << 14 : 0u);
    EXPECT_EQ(slot(14), c.reported ? now() : 0);
    const Vector2 begin = c.reported ? Fraction(c.at) : Vector2(-1, -1);
    EXPECT_TRUE(input().touchBegin.Equals(begin));
    EXPECT_TRUE(input().touchNow.Equals(begin));

    // For the open view the finger goes from (400, 250) to (430, 270), so touchNow becomes (0.43,
    // 0.54) while touchBegin stays at (0.4, 0.5).
    Finger(kFingerA, TouchPhase::Moved, c.at + Vector2(30, 20));
    EXPECT_TRUE(input().touchNow.Equals(c.reported ? Fraction(c.at + Vector2(30, 20)) : begin));
    EXPECT_TRUE(input().touchBegin.Equals(begin));

    Finger(kFingerA, TouchPhase::Ended, c.at + Vector2(30, 20));
    EXPECT_FALSE(client->touch0 || client->touch0UI || client->touch0Tracking);
    EXPECT_EQ(input().ButtonMask(), 0u);
    EXPECT_EQ(touchLook(), nullptr);
    Frame();  // the lifted finger frees its slot
  }
}

TEST_F(ClientInputTest, ASecondFingerPressesOnlySlot15) {
  MakeClient();
  Finger(kFingerA, TouchPhase::Began, kOpenA);
  // Taken before the second finger lands, because that call runs another frame and moves the
  // clock.
  const float primaryAt = now();
  Finger(kFingerB, TouchPhase::Began, kOpenB);
  EXPECT_EQ(slot(14), primaryAt);
  EXPECT_EQ(slot(15), now());
  EXPECT_FALSE(client->touch1Tracking);
  EXPECT_EQ(touchLook(), player().Look_Touch0()) << "the first finger keeps the camera";

  // The second finger has no tracking, so its drag must leave touchNow at the first finger's
  // position.
  Finger(kFingerB, TouchPhase::Moved, kOpenB + Vector2(50, 0));
  EXPECT_TRUE(input().touchNow.Equals(Fraction(kOpenA)));
  Finger(kFingerA, TouchPhase::Moved, kOpenA + Vector2(0, 40));
  // From (400, 250) up by 40 pixels gives (400, 290), reported as (0.4, 0.58).
  EXPECT_TRUE(input().touchNow.Equals(Fraction(kOpenA + Vector2(0, 40))));
  EXPECT_TRUE(input().touchBegin.Equals(Fraction(kOpenA)));

  Finger(kFingerB, TouchPhase::Ended, kOpenB);
  EXPECT_EQ(slot(15), 0);
  EXPECT_EQ(slot(14), primaryAt);
  EXPECT_EQ(touchLook(), player().Look_Touch0());
}

TEST_F(ClientInputTest, WhenThePrimaryLiftsFirstTheSecondFingerStaysSecondary) {
  MakeClient();
  Finger(kFingerA, TouchPhase::Began, kOpenA);
  Finger(kFingerB, TouchPhase::Began, kOpenB);
  const float secondAt = now();
  Finger(kFingerA, TouchPhase::Ended, kOpenA);
  EXPECT_EQ(slot(14), 0);
  EXPECT_EQ(slot(15), secondAt);
  EXPECT_EQ(touchLook(), nullptr) << "the lifted finger gave the camera back";

  // The remaining finger is not promoted: its drag neither moves touchNow, which keeps the lifted
  // finger's last position, nor fills slot 14.
  Finger(kFingerB, TouchPhase::Moved, kOpenB + Vector2(80, 80));
  EXPECT_TRUE(input().touchNow.Equals(Fraction(kOpenA)));
  EXPECT_EQ(slot(14), 0);
  Finger(kFingerB, TouchPhase::Ended, kOpenB);
  EXPECT_EQ(input().ButtonMask(), 0u);
}

TEST_F(ClientInputTest, AThirdFingerOnlyLooks) {
  MakeClient();
  // The first two fingers land on interface, so neither claims the camera and it is still free
  // when the third lands on open view.
  Finger(kFingerA, TouchPhase::Began, kOnPanel);
  Finger(kFingerB, TouchPhase::Began, kOnStick);
  Finger(13, TouchPhase::Began, kOpenA);
  EXPECT_TRUE(client->touch2);
  EXPECT_FALSE(client->touch2UI);
  EXPECT_EQ(touchLook(), player().Look_Touch2());
  // The finger on the stick would have been slot 15 but is over a handled control, and a third
  // finger has no slot of its own.
  EXPECT_EQ(input().ButtonMask(), 1u << 14) << "only the panel finger presses";
  Finger(13, TouchPhase::Moved, kOpenB);
  EXPECT_TRUE(client->touch2pos.Equals(kOpenB));
  Finger(13, TouchPhase::Ended, kOpenB);
  EXPECT_EQ(touchLook(), nullptr);
  EXPECT_FALSE(client->touch2);
}

TEST_F(ClientInputTest, MouseButtonsReportAsTouchesUnlessOverAHandledControl) {
  MakeClient();
  mouse->QueueMove(kOpenA);
  mouse->QueueButton(engine::MouseButton::Left, true);
  Frame();
  EXPECT_TRUE(client->lmb && client->lmbTracking);
  EXPECT_EQ(slot(14), now());
  EXPECT_TRUE(input().touchBegin.Equals(Fraction(kOpenA)));
  mouse->QueueMove(kOpenB);
  // A held left button is tracked like a primary finger: moving the mouse changes touchNow and
  // leaves touchBegin at the press position.
  Frame();
  EXPECT_TRUE(input().touchNow.Equals(Fraction(kOpenB)));
  EXPECT_TRUE(input().touchBegin.Equals(Fraction(kOpenA)));
  mouse->QueueButton(engine::MouseButton::Left, false);
  Frame();
  EXPECT_FALSE(client->lmb || client->lmbTracking);
  EXPECT_EQ(slot(14), 0);

  // The move is queued ahead of the press, so the press is judged at the button and not at the
  // mouse's previous position.
  mouse->QueueMove(kOnHudButton);
  mouse->QueueButton(engine::MouseButton::Right, true);
  Frame();
  EXPECT_TRUE(client->rmb);
  EXPECT_FALSE(client->rmbTracking);
  EXPECT_EQ(input().ButtonMask(), 0u);
  // Whether a press is tracked is decided where it starts. Dragging off the control onto open view
  // does not turn it into a touch.
  mouse->QueueMove(kOpenA);
  Frame();
  EXPECT_TRUE(input().touchNow.Equals(Fraction(kOpenB))) << "an untracked press does not move the touch";
  // Release, move and new press all fall into one frame. They are handled in order, so the second
  // press is judged at kOpenB and fills slot 15.
  mouse->QueueButton(engine::MouseButton::Right, false);
  mouse->QueueMove(kOpenB);
  mouse->QueueButton(engine::MouseButton::Right, true);
  Frame();
  EXPECT_EQ(slot(15), now());
}

TEST_F(ClientInputTest, MouseLookStaysOffUntilSwitchedOn) {
  MakeClient();
  EXPECT_EQ(stickLook(), player().Look_Stick());
  EXPECT_EQ(mouseLook(), nullptr);
  EXPECT_EQ(touchLook(), nullptr);
  mouse->QueueMove(kOpenA);
  Frame();
  // Moves 200 pixels with the look still off, so a stray link to the mouse action would show as a
  // non-zero axis.
  mouse->QueueMove(kOpenB);
  Frame();
  EXPECT_EQ(provider->GetAxisValue(0), 0) << "the mouse does not turn the camera";

  client->EnableMouseLook(true);
  EXPECT_EQ(mouseLook(), player().Look_Mouse());
  mouse->QueueMove(kOpenA);
  Frame();
  // The pointer went from x = 600 to x = 400, so the horizontal axis has to read negative.
  EXPECT_LT(provider->GetAxisValue(0), 0);

  // A camera switch brackets the rig change and brings the mouse back.
  client->DisablePlayerControls();
  EXPECT_EQ(stickLook(), nullptr);
  EXPECT_EQ(mouseLook(), nullptr);
  EXPECT_FALSE(player().Get()->enabled());
  // Only the player's actions are switched off; the interface map keeps running so that menus
  // still respond during a switch.
  EXPECT_TRUE(client->PC->UI().Get()->enabled());
  client->EnablePlayerControls();
  // The mouse comes back because EnableMouseLook(true) was remembered across the switch, not
  // because it is linked by default.
  EXPECT_EQ(mouseLook(), player().Look_Mouse());
  EXPECT_TRUE(player().Get()->enabled());

  client->EnableMouseLook(false);
  EXPECT_EQ(mouseLook(), nullptr);
  EXPECT_FALSE(client->mouseLookEnabled);
}

TEST_F(ClientInputTest, ACameraSwitchDropsTheTouchLookAndTheHeldButtons) {
  MakeClient();
  keyboard->QueueKey(Key::Space, true);
  Finger(kFingerA, TouchPhase::Began, kOpenA);
  EXPECT_EQ(touchLook(), player().Look_Touch0());
  client->DisablePlayerControls();
  client->EnablePlayerControls();
  // The finger is still down, yet its look is not restored. Unlike the mouse look, a touch look
  // belongs to one landing and needs a new one.
  EXPECT_EQ(touchLook(), nullptr);
  EXPECT_EQ(input().ButtonMask(), 0u) << "disabling the controls releases what was held";
}

TEST_F(ClientInputTest, WithoutACameraProviderTouchesStillPressTheirSlots) {
  MakeClient(true, false);
  EXPECT_EQ(client->wsInputProvider.get(), nullptr);
  Finger(kFingerA, TouchPhase::Began, kOpenA);
  Finger(kFingerB, TouchPhase::Began, kOpenB);
  EXPECT_TRUE(client->touch0Tracking);
  EXPECT_EQ(input().ButtonMask(), (1u << 14) | (1u << 15));
  Finger(kFingerA, TouchPhase::Ended, kOpenA);
  Finger(kFingerB, TouchPhase::Ended, kOpenB);
  EXPECT_EQ(input().ButtonMask(), 0u);
  EXPECT_FALSE(client->touch0 || client->touch1);
  // With no provider to link the action to, the call must still record the wish and not fail.
  client->EnableMouseLook(true);
  EXPECT_TRUE(client->mouseLookEnabled);
}

TEST_F(ClientInputTest, DisablingTheComponentDropsTheActionSet) {
  MakeClient();
  clientObject->SetActive(false);
  // Disabling destroys the set, and the provider's weak links expire with it, so the camera needs
  // no separate unlinking.
  EXPECT_EQ(client->PC, nullptr);
  EXPECT_EQ(stickLook(), nullptr) << "the camera's link expired with the set";
  keyboard->QueueKey(Key::Space, true);
  Frame();
  EXPECT_EQ(input().ButtonMask(), 0u);

  clientObject->SetActive(true);
  // The key went down while the component was disabled. It is released first so that the next
  // event is a fresh press for the new set.
  keyboard->QueueKey(Key::Space, false);
  Frame();
  keyboard->QueueKey(Key::Space, true);
  Frame();
  EXPECT_EQ(input().ButtonMask(), 1u << 6) << "enabled again, one subscription per action";
}

class CloneInputTest : public ClientInputTest {
 protected:
  CloneInputTest() {
    // Must be set before MakeClient, since the component wakes and runs its first frame there.
    ClientCore::swarm = true;
    MakeClient(false);
    avatar = engine::GameObject::Create("Avatar");
    followed = engine::GameObject::Create("Followed");
    view = engine::GameObject::Create("SpawnerCamera");
    client->clientState->objAvatar = avatar;
    client->clientState->objClientCamera = view;
    // A static shared by all clones, unlike the avatar and camera above, which belong to this
    // client's state.
    ClientBehaviour::swarmFollowAvatar = followed;
  }

  engine::GameObject* avatar = nullptr;
  engine::GameObject* followed = nullptr;
  engine::GameObject* view = nullptr;
};

TEST_F(CloneInputTest, ClonesHaveNoControlsAndPressSouthAndEastAtRandom) {
  EXPECT_EQ(client->PC, nullptr);
  // A fixed seed makes the counts below repeatable from run to run.
  engine::Random::InitState(20261223);
  // Ten thousand seconds at 60 frames per second: south is expected 192 times, east 96 times.
  constexpr int kFrames = 600000;
  int south = 0, east = 0;
  bool wrongTime = false;
  for (int i = 0; i < kFrames; ++i) {
    // Called directly, without frames. Each call makes one random draw step, and a press must be
    // gone by the next call or it would be counted more than once.
    client->UpdateInput();
    if (slot(6) != 0) ++south;
    if (slot(5) != 0) ++east;
    wrongTime |= (slot(6) != 0 && slot(6) != now()) || (slot(5) != 0 && slot(5) != now());
  }
  // The bounds lie about three standard deviations from the expected count: for 192 that is
  // roughly 14 each, so 150 and 235 are about 42 away.
  EXPECT_GT(south, 150);
  EXPECT_LT(south, 235);
  EXPECT_GT(east, 65);
  EXPECT_LT(east, 130);
  EXPECT_FALSE(wrongTime) << "a random press carries the current time";
  EXPECT_EQ(input().ButtonMask() & ~((1u << 5) | (1u << 6)), 0u);
}

TEST_F(CloneInputTest, ClonesFollowTheFirstInstancesAvatar) {
  struct Case {
    const char* name;
    bool circles;
    Vector3 followedAt;
    Vector2 movementBefore;
    Vector2 movementAfter;
  };
  // The distance from the avatar at the origin decides: 5 units away the clone copies the turn and
  // walks, 20 units away it keeps its movement and just looks. Circling is tested at 20 too, to
  // show that it overrides following.
  const Case cases[] = {
      {"near: walks along", false, {0, 0, 5}, {0.6f, 0.8f}, {0, 1}},
      {"far: only looks", false, {20, 0, 0}, {0.6f, 0.8f}, {0.6f, 0.8f}},
      {"in circles", true, {20, 0, 0}, {0.6f, 0.8f}, {0, -0.1f}},
  };
  const engine::Quaternion followedTurn = engine::Quaternion::Euler(0, 30, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientCore::runInCircles = c.circles;
    avatar->transform()->SetPosition({0, 0, 0});
    followed->transform()->SetPositionAndRotation(c.followedAt, followedTurn);
    // Reset for each case because UpdateInput writes the camera's pose. Circling also adds to the
    // current turn, so the expected 5 degrees count from identity.
    view->transform()->SetPositionAndRotation({0, 0, 0}, engine::Quaternion::identity());
    input().movement = c.movementBefore;
    client->UpdateInput();

    EXPECT_TRUE(input().movement == c.movementAfter);
    const Vector3 forward = view->transform()->forward();
    if (c.circles) {
      EXPECT_TRUE(view->transform()->rotation() == engine::Quaternion::Euler(0, 5, 0));
    } else if (c.followedAt.magnitude() < 10) {
      // Close by, the camera takes over the followed avatar's own rotation, here 30 degrees of
      // yaw, and does not point at its position.
      EXPECT_TRUE(view->transform()->rotation() == followedTurn);
    } else {
      EXPECT_TRUE(forward == Vector3(1, 0, 0)) << "looks at the followed avatar";
    }
    // The camera stands 10 units behind the clone's avatar along its view and 5 above it. In the
    // far case, forward is (1, 0, 0) and the camera ends up at (-10, 5, 0).
    EXPECT_TRUE(view->transform()->position() == -10.0f * forward + Vector3(0, 5, 0));
  }
}

TEST_F(CloneInputTest, AutomaticClonesWalkForwardWithASway) {
  // Removes the avatar to follow, so that the automatic walk alone decides the movement.
  ClientBehaviour::swarmFollowAvatar = nullptr;
  ClientCore::autoPlay = true;
  // Lets the clock run on, so the sine differs from its value at the start. The direct call below
  // then uses the same time that now() returns.
  Frames(30);
  client->UpdateInput();
  const float t = now();
  // Normalising keeps the speed constant while the direction sways: at the widest point (0.2, 1)
  // becomes about (0.196, 0.981).
  const Vector2 expected = Vector2(0.2f * std::sin(t), 1).normalized();
  EXPECT_TRUE(input().movement == expected);
  EXPECT_NEAR(input().movement.magnitude(), 1, 1e-6);
}

TEST_F(ClientInputTest, PhonesListTheTouchesInTheDebugText) {
  engine::GameObject* screenUI = engine::GameObject::Create("TouchScreenUI");
  screenUI->SetActive(false);
  auto* touchUI = screenUI->AddComponent<TouchScreenUI>();
  auto* text = engine::GameObject::Create("DebugText")->AddComponent<engine::UITextLabel>();
  touchUI->textDebug = text;
  MakeClient();
  // Assigned after the client has woken; the text is looked up while input runs, so the order does
  // not matter here.
  client->touchScreenUI = touchUI;

  Finger(kFingerA, TouchPhase::Began, {400.5f, 250.25f});
  Finger(kFingerB, TouchPhase::Began, kOnPanel);
  EXPECT_EQ(text->text(), "") << "not a phone";

  engine::Application::SetMobilePlatform(true);
  Frame();
  // One line per finger, with two decimals. The first is tracked and turns the camera, the second
  // landed on the panel. The third, added below, gets no suffix because the first still holds the
  // camera.
  EXPECT_EQ(text->text(), "1:(400.50, 250.25) Tr L\n2:(900.00, 450.00) UI\n");
  Finger(13, TouchPhase::Began, kOpenB);
  EXPECT_EQ(text->text(), "1:(400.50, 250.25) Tr L\n2:(900.00, 450.00) UI\n3:(600.00, 300.00)\n");
  Finger(kFingerA, TouchPhase::Ended, kOpenA);
  EXPECT_EQ(text->text(), "2:(900.00, 450.00) UI\n3:(600.00, 300.00)\n") << "the camera is not handed on";

  // Hidden before the last finger lifts, so the stale line for finger 3 proves that the text was
  // not rewritten.
  text->gameObject()->SetActive(false);
  Finger(13, TouchPhase::Ended, kOpenB);
  EXPECT_EQ(text->text(), "2:(900.00, 450.00) UI\n3:(600.00, 300.00)\n") << "a hidden text is left alone";
}

TEST_F(ClientInputTest, TheFirstNavigationInputSelectsAControlOnce) {
  engine::GameObject* menu = engine::GameObject::Create("AliveMenu");
  // Ties the menu to the Alive mode, so switching modes below shows and hides its button.
  menu->AddComponent<ActiveOnUIState>()->activeUIMode = ClientUIMode::Alive;
  engine::GameObject* button = engine::GameObject::Create("Resume");
  button->transform()->SetParent(menu->transform(), false);
  button->AddComponent<engine::Button>();
  MakeClient();
  // The interface state needs the client state and the loaded scene's objects before a mode is
  // set, so these calls must stay in this order.
  UIState::clientState = client->clientState.get();
  UIState::OnSceneLoaded();
  UIState::SetUIState(ClientUIMode::Alive);
  engine::EventSystem* events = engine::EventSystem::current();
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "nothing before navigation";

  // Builds the callback's argument by hand, so the handlers can be called directly with a chosen
  // direction and without a device.
  const auto navigate = [](Vector2 v) {
    engine::InputAction::CallbackContext context;
    context.value.vector = v;
    context.value.isVector = true;
    context.value.hasValue = true;
    return context;
  };
  client->OnFirstNavigate(navigate({0, 0}));
  EXPECT_FALSE(UIState::navigated) << "a stick at rest is no navigation";
  client->OnFirstNavigate(navigate({0, -1}));
  EXPECT_TRUE(UIState::navigated);
  EXPECT_EQ(events->currentSelectedGameObject(), button);
  // A second trigger after navigation was already detected must do nothing more; the log line
  // counted below stays at one.
  client->OnFirstNavigateSubmit({});
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Navigate detected, enabling menu auto-select on open."), 1);

  // Hidden with its menu, the selection is cleared.
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(ClientInputTest, SubmitCountsAsTheFirstNavigation) {
  MakeClient();
  // An empty context is enough: submit has no direction to test, so unlike a stick at rest it
  // counts as navigation at once.
  client->OnFirstNavigateSubmit({});
  EXPECT_TRUE(UIState::navigated);
  EXPECT_TRUE(log.Contains("Navigate detected, enabling menu auto-select on open."));
}

}  // namespace
