/*
 * Turns a stream of hexadecimal lines into JSON lines by playing them to a real client receiver.
 * Run checks the options, builds one Session and then handles the input line by line: ParseHex
 * makes the bytes, and Session::Receive hands them to the receiver and reports what changed. The
 * receiver's hooks fill the session's event, replaced and entry lists during the call, and Receive
 * combines these with counters taken before the packet. Registry and receiver state are static and
 * carry over between packets, so the order of the lines matters and the constructor resets that
 * state first.
 */
#include "wire/DecodeServer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "events/EventWorldSize.h"
#include "platform/components/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "wire/EventJson.h"
#include "wire/WireCommands.h"

namespace {

using EventJson::Json;

// Stage byte of a state packet. Receive compares a packet's first byte with it to choose between
// state and handshake reporting.
constexpr uint8_t StateStage = static_cast<uint8_t>(HandshakeStage::Completed);
// The console copies each of its lines into the log with this prefix; the output lists the line once.
constexpr std::string_view ConsolePrefix = "ConsoleMessage: ";

// Returns the first problem found, or nothing when the options are usable. Floats are tested for
// being finite before they are compared, because a NaN makes comparisons such as NaN <= 0 false
// and would slip through.
std::optional<std::string> Validate(const DecodeServerOptions& o) {
  const auto finite = [](float v) { return std::isfinite(v); };
  if (o.moving < 0 || o.moving > SceneState::maxMovingObjects) return "--moving must be 0..4095";
  // The moving count may equal the maximum, but ids start at 0, so the largest id is one less. -1
  // is the value for no avatar.
  if (o.avatar < -1 || o.avatar >= SceneState::maxMovingObjects) return "--avatar must be -1..4094";
  for (const int32_t id : o.notScalable) {
    if (id < 0 || id >= SceneState::maxMovingObjects) return "--not-scalable ids must be 0..4094";
  }
  if (!finite(o.sphericalK)) return "--spherical-k must be a finite number";
  if (!finite(o.clipDistance) || o.clipDistance <= 0) return "--clip-distance must be above 0";
  // The projection matrix needs 0 < near < far.
  if (!finite(o.nearDistance) || o.nearDistance <= 0 || o.nearDistance >= o.clipDistance) {
    return "--near must be above 0 and below --clip-distance";
  }
  if (!finite(o.fieldOfView) || o.fieldOfView <= 0 || o.fieldOfView >= 180) {
    return "--fov must be above 0 and below 180";
  }
  if (!finite(o.aspect) || o.aspect <= 0) return "--aspect must be above 0";
  if (o.serverFps < 1) return "--server-fps must be 1 or more";
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of one line, or the reason it is not a packet.
std::optional<std::string> ParseHex(std::string_view text, std::vector<uint8_t>& bytes) {
  // The caller reuses this vector for every line. After an error it may hold the bytes parsed so
  // far, so it is meaningful only when no reason is returned.
  bytes.clear();
  if (text.empty()) return "empty line: a packet has at least its stage byte";
  if (text.size() % 2 != 0) return "odd number of hex digits (" + std::to_string(text.size()) + ")";
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      // The column counts from 1 within the trimmed text, and the first bad digit of the pair
      // wins: "0g" reports column 2.
      const size_t bad = high < 0 ? i : i + 1;
      return "not a hex digit at column " + std::to_string(bad + 1) + ": '" + std::string(1, text[bad]) + "'";
    }
    // The first digit is the high half: "3f" gives 3 * 16 + 15 = 63.
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return std::nullopt;
}

// Removes the carriage return that getline leaves from CRLF input. A blank line becomes an empty
// view, which ParseHex reports as an empty line. The result points into the caller's text and
// copies nothing.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\r\n";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Stages whose packets get an "events" key even when the list is empty, which tells a packet
// without events from a stage that has none.
bool CarriesEvents(uint8_t stage) {
  switch (static_cast<HandshakeStage>(stage)) {
    case HandshakeStage::PersistentEvents:
    case HandshakeStage::Avatar:
    case HandshakeStage::LastAnimations:
    case HandshakeStage::Nicknames:
    case HandshakeStage::Completed: return true;
    default: return false;
  }
}

// The state packet's header as the packet carries it; fields it is too short for are left out.
void AddStateHeader(std::span<const uint8_t> bytes, Json& line) {
  // Reads the bytes again from the start with its own reader, independent of the one the receiver
  // consumed. The failure check after each read keeps the value of a failed read out of the
  // output.
  PacketReader reader(bytes);
  reader.ReadByte();
  const int16_t echo = reader.ReadShort();
  if (reader.HasFailedReads()) return;
  line["echo"] = echo;
  const int32_t frame = reader.ReadInt();
  if (reader.HasFailedReads()) return;
  line["frame"] = frame;
  const uint16_t players = reader.ReadUShort();
  if (reader.HasFailedReads()) return;
  line["players"] = players;
}

Json LogLines(const engine::LogCapture& capture) {
  Json log = Json::array();
  for (const engine::LogLine& entry : capture.lines()) {
    const std::string_view text = entry.text;
    // Warnings and errors are listed whole. An information line is kept only if it carries the
    // console prefix, which is cut off; other information lines are dropped.
    if (entry.level != engine::LogLevel::Info) {
      log.push_back(entry.text);
    } else if (text.starts_with(ConsolePrefix)) {
      log.push_back(std::string(text.substr(ConsolePrefix.size())));
    }
  }
  return log;
}

Json ObjectState(int16_t id, const PredictPosRotScale& st) {
  Json object = Json::object();
  object["id"] = id;
  object["pos"] = EventJson::Vector(st.posB);
  object["rot"] = EventJson::Rotation(st.rotB);
  object["scale"] = st.lastScale;
  object["vel"] = EventJson::Vector(st.vel);
  object["ooSlerpTime"] = st.ooSlerpTime;
  object["scaleVel"] = st.scaleVel;
  return object;
}

// The engine, the client's objects and the receiver of one run; packets go to the receiver one by one.
class Session {
 public:
  explicit Session(const DecodeServerOptions& options) : options_(options) {
    // An engine that already runs is used and left running; otherwise the session owns one. It
    // must exist before the game objects below are created.
    if (!engine::Engine::exists()) engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    // The late-packet test of the receiver runs only at time scale 1.
    engine::Time::SetTimeScale(1);
    RegisterGameTypes();
    // The resets come before the options are stored and before the receiver is built, so nothing
    // from an earlier run in this process reaches the first packet.
    SceneState::ResetStatics();
    SceneStateClient::ResetStatics();
    VantrelSync::EventWorldSize::ResetStatics();
    ClientState::SphericalK = options.sphericalK;
    ClientState::visibilityClipDistance = options.clipDistance;
    ClientState::CameraNearDistance = options.nearDistance;

    camera_ = engine::GameObject::Create("ClientCamera");
    auto* lens = camera_->AddComponent<engine::Camera>();
    lens->SetFieldOfView(options.fieldOfView);
    lens->SetAspect(options.aspect);
    state_.objClientCamera = camera_;
    if (options.avatar >= 0) {
      // The visibility section places the server's look-at point at the avatar's height.
      avatar_ = engine::GameObject::Create("Avatar");
      state_.objAvatar = avatar_;
    }
    // Without --handshake the client starts as if the handshake were over, so the first state
    // packet can be applied at once.
    if (!options.handshake) state_.handshakeStage = HandshakeStage::Completed;

    receiver_ = std::make_unique<SceneStateClient>(options.serverFps, &state_, camera_);
    if (!options.handshake) SceneState::movingObjectsCount = options.moving;
    // The hooks capture this, so the session must stay at one address; copying is deleted below.
    // They only append, and Receive empties the lists before each packet.
    receiver_->inspectEvent = [this](const VantrelSync::SceneEvent& e) { events_.push_back(EventJson::ToJson(e)); };
    receiver_->inspectReplaced = [this](int16_t id) { replaced_.push_back(id); };
    receiver_->inspectEntry = [this](int16_t id) { entries_.push_back(id); };
  }

