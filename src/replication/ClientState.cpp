/*
 * Holds one client's side of a connection and writes its outgoing packets. A hello carries the
 * version, the player id and a description of the device; after that, state packets carry the
 * camera, the input and queued events. WriteState decides which optional blocks to send, puts that
 * choice in a flags byte and then writes the blocks in a fixed order that the reader must follow.
 * Field-of-view changes and refresh requests remember the packet number they were counted from and
 * repeat while that number is above zero. Tuning settings are static, shared by all clients in the
 * process.
 */
#include "replication/ClientState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientAnalytics.h"
#include "diagnostics/ClientStats.h"
#include "events/EventWorldSize.h"
#include "events/GameObjectExtension.h"
#include "events/VantrelSyncReceiver.h"
#include "events/WireString.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/transport/PacketWriter.h"
#include "presentation/ui/UIState.h"
#include "replication/BitPacker.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

using VantrelSync::EventWorldSize;
using VantrelSync::SendString;

namespace {

// Room for the nine cells around the camera's cell, the most the server reports.
constexpr size_t kVisibleGridCellsCapacity = 9;
// Bits between the major, minor and patch fields of a version number.
constexpr int kVersionFieldBits = 10;
constexpr int kVersionParts = 3;
// Screen pixels per megapixel.
constexpr float kPixelsPerMegapixel = 1000000.0f;
// Link bandwidths are reported in kbit/s and sent in units of 1024 of them.
constexpr float kKbpsPerMbps = 1024.0f;
constexpr const char* kNameTag = "NameTag";

// Whitespace as integer parsing of version parts skips it around the digits.
bool IsParseSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed 32-bit decimal with optional surrounding whitespace and sign; 0 when it is not one.
int32_t ParseIntOrZero(std::string_view text) {
  while (!text.empty() && IsParseSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsParseSpace(text.back())) text.remove_suffix(1);
  // The number parser does not accept a leading plus, so it is removed here; "+-5" is refused, as
  // it would otherwise be read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return 0;
  }
  if (text.empty()) return 0;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters or a value beyond 32 bits make the whole part 0: "12b" gives 0, not 12.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string FormatOneDecimal(float value) { return engine::FormatFixed(value, 1); }

// The operating-system description without its bracketed details and the space before them.
std::string OperatingSystemWithoutDetails(const std::string& description) {
  const size_t bracket = description.find('(');
  if (bracket == std::string::npos) return description;
  // For "Linux 6.1 (x)" the bracket is at 10, so the first 9 characters, "Linux 6.1", remain. A
  // bracket at 0 is handled apart because subtracting 1 would wrap to a huge length.
  return description.substr(0, bracket == 0 ? 0 : bracket - 1);
}

// A tuning setting within [0, max], the range of its field: converting a value outside it to an integer is
// undefined. NaN has no place in the range and goes out as the setting's start-up value.
float SettingInRange(float value, float max, float startUp) {
  return std::isnan(value) ? startUp : engine::Mathf::Clamp(value, 0.0f, max);
}

// A setting sent as one byte, truncated.
uint8_t SettingByte(float value, float startUp) {
  // 300 goes out as 255, -2 as 0 and 12.9 as 12.
  return static_cast<uint8_t>(SettingInRange(value, std::numeric_limits<uint8_t>::max(), startUp));
}

void SetNameTagActive(engine::GameObject* avatar, bool active) {
  if (engine::Transform* tag = GameObjectExtension::FindChildObjectByName(avatar->transform(), kNameTag)) {
    tag->gameObject()->SetActive(active);
  }
}

// The most a state packet takes before its event block: the header, the settings block, the lossless
// camera, the field-of-view block and the input block with both triggers and a touch.
constexpr size_t kLargestStateBeforeEvents = 5 + 12 + 24 + 4 + 9;
// The event block's count is one byte.
constexpr size_t kMaxEventsPerPacket = 255;

// 16-bit code of one axis of the world box; an empty axis (no world size yet) is sent as 0.
uint16_t PackWorldAxis(float value, float min, float max) {
  // With no extent, scaling to the box would divide by zero.
  if (min == max) return 0;
  return BitPacker::Pack16(value, min, max);
}

}  // namespace

ClientState::ClientState() { visibleGridCells.reserve(kVisibleGridCellsCapacity); }

