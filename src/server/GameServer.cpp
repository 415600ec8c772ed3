/*
 * Runs the dev server as one loop over four kinds of listener, a shared world and the regional
 * hub. Start must succeed before Run: it loads certificates and world, opens the ports, then
 * publishes them through the hub. Each pass of Run hands received packets to their sessions,
 * executes admin lines, steps the world when a frame is due, lets sessions send, and flushes the
 * drivers. Sessions reach shared state through a SessionServices built for each use. They are
 * erased only in RemoveClosed and at the end of ShutDown, so session pointers stay valid within a
 * pass.
 */
#include "server/GameServer.h"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>

#include "events/EventType.h"
#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/UdpInterface.h"
#include "platform/transport/WaitingBounds.h"
#include "platform/transport/WebSocketInterface.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "server/RegionalHub.h"
#include "server/ServerWorld.h"

namespace devserver {

namespace transport = engine::transport;

namespace {

// The address every listener binds and the hub publishes: the dev server serves this machine only.
constexpr uint32_t LoopbackAddress = 0x7F000001;

// "A.B.C" of a VersionToUInt number; "0" (any) for 0.
std::string VersionText(uint32_t v) {
  // The number packs the minor and patch parts into ten bits each below the major part: 1050627 is
  // 1 * 1048576 + 2 * 1024 + 3 and prints as "1.2.3".
  if (v == 0) return "0";
  return std::to_string(v >> 20) + "." + std::to_string((v >> 10) & 1023u) + "." + std::to_string(v & 1023u);
}

// The world box the client quantises its camera position over: the world-size record it was sent.
ClientStateFormat FormatFromEvents(const std::vector<std::vector<uint8_t>>& records) {
  ClientStateFormat format;
  for (const auto& record : records) {
    // The first byte of a record is its event type, so an empty record is skipped before that byte
    // is looked at. Only the first world-size record is used.
    if (record.empty() || record[0] != static_cast<uint8_t>(VantrelSync::EventType::WorldSize)) continue;
    PacketReader reader(std::span<const uint8_t>(record).subspan(1));
    // Braced initialisers are evaluated left to right, which keeps the reads in x, y, z order;
    // ordinary function arguments would not promise that.
    format.worldMin = {reader.ReadFloat(), reader.ReadFloat(), reader.ReadFloat()};
    format.worldMax = {reader.ReadFloat(), reader.ReadFloat(), reader.ReadFloat()};
    // A record cut short gives the default format rather than a box with some axes read and others
    // not.
    if (reader.HasFailedReads()) format = {};
    break;
  }
  return format;
}

// "a=1 b=2" as one field of a list line: "a=1,b=2".
std::string Joined(std::string summary) {
  // List lines separate their fields with spaces, so a summary that has spaces of its own would
  // look like several fields.
  std::replace(summary.begin(), summary.end(), ' ', ',');
  return summary;
}

}  // namespace

GameServer::GameServer(ServerOptions options)
    : options_(std::move(options)), shaper_(options_.seed), playerIds_(LoopbackAddress), fps_(options_.fps) {
  shaper_.SetLossPercent(options_.lossPercent);
  shaper_.SetDelayMs(options_.delayMs);
}

GameServer::~GameServer() {
  // ShutDown has already stopped the hub after a normal Run, so Stop must accept a second call.
  // This one covers a server destroyed without having run.
  if (hub_) hub_->Stop();
}

// Only sets an atomic flag. Run tests it at the top of each pass, so the shutdown work itself
// happens on the loop's thread and not on the caller's.
void GameServer::RequestShutdown() { shutdownRequested_.store(true); }

// The order matters: MakeDriver needs the certificates, the hub row needs basePort_, and the ready
// line may appear only once both listeners and hub are up. On failure `error` holds the reason and
// Run must not be called.
bool GameServer::Start(std::string& error) {
  try {
    certificates_ = LoadOrCreateCertificates(options_.dataDir, options_.commonName);
  } catch (const CertificateError& e) {
    error = std::string("certificates: ") + e.what();
    return false;
  }
  if (certificates_.origin == CertificateOrigin::Regenerated)
    engine::Debug::LogWarning("certificates regenerated: " + certificates_.regenerateReason);

  world_ = std::make_unique<ServerWorld>();
  WorldSettings settings;
  settings.world = options_.world;
  settings.resourcesDir = options_.resourcesDir;
  settings.maxPlayers = options_.maxPlayers;
  settings.frameRate = fps_;
  settings.extraObjects = options_.extraObjects;
  if (!world_->Load(settings, error)) {
    error = "world \"" + options_.world + "\": " + error;
    return false;
  }
  // Derived once from the loaded world and copied into each SessionServices, so that lossy camera
  // codes are decoded over the same box that clients are told about.
  format_ = FormatFromEvents(world_->PersistentEvents());

  if (!OpenListeners(error)) return false;

  HubOptions hubOptions;
  hubOptions.address = transport::Endpoint{LoopbackAddress, 0}.AddressText();
  hubOptions.listPort = options_.hubPort;
  hubOptions.regions = options_.regions;
  hubOptions.regionDelaysMs = options_.regionDelaysMs;
  hubOptions.devRows = options_.devRows;
  hubOptions.dataDir = options_.dataDir;
  hub_ = std::make_unique<RegionalHub>(hubOptions);
  if (!hub_->Start(error)) {
    error = "hub: " + error;
    // The ports are already open at this point, so they are released again when the hub cannot
    // start.
    for (Listener& l : listeners_) l.driver.reset();
    return false;
  }
  hub_->AddCertificate(options_.commonName, certificates_.caPem);
  UpdateHubRow();

  Print("ready port=" + std::to_string(basePort_) + " hub=" + std::to_string(hub_->listPort()) +
        " ca=" + certificates_.caPath.string() + " cahash=" + std::to_string(certificates_.caHash));
  FlushOutput();
  // Start-up commands run after the ready line has been flushed, so their output follows it. A
  // shutdown command here makes Run go straight to ShutDown without a single pass.
  for (const std::string& line : options_.adminCommands) Execute(line);
  nextFrameAt_ = clock_.Now() + 1.0 / fps_;
  return true;
}

// Builds the stack from the bottom up: the link for the kind, the shaper around it, and the driver
// on top. For DTLS the shaper therefore sits above the encryption and not on the raw UDP
// datagrams.
std::unique_ptr<transport::NetworkDriver> GameServer::MakeDriver(ListenerKind kind) {
  // The client's fixed settings: both ends must time out and window alike.
  const transport::NetworkSettings settings{};
  const transport::SecureServerSettings secure{certificates_.serverChainPem, certificates_.serverKeyPem};
  std::unique_ptr<transport::NetworkInterface> link;
  switch (kind) {
    case ListenerKind::Udp: link = std::make_unique<transport::UdpInterface>(settings); break;
    case ListenerKind::Dtls:
      link = std::make_unique<transport::DtlsInterface>(std::make_unique<transport::UdpInterface>(settings), secure,
                                                        &clock_);
      break;
    case ListenerKind::WebSocket: link = std::make_unique<transport::WebSocketInterface>(settings, &clock_); break;
    case ListenerKind::SecureWebSocket:
      link = std::make_unique<transport::WebSocketInterface>(settings, secure, &clock_);
      break;
  }
  auto shaped = std::make_unique<ShapedInterface>(std::move(link), shaper_, clock_);
  return std::make_unique<transport::NetworkDriver>(std::move(shaped), settings, &clock_);
}

// Opens each enabled kind at base plus its index, all or nothing. A disabled kind leaves its port
// unused instead of moving the later ones up: with base 7000 and kind 1 disabled, the ports are
// 7000, 7002 and 7003.
bool GameServer::TryOpenBlock(uint16_t base, std::string& error) {
  for (int k = 0; k < ListenerKindCount; ++k) {
    const auto kind = static_cast<ListenerKind>(k);
    Listener& l = listeners_[static_cast<size_t>(k)];
    // Clears what an earlier attempt left behind, so a disabled kind ends up with no driver; the
    // other methods take a null driver to mean that the kind is not open.
    l = {};
    l.kind = kind;
    if (options_.IsDisabled(kind)) continue;
    l.driver = MakeDriver(kind);
    // The client's creation order: the ids must match the pipelines it receives on.
    if (kind == ListenerKind::WebSocket || kind == ListenerKind::SecureWebSocket) {
      // WebSocket runs over TCP, which already delivers reliably and in order, so only
      // fragmentation is needed. The empty reliable pipeline is still created, because ids follow
      // creation order.
      l.handshake = l.driver->CreatePipeline({transport::PipelineStage::Fragmentation});
      l.reliable = l.driver->CreatePipeline({});
    } else {
      l.handshake = l.driver->CreatePipeline(
          {transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
      l.reliable = l.driver->CreatePipeline({transport::PipelineStage::ReliableSequenced});
    }
    const auto port = static_cast<uint16_t>(base + k);
    // Bind must come first, and the short circuit skips Listen when it fails. One failure closes
    // the listeners opened before it, so the next attempt starts from nothing.
    if (l.driver->Bind(transport::Endpoint{LoopbackAddress, port}) != 0 || l.driver->Listen() != 0) {
      error = std::string(ListenerKindName(kind)) + " cannot listen on port " + std::to_string(port);
      for (Listener& other : listeners_) other.driver.reset();
      return false;
    }
  }
  // Set only when the whole block is open, so basePort_ never names a block that failed.
  basePort_ = base;
  return true;
}

bool GameServer::OpenListeners(std::string& error) {
  if (options_.port != 0) {
    // The highest accepted port is 65532, whose block ends at 65535. A configured port gets one
    // attempt, since moving elsewhere would ignore the setting.
    if (options_.port > 0xFFFF - 3) {
      error = "port " + std::to_string(options_.port) + " leaves no room for the three ports after it";
      return false;
    }
    return TryOpenBlock(options_.port, error);
  }
  // The probe has to be of a kind that will really be opened, so the disabled kinds at the front
  // are passed over.
  int first = 0;
  while (first < ListenerKindCount && options_.IsDisabled(static_cast<ListenerKind>(first))) ++first;
  for (int attempt = 0; attempt < PortBlockAttempts; ++attempt) {
    uint16_t base = 0;
    if (first == ListenerKindCount) {
      base = 1;  // every kind disabled: nothing listens, any number will do
    } else {
      // Let the system pick a port for the first open kind and try the block it starts.
      auto probe = MakeDriver(static_cast<ListenerKind>(first));
      if (probe->Bind(transport::Endpoint{LoopbackAddress, 0}) != 0) continue;
      // The system's port belongs to kind `first`, so the base lies that many below it: with first
      // = 1 and port 50001 the block is 50000 to 50003.
      const int picked = probe->localEndpoint().port - first;
      // The probe still holds the port, and TryOpenBlock could not bind it until the probe is
      // gone.
      probe.reset();
      if (picked < 1 || picked > 0xFFFF - 3) continue;
      base = static_cast<uint16_t>(picked);
    }
    // A neighbouring port may be taken, which is normal here; the reason is discarded and another
    // block is tried.
    std::string attemptError;
    if (TryOpenBlock(base, attemptError)) return true;
  }
  error = "no block of four free ports found";
  return false;
}

// Called every frame but publishes only when the player count has changed. Anything else shown in
// the row needs lastHubPlayers_ set to -1 to force an update, as the fps command does.
void GameServer::UpdateHubRow() {
  const int players = AcceptedClients(nullptr);
  if (players == lastHubPlayers_) return;
  lastHubPlayers_ = players;
  HubServerRow row;
  row.commonName = options_.commonName;
  row.ip = transport::Endpoint{LoopbackAddress, 0}.AddressText();
  row.basePort = basePort_;
  row.worldName = options_.world;
  row.appName = std::string(engine::Application::productName());
  row.appVersion = VersionText(options_.appVersionMin);
  row.appVersionMax = VersionText(options_.appVersionMax);
  row.fps = fps_;
  row.players = players;
  row.maxPlayers = options_.maxPlayers;
  row.playersTotal = static_cast<int>(std::min<uint64_t>(playerIds_.joins(), INT32_MAX));
  // Without a DTLS listener the row carries 0 in place of the certificate hash.
  row.caHash = options_.IsDisabled(ListenerKind::Dtls) ? 0 : certificates_.caHash;
  hub_->SetServers({row});
}

int GameServer::Run() {
  while (!shutdown_ && !shutdownRequested_.load()) {
    const double now = clock_.Now();
    // Receiving comes before the frame step, so input that has just arrived moves the avatars in
    // this frame. Pumping and flushing follow, so what the frame produced leaves in the same pass.
    ReceiveAll(now);
    if (options_.console)
      for (const std::string& line : console_.Poll()) Execute(line);
    if (now >= nextFrameAt_) StepFrame(now);
    PumpSessions(now);
    for (Listener& l : listeners_)
      if (l.driver) l.driver->FlushSend();
    RemoveClosed();
    FlushOutput();

    // The sleep ends at the next frame or after IdleWaitSeconds, whichever is sooner, so packets
    // do not wait a whole frame to be read. An overdue frame gives 0.
    const double wait = std::clamp(nextFrameAt_ - clock_.Now(), 0.0, IdleWaitSeconds);
    // Once standard input has ended, poll would report it ready at once every time and the loop
    // would spin, so a plain sleep takes over.
    if (options_.console && !console_.ended()) {
      // Wakes early for an admin line.
      pollfd p{0, POLLIN, 0};
      ::poll(&p, 1, wait > 0 ? 1 : 0);
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  ShutDown();
  return 0;
}

void GameServer::ReceiveAll(double now) {
  for (size_t i = 0; i < listeners_.size(); ++i) {
    Listener& l = listeners_[i];
    if (!l.driver) continue;
    l.driver->Update();
    for (auto c = l.driver->Accept(); c.IsCreated(); c = l.driver->Accept()) {
      // Sessions closed during this pass still count until RemoveClosed. The limit also guarantees
      // NextClientId a free id.
      if (sessions_.size() >= static_cast<size_t>(MaxClients)) {
        l.driver->Disconnect(c);
        continue;
      }
      const transport::Endpoint remote = l.driver->RemoteEndpoint(c);
      // Runs before the newcomer is added, so it cannot be chosen as the one to close.
      MakeRoomToWait(remote.address);
      SessionLink link{l.driver.get(), c, l.handshake, l.reliable, l.kind, remote};
      sessions_.push_back(std::make_unique<ClientSession>(link, NextClientId()));
    }
    transport::NetworkConnection c;
    std::span<const uint8_t> data;
    transport::NetworkPipeline pipeline;
    for (auto e = l.driver->PopEvent(c, data, &pipeline); e != transport::NetworkEvent::Empty;
         e = l.driver->PopEvent(c, data, &pipeline)) {
      ClientSession* session = FindSession(i, c);
      // A connection turned away above has no session, so its events are passed over.
      if (session == nullptr) continue;
      // Built again for every event, because a message can accept a client. Two hellos in one pass
      // must not both see the same acceptedClients.
      SessionServices services = Services(session);
      if (e == transport::NetworkEvent::Data) {
        session->OnMessage(data, pipeline, services, now);
      } else if (e == transport::NetworkEvent::Disconnect) {
        session->End(services);
      }
    }
  }
}

void GameServer::StepFrame(double now) {
  const float dt = 1.0f / static_cast<float>(fps_);
  // All inputs go in before the single Step, so no client's movement is a frame behind because of
  // its place in the list.
  for (auto& s : sessions_) s->ApplyInput(*world_, dt);
  world_->Step(dt);
  const auto events = world_->TakeFrameEvents();
  const auto replaced = world_->TakeReplacedIds();
  // These records concern one player only. They are queued before SendState below so that they can
  // go out with this frame's packet.
  for (auto& [player, record] : world_->TakeAvatarChanges()) {
    for (auto& s : sessions_)
      if (s->accepted() && s->playerId() == player) s->QueueEvent(std::move(record));
  }
  const bool feed = now >= feedStoppedUntil_;
  for (auto& s : sessions_) {
    SessionServices services = Services(s.get());
    if (feed || s->phase() != SessionPhase::Playing) {
      s->SendState(encoder_, services, events, replaced);
    } else {
      // A stopped feed holds the frame's events back rather than losing them.
      for (const auto& record : events) s->QueueEvent(record);
    }
  }
  UpdateHubRow();
  // Adding the period to the due time, not to `now`, keeps the rate from drifting. At 20 fps a
  // frame due at 10.00 and run at 10.02 is followed by one at 10.05; run at 10.30, the next is
  // moved to 10.35.
  nextFrameAt_ += 1.0 / fps_;
  // After a stall, carry on from now instead of sending a burst of frames.
  if (nextFrameAt_ < now) nextFrameAt_ = now + 1.0 / fps_;
}

void GameServer::PumpSessions(double now) {
  for (auto& s : sessions_) s->Pump(now);
}

// A session can reach Closed without End having been called, for example when MakeRoomToWait
// closes it, so End comes before the erase to give back its player id and slot. The erase keeps
// the remaining sessions in arrival order, which MakeRoomToWait depends on.
void GameServer::RemoveClosed() {
  for (auto& s : sessions_) {
    if (s->phase() != SessionPhase::Closed) continue;
    SessionServices services = Services(s.get());
    s->End(services);
  }
  std::erase_if(sessions_, [](const auto& s) { return s->phase() == SessionPhase::Closed; });
}

void GameServer::ShutDown() {
  Print("shutting down");
  double now = clock_.Now();
  for (auto& s : sessions_) s->Refuse(HandshakeStage::ServerDisconnected_ShuttingDown, now);
  // Long enough for every client's terminal stage to be delivered (or resent) before the connections end.
  const double deadline = now + ClientSession::CloseGraceSeconds + 0.1;
  while (!sessions_.empty() && now < deadline) {
    // Receiving goes on during the grace period because the reliable pipelines need the clients'
    // acknowledgements to know what to resend.
    ReceiveAll(now);
    PumpSessions(now);
    for (Listener& l : listeners_)
      if (l.driver) l.driver->FlushSend();
    RemoveClosed();
    std::this_thread::sleep_for(std::chrono::duration<double>(IdleWaitSeconds));
    now = clock_.Now();
  }
  // Sessions still here at the deadline are ended without further waiting, and the flush below
  // sends what that left in the drivers.
  for (auto& s : sessions_) {
    SessionServices services = Services(s.get());
    s->End(services);
  }
  sessions_.clear();
  for (Listener& l : listeners_)
    if (l.driver) l.driver->FlushSend();
  if (hub_) hub_->Stop();
  if (totalRejections_.Total() != 0) Print("dropped packets: " + totalRejections_.Summary());
  Print("stopped");
  FlushOutput();
}

// Runs one admin line on the loop's thread, from Start or from Run, so it may touch sessions and
// world directly. A line that parses to neither a command nor an error is ignored silently.
void GameServer::Execute(const std::string& line) {
  const AdminParseResult parsed = AdminConsole::Parse(line);
  if (!parsed.command) {
    if (!parsed.error.empty()) Print("admin error: " + parsed.error);
    return;
  }
  const AdminCommand& command = *parsed.command;
  const double now = clock_.Now();
  switch (command.verb) {
    case AdminVerb::List:
      Print("clients " + std::to_string(AcceptedClients(nullptr)) + " frame=" + std::to_string(world_->frame()) +
            " fps=" + std::to_string(fps_) +
            " rejected=" + (totalRejections_.Total() == 0 ? std::string("0") : Joined(totalRejections_.Summary())));
      for (const Listener& l : listeners_) {
        if (!l.driver) continue;
        const transport::DriverCounters d = l.driver->counters();
        const transport::InterfaceCounters i = l.driver->networkInterface().counters();
        Print(std::string("listener ") + ListenerKindName(l.kind) + " port=" +
              std::to_string(l.driver->localEndpoint().port) + " received=" + std::to_string(d.packetsReceived) +
              " dropped=" + std::to_string(d.packetsDropped + i.datagramsDropped));
      }
      for (const auto& s : sessions_) {
        if (s->phase() == SessionPhase::Closed) continue;
        // Only an accepted session has a player to look up in the world; the others are listed
        // with "-".
        const std::string nick = s->accepted() ? PrintableText(world_->NicknameOf(s->playerId())) : "";
        const std::string drops = s->DropSummary();
        Print("client id=" + std::to_string(s->clientId()) +
              " player=" + ClientState::PlayerIDToShortString(s->playerId()) +
              " via=" + ListenerKindName(s->link().kind) + " from=" + s->link().remote.ToString() +
              " phase=" + ToString(s->phase()) + " nick=" + (nick.empty() ? "-" : nick) +
              " sent=" + std::to_string(s->statePacketsSent()) + " dropped=" + (drops.empty() ? "0" : Joined(drops)));
      }
      return;
    case AdminVerb::Kick: {
      ClientSession* s = FindClient(static_cast<int>(command.number));
      if (s == nullptr) {
        Print("admin error: no client " + std::to_string(static_cast<int>(command.number)));
        return;
      }
      s->Refuse(HandshakeStage::ServerDisconnected_Kicked, now);
      Print("kicked client=" + std::to_string(s->clientId()));
      return;
    }
    case AdminVerb::Kill:
    case AdminVerb::Resurrect: {
      const ClientSession* s = FindPlayer(command.text);
      if (s == nullptr) {
        Print("admin error: no player " + command.text);
        return;
      }
      const bool kill = command.verb == AdminVerb::Kill;
      if (kill ? !world_->KillPlayer(s->playerId(), command.shot) : !world_->ResurrectPlayer(s->playerId())) {
        Print("admin error: " + command.text + (kill ? " has no avatar" : " is not down"));
        return;
      }
      Print(std::string(kill ? "killed" : "resurrected") + " client=" + std::to_string(s->clientId()));
      return;
    }
    case AdminVerb::Say:
      world_->Say(command.text);
      Print("say " + command.text);
      return;
    case AdminVerb::Fps:
      fps_ = static_cast<int>(command.number);
      // The next frame is timed from now at the new rate, so a long wait left over from a slow
      // rate does not delay the change. The rate is a divisor here and in StepFrame and must be at
      // least 1.
      nextFrameAt_ = now + 1.0 / fps_;
      lastHubPlayers_ = -1;  // the hub row shows the rate
      Print("fps " + std::to_string(fps_));
      return;
    case AdminVerb::Restart:
      world_->RestartRound();
      Print("round restarted");
      return;
    case AdminVerb::Loss:
      shaper_.SetLossPercent(command.number);
      Print("loss " + std::to_string(shaper_.lossPercent()) + "%");
      return;
    case AdminVerb::Delay:
      shaper_.SetDelayMs(static_cast<int>(command.number));
      Print("delay " + std::to_string(shaper_.delayMs()) + " ms");
      return;
    case AdminVerb::StopFeed:
      // A second stop replaces the first one's end time and does not add to it.
      feedStoppedUntil_ = now + command.number;
      Print("feed stopped for " + std::to_string(command.number) + " s");
      return;
    case AdminVerb::Resync: {
      const auto record = world_->ResyncTimeEvent(static_cast<int>(command.number));
      for (auto& s : sessions_)
        if (s->phase() == SessionPhase::Playing) s->QueueEvent(record);
      Print("resync " + std::to_string(static_cast<int>(command.number)) + " ms");
      return;
    }
    // Run finishes the current pass and then leaves its loop, so lines already printed are still
    // flushed.
    case AdminVerb::Shutdown: shutdown_ = true; return;
    case AdminVerb::Help: Print(AdminConsole::HelpText()); return;
    case AdminVerb::Stats: PrintNewestStats(); return;
  }
}

// A connection handle has meaning only within the driver that issued it, so both are compared.
// Closed sessions are found too, until RemoveClosed takes them out.
ClientSession* GameServer::FindSession(size_t listener, transport::NetworkConnection connection) {
  transport::NetworkDriver* driver = listeners_[listener].driver.get();
  for (auto& s : sessions_)
    if (s->link().driver == driver && s->link().connection == connection) return s.get();
  return nullptr;
}

// Text that is a number in full is tried as a client id first, then as a nickname: "12" may match
// either, "12abc" only a nickname. If two players share a nickname, the one who connected first is
// returned.
ClientSession* GameServer::FindPlayer(const std::string& player) {
  int number = 0;
  const auto [end, ec] = std::from_chars(player.data(), player.data() + player.size(), number);
  if (ec == std::errc() && end == player.data() + player.size())
    if (ClientSession* s = FindClient(number); s && s->accepted()) return s;
  for (auto& s : sessions_)
    if (s->phase() != SessionPhase::Closed && s->accepted() && world_->NicknameOf(s->playerId()) == player)
      return s.get();
  return nullptr;
}

// Closing clients are still found; closed ones are not, which frees their id for NextClientId.
ClientSession* GameServer::FindClient(int clientId) {
  for (auto& s : sessions_)
    if (s->clientId() == clientId && s->phase() != SessionPhase::Closed) return s.get();
  return nullptr;
}

// Ids run from 1 to MaxClients and wrap to 1. The caller holds fewer than MaxClients sessions, so
// one of the MaxClients ids tried here is free.
int16_t GameServer::NextClientId() {
  // Positive ids in turn; the client shows "Player N" from it, so a live one is never reused.
  for (int tries = 0; tries < MaxClients; ++tries) {
    lastClientId_ = static_cast<int16_t>(lastClientId_ >= MaxClients ? 1 : lastClientId_ + 1);
    if (FindClient(lastClientId_) == nullptr) return lastClientId_;
  }
  return lastClientId_;
}

// Waiting covers sessions before their hello and those in their closing grace. When the newcomer
// would exceed the bound for its address or the overall one, the session MakeWayFor picks is
// closed, so idle connections cannot fill the server.
void GameServer::MakeRoomToWait(uint32_t address) {
  std::vector<ClientSession*> waiting;  // oldest first: sessions are kept in arrival order
  for (const auto& s : sessions_)
    if (!s->accepted() && s->phase() != SessionPhase::Closed) waiting.push_back(s.get());
  const transport::WaitingBounds bounds{kMaxWaitingSessionsPerAddress, MaxWaitingSessions};
  const auto* oldest =
      transport::MakeWayFor(address, waiting, bounds, [](const ClientSession* s) { return s->link().remote.address; });
  if (oldest != nullptr) (*oldest)->Close();
}

// Pass nullptr to count every accepted client. Services passes the session itself, so a client is
// not counted against its own place.
int GameServer::AcceptedClients(const ClientSession* except) const {
  int n = 0;
  for (const auto& s : sessions_)
    if (s.get() != except && s->accepted()) ++n;
  return n;
}

SessionServices GameServer::Services(const ClientSession* session) {
  // The values are matched by position, so their order must follow the members of SessionServices.
  // The client count is a snapshot, stale once any session changes phase.
  return SessionServices{*world_, playerIds_, options_, totalRejections_, format_, AcceptedClients(session), &output_};
}

void GameServer::Print(const std::string& line) { output_.push_back(line); }

void GameServer::PrintNewestStats() {
  const auto report = hub_ ? hub_->NewestStatsReport() : std::nullopt;
  if (!report) {
    Print("stats reports=0");
    return;
  }
  Print("stats reports=" + std::to_string(report->count) + " newest=" + report->file.filename().string() +
        " summary=" + PrintableText(report->summary));
}

void GameServer::FlushOutput() {
  for (const std::string& line : output_) std::fprintf(stdout, "%s\n", line.c_str());
  output_.clear();
  // Standard output is buffered in blocks when it goes to a pipe, so without the flush a program
  // waiting for the ready line might not see it.
  std::fflush(stdout);
}

}  // namespace devserver
