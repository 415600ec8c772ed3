// The client's camera half: which rig is live by UI mode with the look sources following it, the follow
// proxy and its glides, free flight, heading recentering on phones, the portrait field of view and the
// graphics quality choice.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "connection/ServerConfig.h"
#include "events/RagDoll.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Screen.h"
#include "platform/ui/Dropdown.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedControls.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

using engine::GameObject;
using engine::InputSystem;
using engine::Key;
using engine::Quaternion;
using engine::ScreenOrientation;
using engine::Vector2;
using engine::Vector3;

namespace {

// One camera rig as the scene carries it.
struct Rig {
  // Null until MakeRigs has run; MakeClient uses this to tell whether the rigs still have to be
  // made.
  GameObject* object = nullptr;
  engine::FreeLookCamera* freeLook = nullptr;
  engine::CameraBrain* brain = nullptr;
  CombinedLookInputProvider* provider = nullptr;
};

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Compares the angle between the two rotations instead of their components, because a quaternion
// and its negation describe the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
  EXPECT_LT(Quaternion::Angle(actual, expected), 0.01f);
}

// The first test matters: two empty references would otherwise compare equal and pass as a match.
bool Reads(const InputActionReference& source, const InputActionReference& action) {
  return source.lock() && source.lock() == action.lock();
}

// Sets up a client on two camera rigs, main and spectator. The constructor prepares static state,
// settings storage and input devices; a test then calls Begin, which makes the client and runs its
// start. Helpers such as SetMode, MakeAvatar and proxy use `client` and therefore work only after
// Begin.
class ClientCameraTest : public test_support::EngineTest {
 protected:
  ClientCameraTest() {
    test_support::ResetReceiverStatics();
    ClientBehaviour::ResetStatics();
    ServerConfig::ResetStatics();
    InputSystem::ResetStatics();
    engine::Screen::ResetStatics();
    engine::QualitySettings::ResetStatics();
    engine::Application::ResetStatics();
    engine::VirtualCamera::ResetStatics();
    engine::PlayerPrefs::ResetStatics();
    // The data path and the preferences are set up after the resets above, so that a reset does
    // not undo them.
    engine::Application::SetPersistentDataPath(dir.path());
    engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    RegisterGameTypes();
    // A fixed server: start-up connects at once instead of searching.
    ServerConfig::loaded = true;
    ServerConfig::configData.serverRegion = "direct";
    ServerConfig::configData.serverIP = "127.0.0.1";
    ServerConfig::configData.serverPort = 1;

    keyboard = InputSystem::AddDevice<engine::Keyboard>();
    gamepad = InputSystem::AddDevice<engine::Gamepad>();
  }
  // The body of a destructor runs before the members are destroyed, so the preferences file is
  // closed before `dir` goes away.
  ~ClientCameraTest() override { engine::PlayerPrefs::Close(); }

  static Rig MakeRig(const char* name, bool active) {
    Rig rig;
    rig.object = GameObject::Create(name);
    // Decided before the components are added, so those of the spectator rig join an object that
    // is already hidden.
    rig.object->SetActive(active);
    rig.object->AddComponent<engine::Camera>();
    rig.freeLook = rig.object->AddComponent<engine::FreeLookCamera>();
    rig.brain = rig.object->AddComponent<engine::CameraBrain>();
    rig.provider = rig.object->AddComponent<CombinedLookInputProvider>();
    return rig;
  }

  // Both rigs; the spectator rig starts hidden as in the scene.
  void MakeRigs() {
    main = MakeRig("Main Camera", true);
    spectator = MakeRig("Spectator Camera", false);
  }

  // A client on the rigs; its start runs in the next frame.
  ClientBehaviour* MakeClient() {
    // Keeps rigs made earlier. A test can thus change lenses before Begin, and a second client
    // gets the same two rigs as the first.
    if (!main.object) MakeRigs();
    GameObject* host = GameObject::Create("Client");
    // Held inactive while the camera fields are filled in, so that start cannot run before they
    // are set.
    host->SetActive(false);
    auto* behaviour = host->AddComponent<ClientBehaviour>();
    behaviour->objCamera = main.object;
    behaviour->objCameraSpectator = spectator.object;
    host->SetActive(true);
    return behaviour;
  }