// Steps to the next enumerator by number, so the order of the stages in the enumeration is the
// order of the handshake. The batch count starts again for each stage.
void ClientState::NextHandshakeStage() {
  handshakeStage = static_cast<HandshakeStage>(static_cast<int32_t>(handshakeStage) + 1);
  batchSentCount = 0;
  if (SceneStateClient::logHandshake) engine::Debug::Log("NextHandshakeStage: " + HandshakeStageName(handshakeStage));
}

// The id is two 32-bit halves: the player number below and the server part above. Preferences hold
// signed integers, so each half is stored bit for bit; 0xFFFFFFFF is stored as -1 and must be cast
// back to unsigned when read. An unchanged id returns early and causes no log, analytics call or
// save.
void ClientState::SetPlayerID(uint64_t value) {
  if (value == playerID_) return;
  playerID_ = value;
  ClientCore::ConsoleMessage("PlayerID=" + PlayerIDToLongString(value));
  ClientAnalytics::SetUserId(std::to_string(value));
  engine::PlayerPrefs::SetInt("PlayerID", static_cast<int32_t>(static_cast<uint32_t>(value)));
  engine::PlayerPrefs::SetInt("ServerID", static_cast<int32_t>(static_cast<uint32_t>(value >> 32)));
  engine::PlayerPrefs::Save();
}

// The lower half comes first as a plain number, then "@", then the upper half as four decimal
// bytes, highest byte first.
std::string ClientState::PlayerIDToShortString(uint64_t id) {
  const auto server = static_cast<uint32_t>(id >> 32);
  return std::to_string(static_cast<uint32_t>(id)) + "@" + std::to_string(server >> 24) + "." +
         std::to_string((server >> 16) & 0xFF) + "." + std::to_string((server >> 8) & 0xFF) + "." +
         std::to_string(server & 0xFF);
}

std::string ClientState::PlayerIDToLongString(uint64_t id) {
  return PlayerIDToShortString(id) + " (" + std::to_string(id) + ")";
}

std::string ClientState::nickNameDefault() const {
  // Number -1 means that no client number is set, and gives an empty name instead of "Player -1".
  if (clientID == -1) return {};
  return "Player " + std::to_string(clientID);
}

std::string ClientState::nickNameDisplay() const { return nickName.empty() ? nickNameDefault() : nickName; }

void ClientState::SetClientUIMode(ClientUIMode mode) {
  clientUIMode_ = mode;
  // The interface belongs to the registered client state; another instance only records its own
  // mode.
  if (UIState::clientState == this) UIState::SetUIState(mode);
}

// Starts the counters, requests, events and input afresh for a new client number. The player id,
// nickname and handshake stage are kept.
void ClientState::Reinitialise(int client_id) {
  // The time last sent is not reset, so until the clock passes that old value the next gap is not
  // positive and goes out as unknown.
  gameTime = 0;
  clientID = static_cast<int16_t>(client_id);
  packetNumber = 0;
  avatarID = -1;
  batchSentCount = 0;
  // Packet numbers start over: a pending change or refresh would repeat until they climb to its old number.
  lastPacketFOVAspectChanged = 0;
  lastPacketDeltaRefresh = 0;
  disconnectRequest = false;
  restartHandshakeRequest = false;
  playerState = PlayerState::Normal;
  SetClientUIMode(ClientUIMode::Alive);
  clientEvents.clear();
  inputState.ClearCurrentState();
  inputState.ClearLastState();
}

// The old avatar gets its name tag back before the reference is replaced, since afterwards it
// could no longer be reached. The new avatar's tag is hidden only if the mode is Alive at this
// moment. An avatar without a receiver leaves the avatar id at -1.
void ClientState::SetAvatar(engine::GameObject* avatar) {
  if (SceneState::isClient() && objAvatar) SetNameTagActive(objAvatar, true);
  objAvatar = avatar;
  avatarID = -1;
  if (avatar == nullptr) return;
  avatar->SetActive(true);
  if (auto* receiver = avatar->GetComponent<VantrelSync::VantrelSyncReceiver>()) avatarID = receiver->objId;
  if (SceneState::isClient() && clientUIMode_ == ClientUIMode::Alive) SetNameTagActive(avatar, false);
}

// Takes ownership of the event. Events are sent from the front of the queue, so they leave in the
// order they were added.
void ClientState::AddClientEvent(std::unique_ptr<SceneEvent> e, bool requiresReliable) {
  clientEvents.push_back(std::move(e));
  eventsRequiresReliable |= requiresReliable;
}