  ~Session() {
    // The receiver was given pointers to the state and the camera, so it goes before the objects.
    // An owned engine is a member and outlives this body, so the objects are destroyed while it
    // still exists.
    receiver_.reset();
    if (avatar_ != nullptr) engine::Object::DestroyImmediate(avatar_);
    engine::Object::DestroyImmediate(camera_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Needs at least one byte, since the stage is read from bytes[0]; ParseHex guarantees that by
  // rejecting empty lines.
  Json Receive(std::span<const uint8_t> bytes) {
    events_ = Json::array();
    replaced_ = Json::array();
    entries_.clear();
    PrepareClientState();
    // Taken before the packet is processed, because the packet itself may complete the handshake
    // or move the counters.
    const bool completedBefore = state_.doneHandshake();
    const int32_t framesBefore = receiver_->framesReceived;
    const int32_t lateBefore = receiver_->outOfOrderFrames;

    Json log;
    {
      // The capture covers just the receiver's call, and its lines are copied into log before the
      // block ends it.
      engine::LogCapture capture;
      PacketReader reader(bytes);
      receiver_->OnClientReceiveState(reader, true);
      log = LogLines(capture);
    }

    const uint8_t stage = bytes[0];
    Json line = Json::object();
    line["stage"] = stage;
    bool accepted = false;
    if (stage == StateStage) {
      // A state counts as applied if the handshake was already done, the late counter stood still
      // and the frame counter rose. Frames going from 7 to 8 with late staying at 2 is accepted;
      // late going from 2 to 3 is not.
      accepted =
          completedBefore && receiver_->outOfOrderFrames == lateBefore && receiver_->framesReceived > framesBefore;
      line["accepted"] = accepted;
      if (completedBefore) AddStateHeader(bytes, line);
    }
    // Handshake packets of any stage are applied while the handshake runs; state packets once it is done.
    const bool read = stage == StateStage ? completedBefore : !completedBefore;
    if ((CarriesEvents(stage) && read) || !events_.empty()) line["events"] = events_;
    // The interpolation states persist between packets, so printing them for a state that was not
    // applied would show old values as new.
    if (accepted) {
      line["replaced"] = replaced_;
      line["objects"] = Objects();
    }
    line["log"] = std::move(log);
    return line;
  }

 private:
  // The avatar event, which would bind the avatar, is listed and not executed, and the avatar stage's
  // reinitialisation clears the avatar id: the options keep describing the client's avatar. The moving
  // list may rebuild the registry's tables, so the scale marks are put back before every packet.
  void PrepareClientState() {
    // The narrowing loses nothing, since Validate limits the avatar to -1..4094.
    state_.avatarID = static_cast<int16_t>(options_.avatar);
    std::vector<ObjectInfo>& objects = SceneState::movingObjects;
    const size_t count = std::min(objects.size(), static_cast<size_t>(SceneState::maxMovingObjects));
    // All marks are set first and the exceptions cleared afterwards; the other order would undo
    // the exceptions. Ids beyond the current table are skipped.
    for (size_t id = 0; id < count; ++id) objects[id].allowScale = true;
    for (const int32_t id : options_.notScalable) {
      if (static_cast<size_t>(id) < count) objects[static_cast<size_t>(id)].allowScale = false;
    }
  }

  // Entries of known ids, once each, in the order they first appeared.
  Json Objects() const {
    Json objects = Json::array();
    std::vector<int16_t> seen;
    // States are read after the whole packet was processed, so an id that appeared twice is listed
    // once, with its final state.
    for (const int16_t id : entries_) {
      if (id < 0 || id >= SceneState::movingObjectsCount) continue;
      if (static_cast<size_t>(id) >= SceneStateClient::visibleObjectsState.size()) continue;
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      objects.push_back(ObjectState(id, SceneStateClient::visibleObjectsState[static_cast<size_t>(id)]));
    }
    return objects;
  }

  // A reference, not a copy: the options must outlive the session, as they do in Run.
  const DecodeServerOptions& options_;
  std::unique_ptr<engine::Engine> engine_;
  engine::GameObject* camera_ = nullptr;
  engine::GameObject* avatar_ = nullptr;
  ClientState state_;
  std::unique_ptr<SceneStateClient> receiver_;
  Json events_ = Json::array();
  Json replaced_ = Json::array();
  std::vector<int16_t> entries_;
};

}  // namespace

int DecodeServer::Run(const DecodeServerOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (const std::optional<std::string> problem = Validate(options)) {
    err << "decode-server: " << *problem << "\n";
    return WireCommands::UsageError;
  }
  Session session(options);
  std::string text;
  std::vector<uint8_t> bytes;
  while (std::getline(in, text)) {
    Json line;
    // A bad line still produces one output object and never reaches the receiver, so output lines
    // match input lines one to one.
    if (const std::optional<std::string> problem = ParseHex(Trimmed(text), bytes)) {
      line = Json::object();
      line["error"] = *problem;
    } else {
      line = session.Receive(bytes);
    }
    // Flushed per line, so the command can follow a live capture through a pipe.
    out << EventJson::Write(line) << std::endl;
  }
  return 0;
}