  void Begin() {
    client = MakeClient();
    Frame();
  }

  GameObject* MakeAvatar(const Vector3& position) {
    GameObject* avatar = GameObject::Create("Avatar");
    avatar->transform()->SetPosition(position);
    // The avatar is entered in the client state as well, in addition to being passed to the follow
    // logic by the tests.
    client->clientState->objAvatar = avatar;
    client->clientState->avatarID = 5;
    return avatar;
  }

  // One frame of `dt` seconds, then the follow logic as the core runs it.
  void Follow(GameObject* avatar, double dt = kFrame) {
    // The frame comes first: it takes in queued input and sets the frame time that the follow step
    // reads.
    Frame(dt);
    client->UpdateFollowObject(avatar);
  }

  void SetMode(ClientUIMode mode) { client->clientState->SetClientUIMode(mode); }
  engine::Transform* proxy() const { return client->deathFollowObj->transform(); }

  // `target` is the avatar while it is alive and the proxy once it is dead; the main rig must both
  // look at it and follow it.
  void ExpectMainRigLive(engine::Transform* target) {
    EXPECT_FALSE(client->cameraDisconnected);
    EXPECT_TRUE(main.object->activeSelf());
    EXPECT_FALSE(spectator.object->activeSelf());
    EXPECT_TRUE(main.brain->enabled());
    EXPECT_EQ(main.freeLook->lookAt(), target);
    EXPECT_EQ(main.freeLook->follow(), target);
    EXPECT_EQ(client->clientState->objClientCamera.get(), main.object);
    EXPECT_EQ(client->wsInputProvider.get(), main.provider);
  }

  // Leaves out the spectator's brain, because that depends on the case: it is on while the rig
  // glides after an avatar and off in free flight.
  void ExpectSpectatorRigLive() {
    EXPECT_TRUE(client->cameraDisconnected);
    EXPECT_FALSE(main.object->activeSelf());
    EXPECT_TRUE(spectator.object->activeSelf());
    EXPECT_EQ(spectator.freeLook->lookAt(), proxy());
    EXPECT_EQ(spectator.freeLook->follow(), proxy());
    EXPECT_EQ(client->clientState->objClientCamera.get(), spectator.object);
    EXPECT_EQ(client->wsInputProvider.get(), spectator.provider);
  }

  // The live rig turns with the stick and no finger; the other rig reads nothing.
  void ExpectLookSourcesOn(const Rig& live, const Rig& idle) {
    EXPECT_TRUE(Reads(live.provider->XYAxis_Stick, client->look_stick));
    EXPECT_FALSE(live.provider->XYAxis_Touch.lock());
    EXPECT_FALSE(idle.provider->XYAxis_Stick.lock());
    EXPECT_FALSE(idle.provider->XYAxis_Touch.lock());
    // The idle rig must have lost its mouse source too, or the hidden camera would keep turning
    // along with the live one.
    EXPECT_FALSE(idle.provider->XYAxis_Mouse.lock());
  }

  test_support::TempDir dir;
  engine::Keyboard* keyboard = nullptr;
  engine::Gamepad* gamepad = nullptr;
  Rig main, spectator;
  ClientBehaviour* client = nullptr;
};