// Packs up to three dotted parts into 10 bits each, so that versions compare as plain numbers:
// "1.2.3" becomes 1048576 + 2048 + 3 = 1050627. Missing or unreadable parts count as 0 and a
// fourth part is ignored. Each part must lie within 0 to 1023, or its bits run into the field
// above.
uint32_t ClientState::VersionToUInt(std::string_view version) {
  uint32_t number = 0;
  std::string_view rest = version;
  bool partsLeft = true;
  for (int i = 0; i < kVersionParts; ++i) {
    std::string_view part;
    if (partsLeft) {
      const size_t dot = rest.find('.');
      part = rest.substr(0, dot);
      if (dot == std::string_view::npos) {
        // No further dot: this was the last part, and the remaining rounds add zeros.
        partsLeft = false;
      } else {
        rest.remove_prefix(dot + 1);
      }
    }
    number = (number << kVersionFieldBits) | static_cast<uint32_t>(ParseIntOrZero(part));
  }
  engine::Debug::Log("VersionToUInt: " + std::string(version) + " => " + std::to_string(number));
  return number;
}

uint32_t ClientState::GetAppVersion() { return VersionToUInt(engine::Application::version()); }

void ClientState::SetClientCamera(engine::GameObject* obj) {
  // The object and its camera component are set together, so the field of view and the position
  // come from the same camera; null clears both.
  objClientCamera = obj;
  cameraClient = obj != nullptr ? obj->GetComponent<engine::Camera>() : nullptr;
}

// Also stores the country code and connection type in this object. The handshake type depends on
// the restart request, so the parameters must be built before Reinitialise clears that flag.
ClientState::HelloParameters ClientState::GenerateHelloParameters(const NetworkClient& networkClient) {
  using engine::SystemInfo;
  countryCode = AndroidUtility::GetCountryISO();
  connectionType = networkClient.lastConnectionAttemptNameInternal;
  // Wraps like the 32-bit product it is; screens are far too small for that to matter.
  const auto pixels = static_cast<int32_t>(static_cast<uint32_t>(engine::Screen::width()) *
                                           static_cast<uint32_t>(engine::Screen::height()));
  // Sizes and speeds are sent as text with one decimal: 1920 by 1080 pixels give "2.1", and 10240
  // kbit/s give "10.0".
  return {
      {"Platform", std::string(engine::Application::PlatformName(engine::Application::platform()))},
      {"DeviceType", std::string(SystemInfo::DeviceTypeName(SystemInfo::deviceType()))},
      {"OSFamily", std::string(SystemInfo::OperatingSystemFamilyName(SystemInfo::operatingSystemFamily()))},
      {"OS", OperatingSystemWithoutDetails(SystemInfo::operatingSystem())},
      {"DeviceModel", SystemInfo::deviceModel()},
      {"SystemLanguage", SystemInfo::systemLanguage()},
      {"CountryCode", countryCode},
      {"ConnectionType", connectionType},
      {"ConnectionAttempt", std::to_string(ClientStats::reconnectionAttempts)},
      {"HandshakeType", restartHandshakeRequest ? "B" : "A"},
      {"MNO", AndroidUtility::GetMobileNetworkOperator()},
      {"NetworkType", AndroidUtility::GetNetworkType()},
      {"NetworkGen", AndroidUtility::GetNetworkGen()},
      {"DownstreamMbps",
       FormatOneDecimal(static_cast<float>(AndroidUtility::GetLinkDownstreamBandwidthKbps()) / kKbpsPerMbps)},
      {"UpstreamMbps",
       FormatOneDecimal(static_cast<float>(AndroidUtility::GetLinkUpstreamBandwidthKbps()) / kKbpsPerMbps)},
      {"GfxQualityLevel", std::to_string(engine::QualitySettings::GetQualityLevel())},
      {"CPU-Mhz", std::to_string(SystemInfo::processorFrequency())},
      {"CPU-RAM", std::to_string(SystemInfo::systemMemorySize())},
      {"GPU-Name", SystemInfo::graphicsDeviceName()},
      {"GPU-RAM", std::to_string(SystemInfo::graphicsMemorySize())},
      {"MegaPixels", FormatOneDecimal(static_cast<float>(pixels) / kPixelsPerMegapixel)},
      {"Nickname", nickName},
  };
}

void ClientState::OnClientSendHello(NetworkClient& networkClient) {
  if (networkClient.networkClientState() != NetworkClientState::Connected) return;
  // If no packet can be started nothing is written, and no state has changed; the caller has to
  // try again.
  if (!networkClient.BeginSend(engine::transport::NetworkPipeline::Null())) return;
  WriteHello(networkClient.writer, GenerateHelloParameters(networkClient));
  networkClient.EndSend();
}

