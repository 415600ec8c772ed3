#include "server/ClientSession.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventNickname.h"
#include "events/EventType.h"
#include "platform/services/Debug.h"
#include "platform/transport/StatusCode.h"
#include "replication/ClientState.h"
#include "replication/InputState.h"
#include "server/HandshakeEncoder.h"
#include "server/PlayerIds.h"
#include "server/ServerWorld.h"

namespace devserver {

namespace transport = engine::transport;

namespace {

// The hello carries "VNTR" at offset 2; a state packet cannot (its flags byte there has bits 4-7 clear,
// and 'R' has bit 6 set), so the two kinds are told apart without any phase guess.
bool LooksLikeHello(std::span<const uint8_t> data) {
  // The size is tested first because the comparison reads bytes 2 to 5.
  return data.size() >= 6 && std::memcmp(data.data() + 2, ClientState::ProtocolMagic, 4) == 0;
}

InputState ToInputState(const ClientInput& in) {
  InputState state;
  state.movement = in.movement;
  state.triggerLeft = in.triggerLeft;
  state.triggerRight = in.triggerRight;
  state.touchNow = in.touch;
  // The server only needs held or not; the press time is the client's own.
  for (size_t i = 0; i < state.buttonDown.size(); ++i) state.buttonDown[i] = (in.buttonMask >> i) & 1u ? 1.0f : 0.0f;
  return state;
}

std::string PlayerIdText(uint64_t id) { return ClientState::PlayerIDToShortString(id); }

}  // namespace

const char* ToString(SessionDrop reason) {
  switch (reason) {
    case SessionDrop::StateBeforeHandshake: return "StateBeforeHandshake";
    case SessionDrop::HelloWhilePlaying: return "HelloWhilePlaying";
    case SessionDrop::WrongPipeline: return "WrongPipeline";
    case SessionDrop::LatePacket: return "LatePacket";
    case SessionDrop::BacklogFull: return "BacklogFull";
    case SessionDrop::Count: break;
  }
  return "?";
}

const char* ToString(SessionPhase phase) {
  switch (phase) {
    case SessionPhase::AwaitingHello: return "hello";
    case SessionPhase::Handshaking: return "handshake";
    case SessionPhase::Playing: return "playing";
    case SessionPhase::Closing: return "closing";
    case SessionPhase::Closed: return "closed";
  }
  return "?";
}

std::string PrintableText(std::string_view text) {
  // Control characters become '?', so a client's text cannot break an output line in two. The cast
  // below matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative and
  // be replaced too.
  std::string out(text);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

// Packet numbers run in a circle, so the shorter way round decides. After 32766, number 3 gives d
// = -32763, which wraps to 4 and is newer; the other way round gives -4 and is late. An equal
// number is not newer, and a last number of 0 means none has arrived yet.
bool IsNewerPacketNumber(int16_t number, int16_t last) {
  if (number <= 0) return false;
  if (last <= 0) return true;
  constexpr int Period = ClientState::MaxPacketNumber;  // 1..32767
  int d = number - last;
  if (d < -Period / 2) d += Period;
  if (d > Period / 2) d -= Period;
  return d > 0;
}

ClientSession::ClientSession(SessionLink link, int16_t clientId) : link_(link), clientId_(clientId) {
  // These defaults hold until the client's first settings block replaces them.
  view_.bitpackFlags = DefaultBitpackFlags;
  view_.encodingFlags = DefaultEncodingFlags;
  packetBuffer_.resize(StatePacketEncoder::MaxMessageBytes);
}

void ClientSession::OnMessage(std::span<const uint8_t> data, transport::NetworkPipeline pipeline,
                              SessionServices& services, double now) {
  // A refused client keeps saying hello until our terminal stage reaches it; nothing it says matters now.
  if (phase_ == SessionPhase::Closing || phase_ == SessionPhase::Closed) return;
  // A client sends on the unpipelined channel, and a state packet that carries events on the reliable one.
  if (pipeline != transport::NetworkPipeline::Null() && pipeline != link_.reliable) {
    Drop(SessionDrop::WrongPipeline);
    return;
  }
  if (phase_ == SessionPhase::AwaitingHello || LooksLikeHello(data)) {
    OnHello(data, services, now);
  } else {
    OnState(data, services);
  }
}

void ClientSession::Reject(PacketRejection reason, SessionServices& services) {
  // Counted twice on purpose: for this client's summary and for the server's total.
  rejections_.Add(reason);
  services.totalRejections.Add(reason);
}

void ClientSession::OnHello(std::span<const uint8_t> data, SessionServices& services, double now) {
  HelloPacket hello;
  if (const PacketRejection r = ParseHello(data, hello); r != PacketRejection::None) {
    Reject(r, services);
    return;
  }
  if (hello.disconnectRequest()) {
    Close();
    return;
  }
  switch (phase_) {
    case SessionPhase::AwaitingHello: Accept(hello, services, now); return;
    case SessionPhase::Handshaking:
      if (hello.restartHandshakeRequest()) {
        // The client repeats its request in every hello until a message of the new handshake reaches it;
        // those repeats must not start it over again. Only a client stuck that long asks anew.
        if (!restartPending_ || now - restartedAt_ > HandshakeStallSeconds) Restart(services, now);
        return;
      }
      restartPending_ = false;
      if (handshakeNext_ == handshake_.size() && now - handshakeSentAt_ > HandshakeStallSeconds) {
        // Stage 7 makes the client ask for a restart, which starts the stages over in step with it.
        const auto bytes = EncodeTerminalStage(HandshakeStage::ConnectionRefused_BadHeader);
        bool full = false;
        if (!SendMessage(link_.reliable, bytes, full)) SendMessage(transport::NetworkPipeline::Null(), bytes, full);
        handshakeSentAt_ = now;
      }
      return;
    case SessionPhase::Playing:
      if (hello.restartHandshakeRequest()) {
        phase_ = SessionPhase::Handshaking;
        Restart(services, now);
      } else {
        Drop(SessionDrop::HelloWhilePlaying);
      }
      return;
    case SessionPhase::Closing:
    case SessionPhase::Closed: return;
  }
}

void ClientSession::Accept(const HelloPacket& hello, SessionServices& services, double now) {
  const ServerOptions& options = services.options;
  const bool tooOld = options.appVersionMin != 0 && hello.appVersion < options.appVersionMin;
  const bool tooNew = options.appVersionMax != 0 && hello.appVersion > options.appVersionMax;
  if (tooOld || tooNew) {
    Refuse(HandshakeStage::ServerDisconnected_VersionMismatch, now);
    return;
  }
  if (services.acceptedClients >= options.maxPlayers) {
    Refuse(HandshakeStage::ServerDisconnected_ServerFull, now);
    return;
  }

  playerId_ = services.playerIds.Acquire(hello.playerID);
  joined_ = true;
  // Every avatar slot taken: the client watches instead of being turned away. Whether the client plays
  // is the world's to say from here on (a spectator's "Join" gives it a slot).
  const bool spectator =
      hello.joinRequest != ClientState::JoinFlag_RequestPlayer || !services.world.JoinAsPlayer(playerId_);
  if (const std::string* nick = hello.Parameter("Nickname"); nick != nullptr && !nick->empty()) {
    VantrelSync::EventNickname e;
    e.nickname = *nick;
    services.world.OnClientEvent(playerId_, e);
  }
  if (services.output != nullptr) {
    const std::string* connection = hello.Parameter("ConnectionType");
    services.output->push_back("join client=" + std::to_string(clientId_) + " player=" + PlayerIdText(playerId_) +
                               " via=" + ListenerKindName(link_.kind) + " from=" + link_.remote.ToString() +
                               " as=" + (spectator ? "spectator" : "player") +
                               (connection != nullptr ? " type=" + PrintableText(*connection) : ""));
  }
  phase_ = SessionPhase::Handshaking;
  BuildHandshake(services, now);
}

void ClientSession::Restart(SessionServices& services, double now) {
  ++handshakeRestarts_;
  // Holds back the client's repeated requests, which would otherwise rebuild the handshake with
  // every hello.
  restartPending_ = true;
  restartedAt_ = now;
  BuildHandshake(services, now);
}

// Collects the world's content once and encodes all stages before Pump sends any, so the stages
// describe the same moment. The session's send position and delta state are then set back to
// match.
void ClientSession::BuildHandshake(SessionServices& services, double now) {
  ServerWorld& world = services.world;
  HandshakeContent content;
  content.movingNameHashes = world.MovingNameHashes();
  content.stationaryNameHashes = world.StationaryNameHashes();
  content.persistentEvents = world.PersistentEvents();
  content.avatarEvent = world.AvatarEvent(playerId_, clientId_, !world.AvatarOf(playerId_).has_value());
  content.lastAnimations = world.LastAnimations();
  content.nicknames = world.Nicknames();

  handshake_.clear();
  // Relies on the stages from 0 to Nicknames having consecutive values in sending order.
  for (int s = 0; s <= static_cast<int>(HandshakeStage::Nicknames); ++s) {
    auto messages = EncodeStage(static_cast<HandshakeStage>(s), content, services.options.batchSize);
    // An empty result counts as a failure, so a stage without content must still yield a message.
    if (messages.empty()) {
      engine::Debug::LogError("client " + std::to_string(clientId_) + ": handshake stage " + std::to_string(s) +
                              " could not be encoded");
      Refuse(HandshakeStage::ServerDisconnected, now);
      return;
    }
    for (auto& m : messages) handshake_.push_back(std::move(m));
  }
  handshakeNext_ = 0;
  handshakeSentAt_ = now;
  // The client starts over: new packet numbers, no codes to build deltas on, a fresh snapshot of events.
  lastPacketNumber_ = 0;
  encoding_.Reset();
  pendingEvents_.clear();
  // The reset codes already force full values, so an earlier refresh request has nothing left to
  // ask for.
  view_.deltaRefresh = false;
}

// Sends one complete message and returns true only if the driver took it. queueFull marks the one
// failure that is worth trying again later; it is false for all others.
bool ClientSession::SendMessage(transport::NetworkPipeline pipeline, std::span<const uint8_t> bytes, bool& queueFull) {
  queueFull = false;
  transport::SendBuffer buffer;
  const int status = link_.driver->BeginSend(pipeline, link_.connection, buffer, bytes.size());
  if (status != static_cast<int>(transport::StatusCode::Success)) {
    queueFull = status == static_cast<int>(transport::StatusCode::NetworkSendQueueFull);
    return false;
  }
  std::memcpy(buffer.data.data(), bytes.data(), bytes.size());
  buffer.length = bytes.size();
  return link_.driver->EndSend(buffer) > 0;
}

void ClientSession::Pump(double now) {
  // The grace period set by Refuse is over, so the refusal has had its time to arrive.
  if (phase_ == SessionPhase::Closing && now >= closeAt_) {
    Close();
    return;
  }
  if (phase_ == SessionPhase::AwaitingHello) {
    // A negative value means the clock has not started. It starts with the first Pump, since the
    // constructor is given no time.
    if (waitingSince_ < 0) waitingSince_ = now;
    if (now - waitingSince_ > HelloTimeoutSeconds) Close();
    return;
  }
  if (phase_ != SessionPhase::Handshaking) return;
  // Sends until the queue is full or nothing is left; handshakeNext_ keeps the place for the next
  // call.
  while (handshakeNext_ < handshake_.size()) {
    bool queueFull = false;
    if (!SendMessage(link_.handshake, handshake_[handshakeNext_], queueFull)) {
      if (queueFull) return;  // the reliable window is full: go on once acks free it
      engine::Debug::LogError("client " + std::to_string(clientId_) + ": handshake message " +
                              std::to_string(handshakeNext_) + " could not be sent");
      Close();
      return;
    }
    ++handshakeNext_;
    // Each message sent moves the stall clock, so a long handshake that still makes progress is
    // not taken for a stalled one.
    handshakeSentAt_ = now;
  }
}

void ClientSession::OnState(std::span<const uint8_t> data, SessionServices& services) {
  if (phase_ == SessionPhase::Handshaking && handshakeNext_ < handshake_.size()) {
    Drop(SessionDrop::StateBeforeHandshake);
    return;
  }
  ClientStatePacket packet;
  if (const PacketRejection r = ParseClientState(data, services.format, packet); r != PacketRejection::None) {
    Reject(r, services);
    return;
  }
  if (packet.disconnectRequest()) {
    Close();
    return;
  }
  if (phase_ == SessionPhase::Handshaking) {
    phase_ = SessionPhase::Playing;
    restartPending_ = false;
    // Sent and delivered: only a restart needs it again, and that encodes a fresh one.
    handshake_.clear();
    handshake_.shrink_to_fit();
    handshakeNext_ = 0;
    if (services.output != nullptr) services.output->push_back("playing client=" + std::to_string(clientId_));
  }

  // Events of a late packet still count: a chat line must not be lost because a newer packet overtook it.
  for (const auto& e : packet.events) {
    if (services.output != nullptr) PrintEvent(*e, services);
    services.world.OnClientEvent(playerId_, *e);
  }
  if (!IsNewerPacketNumber(packet.packetNumber, lastPacketNumber_)) {
    Drop(SessionDrop::LatePacket);
    return;
  }
  lastPacketNumber_ = packet.packetNumber;
  if (packet.settings) ApplySettings(*packet.settings);
  view_.cameraPosition = packet.cameraPosition;
  view_.cameraRotation = packet.cameraRotation;
  if (packet.fovAspect) {
    view_.fov = packet.fovAspect->fov;
    view_.aspect = packet.fovAspect->aspect;
  }
  input_ = packet.input;
  if (packet.deltaRefresh) view_.deltaRefresh = true;
}

void ClientSession::PrintEvent(const VantrelSync::SceneEvent& e, SessionServices& services) const {
  switch (static_cast<VantrelSync::EventType>(e.type)) {
    case VantrelSync::EventType::ChatMessage: {
      std::string name = services.world.NicknameOf(playerId_);
      if (name.empty()) name = "Player " + std::to_string(clientId_);
      const auto& chat = static_cast<const VantrelSync::EventChatMessage&>(e);
      services.output->push_back("chat " + PrintableText(name) + ": " + PrintableText(chat.message));
      return;
    }
    case VantrelSync::EventType::ClientUIAction: {
      const auto& action = static_cast<const VantrelSync::EventClientUIAction&>(e);
      services.output->push_back("action " + std::to_string(clientId_) + " " + PrintableText(action.action));
      return;
    }
    default: return;
  }
}

void ClientSession::ApplySettings(const ClientSettingsBlock& s) {
  view_.bitpackFlags = s.bitpackFlags;
  view_.encodingFlags = s.encodingFlags;
  // The client may ask for fewer objects but not for more than the protocol's maximum.
  view_.allowedVisibleObjects = std::min<uint8_t>(s.allowedVisibleObjects, ClientState::MaximumVisibleObjects);
  view_.clipDistance = s.visibilityClipDistance;
  view_.sphericalK = s.sphericalK;
  view_.nearDistance = s.cameraNearDistance;
}

void ClientSession::ApplyInput(ServerWorld& world, float dt) const {
  // A spectator has no avatar to move. For a player, the latest input is applied again on each
  // call until a newer packet replaces it.
  if (phase_ != SessionPhase::Playing || !world.AvatarOf(playerId_)) return;
  world.ApplyInput(playerId_, ToInputState(input_), view_.cameraRotation, dt);
}

// When the queue is full the oldest record makes room for the new one, and the loss is counted.
void ClientSession::QueueEvent(std::vector<uint8_t> record) {
  if (pendingEvents_.size() >= MaxPendingEvents) {
    pendingEvents_.pop_front();
    Drop(SessionDrop::BacklogFull);
  }
  pendingEvents_.push_back(std::move(record));
}

void ClientSession::SendState(StatePacketEncoder& encoder, SessionServices& services,
                              std::span<const std::vector<uint8_t>> frameEvents, std::span<const int16_t> replaced) {
  if (phase_ == SessionPhase::Handshaking) {
    // The handshake's snapshot is older than these; they follow it with the first state packet.
    for (const auto& record : frameEvents) QueueEvent(record);
    return;
  }
  if (phase_ != SessionPhase::Playing) return;
  // A client still in its handshake sees every object for the first time anyway: nothing glides there.
  for (const int16_t id : replaced)
    if (std::find(pendingReplaced_.begin(), pendingReplaced_.end(), id) == pendingReplaced_.end())
      pendingReplaced_.push_back(id);

  ServerWorld& world = services.world;
  packetEvents_.clear();
  for (auto& record : pendingEvents_) packetEvents_.push_back(std::move(record));
  pendingEvents_.clear();
  for (const auto& record : frameEvents) packetEvents_.push_back(record);

  const auto avatar = world.AvatarOf(playerId_);
  ClientView view = view_;
  view.avatarId = avatar ? *avatar : int16_t{-1};
  if (services.options.forceBitpackFlags) view.bitpackFlags = *services.options.forceBitpackFlags;
  if (services.options.forceEncodingFlags) view.encodingFlags = *services.options.forceEncodingFlags;

  StatePacketFrame frame;
  frame.ackPacketNumber = lastPacketNumber_;
  frame.frame = world.frame();
  frame.playerCount = static_cast<uint16_t>(std::clamp(world.playerCount(), 0, 0xFFFF));
  frame.events = packetEvents_;
  frame.replaced = pendingReplaced_;

  // Every event changes something that lasts, so a packet that carries events goes on the reliable
  // pipeline (its message is a little smaller, and the encoder sizes the packet for it). While that
  // pipeline's window is full the packet goes unreliably without them and they wait.
  constexpr auto kSuccess = static_cast<int>(transport::StatusCode::Success);
  size_t eventsSent = 0;
  transport::SendBuffer buffer;
  const bool reliable =
      !packetEvents_.empty() && link_.driver->BeginSend(link_.reliable, link_.connection, buffer) == kSuccess;
  if (!reliable) frame.events = {};
  if (reliable || link_.driver->BeginSend(transport::NetworkPipeline::Null(), link_.connection, buffer) == kSuccess) {
    const StatePacketResult result = encoder.Encode(frame, view, world.Objects(), encoding_, buffer.data);
    buffer.length = result.bytes;
    if (result.bytes > 0 && link_.driver->EndSend(buffer) > 0) {
      eventsSent = result.eventsWritten;
      pendingReplaced_.erase(pendingReplaced_.begin(),
                             pendingReplaced_.begin() + static_cast<std::ptrdiff_t>(result.replacedWritten));
      ++statePacketsSent_;
      view_.deltaRefresh = false;
    } else if (result.bytes == 0) {
      link_.driver->AbortSend(buffer);
    }
  }
  // What did not fit goes first in the next packet.
  for (size_t i = eventsSent; i < packetEvents_.size(); ++i) QueueEvent(std::move(packetEvents_[i]));
}

void ClientSession::Refuse(HandshakeStage stage, double now) {
  // A second refusal must not push the closing time back or send another message.
  if (phase_ == SessionPhase::Closing || phase_ == SessionPhase::Closed) return;
  const auto bytes = EncodeTerminalStage(stage);
  bool full = false;
  // Reliable when the window has room; otherwise at least once on the plain channel.
  if (!SendMessage(link_.reliable, bytes, full)) SendMessage(transport::NetworkPipeline::Null(), bytes, full);
  phase_ = SessionPhase::Closing;
  // Disconnecting at once could cut the refusal off; Pump closes the connection when this time has
  // come.
  closeAt_ = now + CloseGraceSeconds;
}

// Only disconnects and may be called repeatedly. The player stays in the world until End runs.
void ClientSession::Close() {
  if (phase_ == SessionPhase::Closed) return;
  link_.driver->Disconnect(link_.connection);
  phase_ = SessionPhase::Closed;
}

void ClientSession::End(SessionServices& services) {
  phase_ = SessionPhase::Closed;
  // A client that was refused or never got past its hello has no id to release. Clearing the flag
  // below keeps a second call from releasing it twice.
  if (!joined_) return;
  joined_ = false;
  services.world.Leave(playerId_);
  services.playerIds.Release(playerId_);
  if (services.output != nullptr) services.output->push_back("leave client=" + std::to_string(clientId_));
}

// Lists only reasons that occurred, after the rejections and separated by spaces, such as
// "LatePacket=3 BacklogFull=1".
std::string ClientSession::DropSummary() const {
  std::string text = rejections_.Summary();
  for (size_t i = 0; i < static_cast<size_t>(SessionDrop::Count); ++i) {
    if (drops_[i] == 0) continue;
    if (!text.empty()) text += ' ';
    text += std::string(ToString(static_cast<SessionDrop>(i))) + "=" + std::to_string(drops_[i]);
  }
  return text;
}

}  // namespace devserver