TEST_F(ClientCameraTest, StartMakesTheProxyAndOnlyTheFirstInstanceTakesTheRigs) {
  Begin();
  ASSERT_TRUE(client->isFirstInstance());
  ASSERT_TRUE(client->deathFollowObj);
  EXPECT_EQ(client->deathFollowObj->name(), "DeathFollowObject");
  EXPECT_EQ(client->deathFollowObj->transform()->parent(), client->transform());
  EXPECT_EQ(client->FLcam.get(), main.freeLook);
  EXPECT_EQ(client->FLcamSpectator.get(), spectator.freeLook);
  EXPECT_EQ(client->brain.get(), main.brain);
  EXPECT_EQ(client->brainSpectator.get(), spectator.brain);

  // The clone gets the same camera objects, yet must not take their components, or two clients
  // would steer one rig.
  ClientBehaviour* clone = MakeClient();
  Frame();
  EXPECT_FALSE(clone->isFirstInstance());
  ASSERT_TRUE(clone->deathFollowObj);
  // Each client has a proxy of its own, so a clone cannot drag the first client's camera target
  // around.
  EXPECT_NE(clone->deathFollowObj.get(), client->deathFollowObj.get());
  EXPECT_FALSE(clone->FLcam);
  EXPECT_FALSE(clone->brainSpectator);
  // Without a rig a clone leaves the field of view alone.
  EXPECT_EQ(clone->GetFOVForOrientation(ScreenOrientation::Portrait), -1);
}

TEST_F(ClientCameraTest, ModalDialogWhileAliveGlidesTheSpectatorRigAfterTheAvatarUntilAliveSnapsBack) {
  Begin();
  GameObject* avatar = MakeAvatar({10, 0, 0});
  Follow(avatar);
  ExpectMainRigLive(avatar->transform());
  ExpectLookSourcesOn(main, spectator);
  ExpectNear(proxy()->position(), {10, 0, 0});

  // A finger turning the main rig when the dialog opens.
  main.provider->XYAxis_Touch = client->look_touch0;
  SetMode(ClientUIMode::ModelDialog);
  avatar->transform()->SetPositionAndRotation({22, 0, 0}, Quaternion::Euler(0, 90, 0));
  // The avatar is 12 units ahead of the proxy, and the share covered in a frame is five times the
  // frame time. At 0.1 s that is 0.5, which gives 10 + 6 = 16 and half of the 90 degree turn.
  Follow(avatar, 0.1);
  ExpectSpectatorRigLive();
  EXPECT_TRUE(spectator.brain->enabled());
  // The finger set on the main rig must be gone from both rigs after the switch, so a drag begun
  // before the dialog does not turn the new camera.
  ExpectLookSourcesOn(spectator, main);
  // Half the way in a tenth of a second.
  ExpectNear(proxy()->position(), {16, 0, 0});
  ExpectSameRotation(proxy()->rotation(), Quaternion::Euler(0, 45, 0));

  Follow(avatar, 0.1);
  // Half of the remaining 6 is added to 16. The glide slows down as it closes in, since the share
  // is taken from what is left.
  ExpectNear(proxy()->position(), {19, 0, 0});
  EXPECT_TRUE(client->cameraDisconnected);

  SetMode(ClientUIMode::Alive);
  Follow(avatar);
  // Back in Alive the remaining 3 units are covered at once instead of by a share, so the main rig
  // takes over without lagging behind.
  ExpectNear(proxy()->position(), {22, 0, 0});
  ExpectMainRigLive(avatar->transform());
  ExpectLookSourcesOn(main, spectator);
}

TEST_F(ClientCameraTest, DyingOrbitsTheProxyWhichClosesFiveTimesTheFrameTimeOfItsDistanceToTheRagdollRoot) {
  Begin();
  GameObject* avatar = MakeAvatar({0, 0, 0});
  auto* ragdoll = avatar->AddComponent<VantrelSync::RagDoll>();
  GameObject* root = GameObject::Create("Root_M");
  root->transform()->SetParent(avatar->transform());
  // Gives the ragdoll a root that moves apart from the avatar object, so that the test can tell
  // which of the two the proxy follows.
  ragdoll->root = root;
  // Run while still alive, which places the proxy on the avatar at the origin; the steps below
  // count from there.
  Follow(avatar);

  SetMode(ClientUIMode::Dead);
  struct Step {
    double dt;
    Vector3 body;
    Vector3 proxy;
  };
  const std::vector<Step> steps = {
      {0.1, {8, 0, 0}, {4, 0, 0}},             // half the way
      {1.0 / 60, {8, 0, 0}, {4.3333f, 0, 0}},  // a twelfth of the remaining 4
      {0.2, {8, -6, 0}, {8, -6, 0}},           // a full share lands on the body
      {0.1, {8, -6, 0}, {8, -6, 0}},           // arrived: stays
  };
  // The steps build on each other and the proxy is not put back in between. In the second one,
  // five times 1/60 is 1/12 of the remaining 4, or about 0.333, on top of 4.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.dt);
    root->transform()->SetPosition(step.body);
    Follow(avatar, step.dt);
    ExpectNear(proxy()->position(), step.proxy);
    // Death keeps the main rig and just changes its target to the proxy, unlike the modal dialog,
    // which switches rigs.
    ExpectMainRigLive(proxy());
  }
  // The avatar object itself never moved.
  ExpectNear(avatar->transform()->position(), {0, 0, 0});
}