void ClientState::WriteHello(PacketWriter& writer, const HelloParameters& parameters) {
  // A disconnect request wins when both are set, and 0 means neither.
  int16_t request = 0;
  if (disconnectRequest) {
    request = RequestDisconnect;
  } else if (restartHandshakeRequest) {
    request = RequestRestartHandshake;
  }
  writer.WriteShort(request);
  writer.WriteBytes(ProtocolMagic);
  writer.WriteUInt(GetAppVersion());
  joinFlags = globalClientJoinAs;
  writer.WriteByte(joinFlags);
  const auto playerNumber = static_cast<uint32_t>(playerID_);
  writer.WriteUInt(playerNumber);
  // The upper half follows only when the lower half is not zero, so the id takes 4 or 8 bytes and
  // the reader must make the same test.
  if (playerNumber != 0) writer.WriteUInt(static_cast<uint32_t>(playerID_ >> 32));
  engine::Debug::Log("playerID=" + std::to_string(playerID_));
  engine::Debug::Log("dictClientHelloParameters.Count=" + std::to_string(parameters.size()));
  // The count is a single byte, so the list may hold at most 255 pairs; GenerateHelloParameters
  // makes 22.
  writer.WriteByte(static_cast<uint8_t>(parameters.size()));
  for (const auto& [key, value] : parameters) {
    SendString(writer, key);
    SendString(writer, value);
  }
  engine::Debug::Log("Hello length=" + std::to_string(writer.Length()) +
                     " HasFailedWrites=" + engine::FormatBool(writer.HasFailedWrites()));
}

void ClientState::OnClientSendState(NetworkClient& networkClient) {
  // Logged for the first call only, with the avatar's position if there is one, otherwise the
  // camera's, otherwise the origin.
  if (first_send) {
    engine::GameObject* anchor = objAvatar ? objAvatar.get() : objClientCamera.get();
    const engine::Vector3 position = anchor != nullptr ? anchor->transform()->position() : engine::Vector3();
    engine::Debug::Log("OnClientSendState hs=" + HandshakeStageName(handshakeStage) +
                       " clientID=" + std::to_string(clientID) + " avatarID=" + std::to_string(avatarID) +
                       " playerID=" + PlayerIDToLongString(playerID_) + " @ " + engine::ToString(position));
    first_send = false;
  }
  if (networkClient.networkClientState() != NetworkClientState::Connected) return;
  const double started = engine::Time::realtimeSinceStartup();
  // Every client event is a command or a change the server must hear of, so a packet that carries events
  // goes on the reliable pipeline. While its window is full the packet goes unreliably without them.
  const bool reliable = !clientEvents.empty() && networkClient.TryBeginSend(networkClient.pipelineReliable);
  // The second attempt is made only if the reliable one did not start, so one packet is open at a
  // time and the single EndSend closes it.
  if (reliable || networkClient.BeginSend(engine::transport::NetworkPipeline::Null())) {
    // Passing the pipeline choice as the permission for events keeps them in the queue when the
    // packet goes unreliably.
    WriteState(networkClient.writer, SendsGlobalSettings(ClientCore::devMode), reliable);
    networkClient.EndSend();
    if (!ClientCore::swarm && networkClient.networkDriver) networkClient.networkDriver->FlushSend();
  }
  // Set even when no packet could be started; it covers the writing and the flush.
  ClientStats::timeNetSend = static_cast<float>(engine::Time::realtimeSinceStartup() - started);
}

