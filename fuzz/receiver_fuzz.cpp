// Every packet the server sends reaches SceneStateClient::OnClientReceiveState: any bytes must give
// decoded state, report lines or a refused handshake, never a crash. The first bytes of an input choose
// the receiver's situation (registry size, avatar, scalable objects, client settings, time scale, first
// instance or swarm clone, handshake stage, verbose logs); the rest is one or more packets, each a
// little-endian uint16 length and that many bytes (the last one takes what is left).
//
// Events are read and executed as the client does, so their records are covered too. Each input gets a
// fresh engine and receiver: a packet can grow the registry, defer events and create objects, and
// rebuilding is cheaper than undoing all of that.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "platform/components/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/LogCapture.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/ReceiverStatics.h"

namespace {

// The receiver settings that open every input (ReadSettings).
constexpr size_t kSettingsBytes = 9;
// Enough packets per input to walk a handshake into state packets without letting one input run long.
constexpr int kMaxPackets = 16;
// The client runs at 60 frames per second.
constexpr double kFrameSeconds = 1.0 / 60.0;

// Client settings as the tools panel offers them: zero (no inverse map), small, default, large.
constexpr std::array<float, 4> kSphericalK{0.0f, 1.0f, 32.0f, 500.0f};
constexpr std::array<float, 4> kClipDistance{1.0f, 64.0f, 256.0f, 1023.0f};
constexpr std::array<float, 4> kNearDistance{0.01f, 0.3f, 1.0f, 5.0f};
constexpr std::array<int, 4> kServerFrameRate{10, 20, 30, 60};

// The receiver's situation, decoded from the first bytes of the input.
struct Settings {
  int32_t movingObjectsCount = 0;
  int16_t avatarID = -1;
  bool avatarObject = false;
  uint8_t scalablePattern = 0;
  float sphericalK = 0;
  float clipDistance = 0;
  float nearDistance = 0;
  int serverFrameRate = 30;
  bool timeScaleOne = true;
  bool swarmClone = false;
  bool logHandshake = false;
  bool logFirstFrame = false;
  HandshakeStage stage = HandshakeStage::Completed;
};

Settings ReadSettings(const uint8_t* d) {
  Settings s;
  s.movingObjectsCount = (d[0] | d[1] << 8) % 4096;
  // Avatar: none; an id with its object; an id whose object is missing; an object but no id yet.
  const int avatarMode = d[2] % 4;
  s.avatarObject = avatarMode == 1 || avatarMode == 3;
  if (avatarMode == 1 || avatarMode == 2) s.avatarID = static_cast<int16_t>((d[3] | d[4] << 8) % 4096);
  s.scalablePattern = d[5];
  s.sphericalK = kSphericalK[d[6] & 3];
  s.clipDistance = kClipDistance[(d[6] >> 2) & 3];
  s.nearDistance = kNearDistance[(d[6] >> 4) & 3];
  s.serverFrameRate = kServerFrameRate[(d[6] >> 6) & 3];
  s.timeScaleOne = (d[7] & 1) == 0;
  s.swarmClone = (d[7] & 2) != 0;
  s.logHandshake = (d[7] & 4) != 0;
  s.logFirstFrame = (d[7] & 8) != 0;
  // Completed half the time, else one of the earlier stages.
  const int stage = d[8] % 12;
  s.stage = stage < 6 ? static_cast<HandshakeStage>(stage) : HandshakeStage::Completed;
  return s;
}

void ResetGameStatics() {
  engine::Time::ResetStatics();
  test_support::ResetReceiverStatics();
}

void RunInput(const Settings& s, std::span<const uint8_t> packets) {
  auto clockOwner = std::make_unique<engine::ManualClock>();
  engine::ManualClock& clock = *clockOwner;
  engine::Engine engine(std::move(clockOwner));
  engine::Time::SetTimeScale(s.timeScaleOne ? 1.0f : 0.5f);
  ClientState::SphericalK = s.sphericalK;
  ClientState::visibilityClipDistance = s.clipDistance;
  ClientState::OO_visibilityClipDistance = 1.0f / s.clipDistance;
  ClientState::CameraNearDistance = s.nearDistance;
  SceneStateClient::logHandshake = s.logHandshake;
  SceneStateClient::logFirstFrame = s.logFirstFrame;

  engine::GameObject* cameraObject = engine::GameObject::Create("ClientCamera");
  engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetAspect(16.0f / 9.0f);
  cameraObject->transform()->SetPosition({3.0f, 2.0f, -10.0f});

  // A swarm clone shares the registry of the first instance, which is created before it.
  ClientState ownerState;
  ClientState cloneState;
  auto owner = std::make_unique<SceneStateClient>(s.serverFrameRate, &ownerState, cameraObject);
  std::unique_ptr<SceneStateClient> clone;
  if (s.swarmClone) {
    ClientCore::swarm = true;
    clone = std::make_unique<SceneStateClient>(s.serverFrameRate, &cloneState, cameraObject);
  }
  SceneStateClient& receiver = clone ? *clone : *owner;
  ClientState& state = clone ? cloneState : ownerState;
  state.handshakeStage = s.stage;
  state.SetClientCamera(cameraObject);

  SceneState::movingObjectsCount = s.movingObjectsCount;
  for (int32_t i = 0; i < s.movingObjectsCount; ++i)
    SceneState::movingObjects[static_cast<size_t>(i)].allowScale = ((s.scalablePattern >> (i & 7)) & 1) != 0;
  if (s.avatarObject) {
    engine::GameObject* avatar = engine::GameObject::Create("Avatar");
    avatar->transform()->SetPosition({0.0f, 1.5f, 0.0f});
    state.objAvatar = avatar;
  }
  state.avatarID = s.avatarID;

  for (int n = 0; n < kMaxPackets && !packets.empty(); ++n) {
    size_t length = packets.size();
    if (packets.size() >= 2) {
      length = std::min<size_t>(static_cast<size_t>(packets[0] | packets[1] << 8), packets.size() - 2);
      packets = packets.subspan(2);
    }
    PacketReader reader(packets.first(length));
    packets = packets.subspan(length);
    if (!receiver.OnClientReceiveState(reader, !s.swarmClone)) break;
    // A client frame between packets: scene loads complete and deferred events run.
    clock.Advance(kFrameSeconds);
    engine.Tick();
    ClientCore::timeFrameStart = static_cast<float>(engine::Time::realtimeAtFrameStart());
  }

  if (clone) clone->OnDestroy();
  owner->OnDestroy();
}

// An avatar event stores the player id: those writes go to a folder of this run, not to the user's own
// preferences, and the folder goes when the run ends.
class PrivatePreferences {
 public:
  PrivatePreferences() {
    std::string dir = (std::filesystem::temp_directory_path() / "receiver_fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    engine::PlayerPrefs::Open(dir_ / "prefs.sqlite");
  }
  ~PrivatePreferences() {
    if (dir_.empty()) return;
    engine::PlayerPrefs::Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  PrivatePreferences(const PrivatePreferences&) = delete;
  PrivatePreferences& operator=(const PrivatePreferences&) = delete;

 private:
  std::filesystem::path dir_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  RegisterGameTypes();
  static PrivatePreferences preferences;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  if (size < kSettingsBytes) return 0;
  ResetGameStatics();
  RunInput(ReadSettings(data), std::span<const uint8_t>(data + kSettingsBytes, size - kSettingsBytes));
  quiet.Clear();
  return 0;
}