TEST_F(ClientCameraTest, AutomaticPlayBringsTheMainRigBackWhateverTheModeAndLeavesTheProxy) {
  Begin();
  GameObject* avatar = MakeAvatar({3, 0, 0});
  SetMode(ClientUIMode::Spectating);
  Follow(avatar);
  ASSERT_TRUE(client->cameraDisconnected);
  // Remembered before the avatar moves from 3 to 9, to show that automatic play does not pull the
  // proxy along.
  const Vector3 proxyAt = proxy()->position();

  ClientCore::autoPlay = true;
  avatar->transform()->SetPosition({9, 0, 0});
  Frame();
  // Called directly and with the spectator camera as the current one, so the switch back to the
  // main rig has to happen in this call.
  client->UpdateCameraTracking(avatar, spectator.object);
  ExpectMainRigLive(avatar->transform());
  ExpectNear(proxy()->position(), proxyAt);
  // Swarm clones follow the first instance's avatar.
  EXPECT_EQ(ClientBehaviour::swarmFollowAvatar.get(), avatar);
}

TEST_F(ClientCameraTest, SpectatingWithoutAvatarOutsideDeveloperModeLeavesTheSpectatorCameraWhereItIs) {
  Begin();
  const Vector3 start(1, 2, 3);
  const Quaternion facing = Quaternion::Euler(10, 20, 0);
  spectator.object->transform()->SetPositionAndRotation(start, facing);
  SetMode(ClientUIMode::Spectating);
  // Movement, a climb key and the look stick are all pushed, so if free flight listened to any of
  // them outside developer mode, the camera would move or turn.
  client->clientState->inputState.movement = {1, 1};
  keyboard->QueueKey(Key::E, true);
  InputSystem::QueueValue(gamepad->rightStick(), Vector2(1, 1));

  for (int frame = 0; frame < 3; ++frame) Follow(nullptr, 0.1);
  ExpectSpectatorRigLive();
  // The brain is off as well, so the spectator rig's own tracking does not move the camera either.
  EXPECT_FALSE(spectator.brain->enabled());
  ExpectNear(spectator.object->transform()->position(), start);
  ExpectSameRotation(spectator.object->transform()->rotation(), facing);
}