void ClientState::WriteState(PacketWriter& writer, bool allowSettings, bool allowEvents) {
  // Numbers run from 1 to the maximum and then back to 1, which leaves 0 free to mean "nothing
  // pending" in the two marks below. A pending mark moves to 1 with the wrap; left at its old high
  // number, it would stay ahead of the counter for almost a full round.
  if (packetNumber == MaxPacketNumber) {
    packetNumber = 1;
    if (lastPacketFOVAspectChanged > 0) lastPacketFOVAspectChanged = 1;
    if (lastPacketDeltaRefresh > 0) lastPacketDeltaRefresh = 1;
  } else {
    ++packetNumber;
  }
  // A disconnect request takes the place of the packet number, and the rest of the packet is
  // written as usual.
  writer.WriteShort(disconnectRequest ? RequestDisconnect : packetNumber);

  const auto interframe = static_cast<float>(gameTime - lastGameTimeSent);
  lastGameTimeSent = gameTime;
  // A longer gap is a stall, not a frame, and a clock set back has none: both go out as "unknown" (0).
  const bool gapUnknown = interframe > MaxInterframeTime || interframe <= 0;
  writer.WriteByte(gapUnknown ? uint8_t{0} : BitPacker::Pack8(interframe, 0.0f, MaxInterframeTime));
  writer.WriteByte(BitPacker::Pack8(clientRoundTripTime, 0.0f, MaxForecastTime));

  // Decided before anything is written, because the flags byte precedes the blocks and
  // SendCameraFOVAspect overwrites the last values that this test compares with.
  const bool sendFOVAspect = hasFOVOrAspectChanged();
  const size_t eventCount = allowEvents ? EventsThatFit(writer.Capacity()) : 0;
  const bool sendSettings = allowSettings && globalSettingsChanged;
  // A new request is counted from this packet; a pending one repeats until the server echoes it.
  if (compressionDeltaRefresh) lastPacketDeltaRefresh = packetNumber;
  compressionDeltaRefresh = false;
  uint8_t flags = 0;
  if (lastPacketDeltaRefresh > 0) flags |= StateFlag_DeltaRefresh;
  if (sendFOVAspect) flags |= StateFlag_FOVAspect;
  if (eventCount > 0) flags |= StateFlag_Events;
  if (sendSettings) flags |= StateFlag_Settings;
  writer.WriteByte(flags);

  if (sendSettings) SendGlobalSettings(writer);
  SendCameraPosRot(writer);
  if (sendFOVAspect) SendCameraFOVAspect(writer);
  inputState.Send(writer);
  if (eventCount > 0) {
    writer.WriteByte(static_cast<uint8_t>(eventCount));
    for (size_t i = 0; i < eventCount; ++i) clientEvents[i]->Send(writer);
    // Only the events written are removed; the others keep their order for the next packet.
    clientEvents.erase(clientEvents.begin(), clientEvents.begin() + static_cast<std::ptrdiff_t>(eventCount));
  }
}

size_t ClientState::EventsThatFit(size_t capacity) const {
  // A record cut short would cost the server the whole packet, and a count taken modulo 256 would leave
  // records it cannot frame: what does not fit waits for the next packet.
  if (capacity <= kLargestStateBeforeEvents + 1) return 0;
  // The fixed parts add up to 54 bytes and the count takes one more, so a capacity of 100 leaves
  // 45 for events. The test above keeps this unsigned subtraction from wrapping.
  size_t room = capacity - kLargestStateBeforeEvents - 1;
  size_t count = 0;
  for (const auto& e : clientEvents) {
    const auto size = static_cast<size_t>(std::max(e->GetDataSize(), 0));
    // Stops at the first event that does not fit, even if a later one would, because events must
    // not overtake each other.
    if (count == kMaxEventsPerPacket || size > room) break;
    room -= size;
    ++count;
  }
  return count;
}

void ClientState::SendCameraPosRot(PacketWriter& writer) const {
  engine::Vector3 p;
  engine::Quaternion q = engine::Quaternion::identity();
  if (objClientCamera) {
    p = objClientCamera->transform()->position();
    q = objClientCamera->transform()->rotation();
  }
  // The receiver rebuilds w as the non-negative root, so the rotation goes out with w >= 0.
  const float s = q.w < 0 ? -1.0f : 1.0f;
  // Six floats take 24 bytes, the packed codes below 12. Negating all four parts of a quaternion
  // leaves the rotation the same, so flipping x, y and z together with the implied w changes
  // nothing.
  if (SendCameraLossless) {
    writer.WriteFloat(p.x);
    writer.WriteFloat(p.y);
    writer.WriteFloat(p.z);
    writer.WriteFloat(s * q.x);
    writer.WriteFloat(s * q.y);
    writer.WriteFloat(s * q.z);
    return;
  }
  const engine::Vector3& min = EventWorldSize::worldMin;
  const engine::Vector3& max = EventWorldSize::worldMax;
  // The codes are fractions of the world box, so both sides must use the same box. An axis 655.35
  // units long has steps of 0.01, and a position outside the box is clamped to its edge.
  writer.WriteUShort(PackWorldAxis(p.x, min.x, max.x));
  writer.WriteUShort(PackWorldAxis(p.y, min.y, max.y));
  writer.WriteUShort(PackWorldAxis(p.z, min.z, max.z));
  writer.WriteUShort(BitPacker::Pack16Q(s * q.x));
  writer.WriteUShort(BitPacker::Pack16Q(s * q.y));
  writer.WriteUShort(BitPacker::Pack16Q(s * q.z));
}

// Without a camera the last sent value is returned, so a missing camera does not count as a
// change.
float ClientState::CurrentFOV() const { return cameraClient ? cameraClient->fieldOfView() : clientCamLastFOV; }

float ClientState::CurrentAspect() const { return cameraClient ? cameraClient->aspect() : clientCamLastAspect; }

// Compared exactly, so the smallest change counts; a pending change keeps this true even when the
// values stand still.
bool ClientState::hasFOVOrAspectChanged() const {
  return CurrentFOV() != clientCamLastFOV || CurrentAspect() != clientCamLastAspect || lastPacketFOVAspectChanged > 0;
}

void ClientState::SendCameraFOVAspect(PacketWriter& writer) {
  const float fov = CurrentFOV();
  const float aspect = CurrentAspect();
  writer.WriteUShort(BitPacker::Pack16(fov, MinFOV, MaxFOV, OO_MinMax_FOV));
  writer.WriteUShort(BitPacker::Pack16(aspect, MinAspectRatio, MaxAspectRatio, OO_MinMax_Aspect));
  // The mark names the packet that first carried the current values. A change in packet 10
  // repeated in 11 keeps 10, while a different value in 12 moves the mark to 12.
  if (lastPacketFOVAspectChanged == 0 || fov != clientCamLastFOV || aspect != clientCamLastAspect) {
    lastPacketFOVAspectChanged = packetNumber;
  }
  // Kept unclamped, as read from the camera; storing the clamped values would make an out-of-range
  // camera look changed in each packet.
  clientCamLastFOV = fov;
  clientCamLastAspect = aspect;
}

// Writes 12 bytes, a size that kLargestStateBeforeEvents counts on, so a field added here must be
// added there too.
void ClientState::SendGlobalSettings(PacketWriter& writer) {
  writer.WriteByte(bitpackFlags);
  writer.WriteByte(encodingFlags);
  writer.WriteByte(allowedVisibleObjects);
  const float clip = SettingInRange(visibilityClipDistance, MaxVisibilityDistance, kDefaultVisibilityClipDistance);
  // The distance goes out as a 16-bit fraction of the maximum, truncated: half the maximum gives
  // 32767.
  writer.WriteUShort(static_cast<uint16_t>(clip * 65535.0f / MaxVisibilityDistance));
  writer.WriteByte(SettingByte(farMaxDeltaFactor, kDefaultFarMaxDeltaFactor));
  writer.WriteByte(SettingByte(CameraBackoffDistance, kDefaultCameraBackoffDistance));
  writer.WriteByte(SettingByte(CameraNearDistance, kDefaultCameraNearDistance));
  writer.WriteFloat(SphericalK);
  // Cleared as soon as the block is written, so it goes out again only after the flag is set anew.
  globalSettingsChanged = false;
}

// Settings go out only in developer mode on the Linux player or editor; elsewhere the flag stays
// set and the block is left out.
bool ClientState::SendsGlobalSettings(bool devMode) {
  if (!devMode || engine::Application::isMobilePlatform()) return false;
  const engine::RuntimePlatform platform = engine::Application::platform();
  return platform == engine::RuntimePlatform::LinuxPlayer || platform == engine::RuntimePlatform::LinuxEditor;
}

void ClientState::OnDestroy() {
  objAvatar = nullptr;
  objClientCamera = nullptr;
  cameraClient = nullptr;
  clientEvents.clear();
  visibleGridCells.clear();
  // Clearing alone would keep the capacity reserved by the constructor.
  visibleGridCells.shrink_to_fit();
}

// Puts the shared settings back to their start-up values, since statics outlive the instances. The
// settings flag is raised so that the next packet allowed to carry settings sends them.
void ClientState::ResetStatics() {
  SendCameraLossless = false;
  globalClientJoinAs = JoinFlag_RequestSpectator;
  globalSettingsChanged = true;
  bitpackFlags = 0x69;
  encodingFlags = 0x3B;
  allowedVisibleObjects = 200;
  visibilityClipDistance = kDefaultVisibilityClipDistance;
  // The reciprocal must change together with the distance it is derived from.
  OO_visibilityClipDistance = 1.0f / kDefaultVisibilityClipDistance;
  SphericalK = 32.0f;
  CameraBackoffDistance = kDefaultCameraBackoffDistance;
  CameraNearDistance = kDefaultCameraNearDistance;
  farMaxDeltaFactor = kDefaultFarMaxDeltaFactor;
  onlyShowSentFrames = false;
}