TEST_F(ClientCameraTest, FreeFlightWalksTheGroundPlaneAlongTheViewAndClimbsWithEOverQ) {
  Begin();
  ClientCore::devMode = true;
  SetMode(ClientUIMode::Spectating);
  struct Case {
    const char* name;
    Quaternion facing;
    Vector2 movement;
    bool e, q;
    Vector3 step;  // after 0.1 s
  };
  // Full movement covers 1 unit in 0.1 s, so 10 units a second. Facing +x, right is -z, hence the
  // strafe to (0, 0, -1). Looking 30 degrees down still gives the full 0.5 for half input, because
  // the view direction is flattened and brought back to unit length; straight down nothing is left
  // to flatten. With both keys held, E wins.
  const std::vector<Case> cases = {
      {"ahead", Quaternion::identity(), {0, 1}, false, false, {0, 0, 1}},
      {"strafe while facing +x", Quaternion::Euler(0, 90, 0), {1, 0}, false, false, {0, 0, -1}},
      {"looking down walks level", Quaternion::Euler(30, 0, 0), {0, 0.5f}, false, false, {0, 0, 0.5f}},
      {"straight down has no ground direction", Quaternion::Euler(90, 0, 0), {0, 1}, false, false, {0, 0, 0}},
      {"E climbs", Quaternion::identity(), {0, 0}, true, false, {0, 1, 0}},
      {"Q sinks", Quaternion::identity(), {0, 1}, false, true, {0, -1, 1}},
      {"E and Q rise", Quaternion::identity(), {0, 0}, true, true, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Transform* flyer = spectator.object->transform();
    flyer->SetPositionAndRotation({5, 5, 5}, c.facing);
    client->clientState->inputState.movement = c.movement;
    // Both keys are queued in every case, released ones too, since a key would otherwise stay down
    // from the case before.
    keyboard->QueueKey(Key::E, c.e);
    keyboard->QueueKey(Key::Q, c.q);
    Follow(nullptr, 0.1);
    EXPECT_FALSE(spectator.brain->enabled());
    ExpectNear(flyer->position(), Vector3(5, 5, 5) + c.step);
  }
}

TEST_F(ClientCameraTest, FreeFlightYawsAboutTheWorldVerticalAndPitchesAtMostFifteenDegreesPerFrame) {
  Begin();
  ClientCore::devMode = true;
  SetMode(ClientUIMode::Spectating);
  Follow(nullptr);
  // The stick answers its deflection times ten degrees of yaw and one axis unit of pitch per 0.1 s frame.
  spectator.provider->SensitivityStickX = 100;
  spectator.provider->SensitivityStickY = 10;
  // Lifts the speed caps far out of reach, so that the pitch limit is the one limit the cases can
  // meet.
  spectator.provider->MaxSpeedX = spectator.provider->MaxSpeedY = 1e6f;
  // Without this binding the stick would have no effect, and the cases below would fail for a
  // reason that has nothing to do with the flight code.
  ASSERT_TRUE(Reads(spectator.provider->XYAxis_Stick, client->look_stick));

  struct Case {
    Vector2 stick;
    float yaw, pitch;  // degrees
  };
  // Pitch is -50 degrees per unit of stick here: 0.1 gives -5, and 0.29 gives -14.5, just inside
  // the limit. 0.31 would give -15.5 and is held at -15, with the same limit in the other
  // direction. Half a stick to the side gives 5 degrees of yaw.
  const std::vector<Case> cases = {
      {{0, 0.1f}, 0, -5}, {{0, 0.29f}, 0, -14.5f}, {{0, 0.31f}, 0, -15},
      {{0, 1}, 0, -15},   {{0, -0.8f}, 0, 15},     {{0.5f, 0.2f}, 5, -10},
  };
  // Tilted first, so a yaw about the camera's own axis would show.
  const Quaternion tilted = Quaternion::Euler(30, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick.y);
    // Back to the same tilt each time, because a turn is added to the rotation the camera already
    // has.
    spectator.object->transform()->SetRotation(tilted);
    InputSystem::QueueValue(gamepad->rightStick(), c.stick);
    Follow(nullptr, 0.1);
    // Multiplying on the left turns about the world's vertical, and on the right about the
    // camera's own sideways axis. Swapping the two would roll the tilted view.
    const Quaternion expected =
        Quaternion::AngleAxis(c.yaw, Vector3::up()) * tilted * Quaternion::AngleAxis(c.pitch, Vector3::right());
    ExpectSameRotation(spectator.object->transform()->rotation(), expected);
  }
}

TEST_F(ClientCameraTest, PortraitGivesEachRigTheLandscapeHorizontalAngleAsItsVerticalOne) {
  engine::Screen::SetResolution(1080, 2400);
  MakeRigs();
  // The lens values have to be in place before Begin, since the client takes them as the landscape
  // angles when it starts.
  main.freeLook->lens().fieldOfView = 60;
  spectator.freeLook->lens().fieldOfView = 40;
  Begin();

  struct Case {
    ScreenOrientation orientation;
    bool spectatorLive;
    float main, spectator, returned;
  };
  // The long side over the short is 2400 / 1080, about 2.222. For 60 degrees, tan 30 is 0.577,
  // times 2.222 is 1.283, whose arctangent is 52.07 degrees; doubled, that is 104.13. The same
  // steps turn 40 into 77.93. The landscape cases after a portrait one show that the first angles
  // are kept and not worked back from the current ones.
  const std::vector<Case> cases = {
      {ScreenOrientation::Portrait, false, 104.13f, 77.93f, 104.13f},
      {ScreenOrientation::LandscapeLeft, false, 60, 40, 60},
      {ScreenOrientation::PortraitUpsideDown, true, 104.13f, 77.93f, 77.93f},
      {ScreenOrientation::LandscapeRight, true, 60, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    // Both lenses change in every case; which rig is active decides only whose angle is returned.
    spectator.object->SetActive(c.spectatorLive);
    EXPECT_NEAR(client->GetFOVForOrientation(c.orientation), c.returned, 0.01f);
    EXPECT_NEAR(main.freeLook->lens().fieldOfView, c.main, 0.01f);
    EXPECT_NEAR(spectator.freeLook->lens().fieldOfView, c.spectator, 0.01f);
  }
}

TEST_F(ClientCameraTest, PhonesRecenterTheHeadingWhileTheMoveStickIsPushedAndNoFingerTurnsTheCamera) {
  Begin();
  // An action the test drives, standing in for a finger's look delta.
  CombinedControls finger;
  // An action has to be enabled before it reports values; without this the finger would always
  // seem to rest.
  finger.Player().Enable();
  const InputActionReference fingerLook = finger.Reference(finger.Player().Look_Stick());
  // Resting means that a touch source is set but reads zero, None that there is no source, and
  // NoProvider that the client has no look provider to ask.
  enum class Touch { None, Resting, Turning, NoProvider };
  struct Case {
    const char* name;
    bool mobile;
    Vector2 move;
    Touch touch;
    bool before, after;
  };
  // The stick counts as pushed when one axis alone goes beyond 0.75 in either direction. (0.5,
  // 0.75) is about 0.9 long, yet neither axis is past the threshold, so recentering goes off;
  // -0.76 on one axis is enough.
  const std::vector<Case> cases = {
      {"pushed right", true, {0.8f, 0}, Touch::None, false, true},
      {"pushed back, finger resting", true, {0, -0.76f}, Touch::Resting, false, true},
      {"at the threshold", true, {0.5f, 0.75f}, Touch::None, true, false},
      {"a finger turns", true, {0.8f, 0}, Touch::Turning, true, false},
      {"no provider", true, {0.8f, 0}, Touch::NoProvider, false, true},
      {"stick idle", true, {0, 0}, Touch::None, true, false},
      {"desktop leaves it", false, {0, 0}, Touch::None, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Application::SetMobilePlatform(c.mobile);
    client->wsInputProvider = c.touch == Touch::NoProvider ? nullptr : main.provider;
    main.provider->XYAxis_Touch = c.touch == Touch::None ? InputActionReference() : fingerLook;
    InputSystem::QueueValue(gamepad->leftStick(), c.move);
    // Queued in every case, so that a turning finger does not carry over into the next one.
    InputSystem::QueueValue(gamepad->rightStick(), c.touch == Touch::Turning ? Vector2(0.3f, 0) : Vector2());
    // On phones the starting value is the opposite of the expected one, so a call that did nothing
    // would fail. On the desktop both are true although the stick is idle, which shows that the
    // setting is left alone.
    main.freeLook->recenterToTargetHeading().enabled = c.before;
    Frame();
    // No avatar is needed; the call still sets the recentering on the main rig.
    client->UpdateCameraTracking(nullptr, main.object);
    EXPECT_EQ(main.freeLook->recenterToTargetHeading().enabled, c.after);
  }
}

TEST_F(ClientCameraTest, QualityChoiceOffersTwoItemsFromTheBestPerformanceLevelOrHidesWhenTheyAreEqual) {
  Begin();
  GameObject* control = GameObject::Create("Quality");
  auto* dropdown = control->AddComponent<engine::Dropdown>();
  dropdown->AddOptions({"Option A"});
  GameObject* label = GameObject::Create("Quality Label");
  client->dropdownGraphicsQuality = control;
  client->labelGraphicsQuality = label;

  struct Case {
    int bestPerformance, bestVisuals, current;
    bool shown;
    std::vector<std::string> options;
    int value;
  };
  // Equal levels hide the control and its label and leave the list as it was. Otherwise the
  // selected item is 0 when the current level is the performance one and 1 when it is the visuals
  // one.
  const std::vector<Case> cases = {
      {0, 0, 0, false, {"Option A"}, 0},
      {1, 2, 2, true, {"Performance", "Quality"}, 1},
      // Again: the items replace the list instead of piling up.
      {1, 2, 1, true, {"Performance", "Quality"}, 0},
  };
  for (const Case& c : cases) {
    // Packs the three levels into one number: current 2, performance 1 and visuals 2 show up as
    // 212.
    SCOPED_TRACE(c.bestPerformance * 10 + c.bestVisuals + c.current * 100);
    // Shown again first, because the case with equal levels hides both objects.
    control->SetActive(true);
    label->SetActive(true);
    client->qualityLevelBestPerformance = c.bestPerformance;
    client->qualityLevelBestVisuals = c.bestVisuals;
    engine::QualitySettings::SetQualityLevel(c.current);
    client->InitQualitySettings();
    EXPECT_EQ(control->activeSelf(), c.shown);
    EXPECT_EQ(label->activeSelf(), c.shown);
    EXPECT_EQ(dropdown->options, c.options);
    EXPECT_EQ(dropdown->value(), c.value);
  }
}

TEST_F(ClientCameraTest, ChoosingAQualityAppliesAndStoresItAndShowsTheStatisticsInDeveloperMode) {
  Begin();
  GameObject* hudObject = GameObject::Create("HUD");
  // Set by hand, since the quality change reaches the statistics through this shared instance.
  HUDUI::instance = hudObject->AddComponent<HUDUI>();
  GameObject* stats = GameObject::Create("DemoStats");
  stats->SetActive(false);
  HUDUI::instance->demoStats = stats;
  client->qualityLevelBestPerformance = 1;
  client->qualityLevelBestVisuals = 2;

  struct Case {
    const char* name;
    bool devMode;
    int current, chosen;
    int applied;  // the level afterwards
    bool stored;  // under "GraphicsQualityLevel"
    bool statsShown;
  };
  // `chosen` is the item in the list, not a level: item 0 stands for level 1 and item 1 for level
  // 2. In the first case item 0 is the level already in use, so nothing is stored and the
  // statistics stay hidden even in developer mode.
  const std::vector<Case> cases = {
      {"same level does nothing", true, 1, 0, 1, false, false},
      {"quality", false, 1, 1, 2, true, false},
      {"performance in developer mode", true, 2, 0, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the key a former case may have stored, which would otherwise hide a missing write or
    // look like an unwanted one.
    engine::PlayerPrefs::DeleteAll();
    stats->SetActive(false);
    HUDUI::instance->demoStatsEnabled = false;
    ClientCore::devMode = c.devMode;
    engine::QualitySettings::SetQualityLevel(c.current);
    client->OnQualityChanged(c.chosen);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.applied);
    EXPECT_EQ(engine::PlayerPrefs::HasKey("GraphicsQualityLevel"), c.stored);
    if (c.stored) {
      // The level is stored, not the list item: choosing item 1 stores 2. The default of -1
      // matches no level used here, so a missing value cannot pass.
      EXPECT_EQ(engine::PlayerPrefs::GetInt("GraphicsQualityLevel", -1), c.applied);
    }
    EXPECT_EQ(stats->activeSelf(), c.statsShown);
    EXPECT_EQ(HUDUI::instance->demoStatsEnabled, c.statsShown);
  }
}

}  // namespace
