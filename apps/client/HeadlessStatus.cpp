/*
 * Capture copies the client's state into plain values, and ToLine and ToJson render that copy
 * without looking at the client again. Frame rate, object and player counts, the heads-up display
 * and the ragdolls come from the argument and shared state, so they are filled even without a
 * core. The rest is read through the core, one optional part at a time. Whatever is missing keeps
 * its default, which the renderers turn into "-" or null where the field is text or optional.
 */
#include "client/HeadlessStatus.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "events/RagDoll.h"
#include "events/VantrelSyncReceiver.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace {

std::string StageName(ConnectingStage stage) {
  switch (stage) {
    case ConnectingStage::DownloadingConfig: return "DownloadingConfig";
    case ConnectingStage::AutoSelectingRegion: return "AutoSelectingRegion";
    case ConnectingStage::RequestingClientCACertificate: return "RequestingClientCACertificate";
    case ConnectingStage::ConnectingToServer: return "ConnectingToServer";
    case ConnectingStage::FailedToGetClientCACertificate: return "FailedToGetClientCACertificate";
    case ConnectingStage::FailedToConnect: return "FailedToConnect";
    case ConnectingStage::Connected: return "Connected";
    case ConnectingStage::Disconnecting: return "Disconnecting";
    case ConnectingStage::Disconnected: return "Disconnected";
  }
  // A value outside the cases above prints as its number, so the status line still has a stage.
  return std::to_string(static_cast<int32_t>(stage));
}

// The dev server's names for its listeners, so both programs say the same.
std::string TransportName(TransportKind kind) {
  switch (kind) {
    case TransportKind::UDP: return "udp";
    case TransportKind::DTLS: return "dtls";
    case TransportKind::WebSocket: return "ws";
    case TransportKind::SecureWebSocket: return "wss";
  }
  return std::to_string(static_cast<int32_t>(kind));
}

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

nlohmann::json OrNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

std::string RagdollState(const VantrelSync::RagDoll& ragdoll) {
  // isFrozen counts only while the ragdoll is enabled; a disabled one is "animated" whatever that
  // flag says.
  if (!ragdoll.isEnabled) return "animated";
  return ragdoll.isFrozen ? "frozen" : "falling";
}

// The avatar may be null, in which case no entry is marked as this client's own.
std::vector<HeadlessStatus::Ragdoll> Ragdolls(const engine::GameObject* avatar) {
  std::vector<HeadlessStatus::Ragdoll> found;
  for (const engine::Ref<VantrelSync::RagDoll>& ragdoll : VantrelSync::RagDoll::ragDolls) {
    if (!ragdoll || !ragdoll->gameObject()->activeInHierarchy()) continue;
    const auto* receiver = ragdoll->GetComponent<VantrelSync::VantrelSyncReceiver>();
    // A character without a receiver gets id -1 and so sorts ahead of those with ids from 0 up.
    found.push_back({receiver ? receiver->objId : -1, ragdoll->gameObject() == avatar, RagdollState(*ragdoll)});
  }
  // Sorting by id keeps the output from following the order of the shared list. Entries with equal
  // ids, such as several with -1, come in no guaranteed order.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return found;
}

}  // namespace

HeadlessStatus HeadlessStatus::Capture(const ClientCore* core, int32_t fps) {
  HeadlessStatus status;
  status.fps = fps;
  status.movingObjects = SceneState::movingObjectsCount;
  status.players = SceneState::playerCount;
  if (const HUDUI* hud = HUDUI::instance.get()) status.hud = HudView::Capture(*hud);
  const ClientState* state = core ? core->clientState.get() : nullptr;
  // This stands before the null check on the core so that ragdolls are listed even when there is
  // no client.
  status.ragdolls = Ragdolls(state ? state->objAvatar.get() : nullptr);
  // Returning here leaves stage at "none" and the transport, handshake and avatar unset.
  if (core == nullptr) return status;

  status.stage = StageName(core->connectingStage);
  status.latencyMs = core->latency;
  status.interrupted = core->connectionInterrupted;
  if (core->networkClient) status.transport = TransportName(core->networkClient->transportKind());
  if (state) {
    status.handshakeStage = HandshakeStageName(state->handshakeStage);
    // Once the handshake is done the count stays 0, which is what makes ToLine leave out the ":N"
    // suffix.
    if (!state->doneHandshake()) status.handshakeItems = state->batchSentCount;
    if (const engine::GameObject* avatar = state->objAvatar.get()) status.avatar = avatar->transform()->position();
  }
  if (const SceneStateClient* decoder = core->sceneState.get()) {
    status.framesReceived = decoder->framesReceived;
    status.objectsInView = decoder->objectsInView;
  }
  return status;
}

std::string HeadlessStatus::ToLine() const {
  // The line keeps its keys when values are missing, so an empty transport prints "transport=-".
  // With 12 items, a handshake stage X prints as "handshake=X:12", and with 0 as "handshake=X".
  return "status stage=" + stage + " transport=" + OrDash(transport) + " handshake=" + OrDash(handshakeStage) +
         (handshakeItems > 0 ? ":" + std::to_string(handshakeItems) : std::string()) +
         " frames=" + std::to_string(framesReceived) + " inView=" + std::to_string(objectsInView) +
         " moving=" + std::to_string(movingObjects) + " latency=" + std::to_string(latencyMs) +
         "ms players=" + std::to_string(players) + " fps=" + std::to_string(fps) +
         " avatar=" + (avatar ? engine::ToString(*avatar) : std::string("-")) + (interrupted ? " interrupted" : "");
}

std::string HeadlessStatus::ToJson() const {
  nlohmann::json object{{"stage", stage},
                        {"transport", OrNull(transport)},
                        {"handshakeStage", OrNull(handshakeStage)},
                        {"handshakeItems", handshakeItems},
                        {"framesReceived", framesReceived},
                        {"objectsInView", objectsInView},
                        {"movingObjects", movingObjects},
                        {"latencyMs", latencyMs},
                        {"players", players},
                        {"fps", fps},
                        {"interrupted", interrupted},
                        {"avatar", nullptr},
                        {"hud", hud ? hud->ToJson() : nlohmann::json()}};
  // Centimetres are plenty to follow a walk, and keep the lines short.
  const auto centi = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
  // The rounding is done in double because a float rounded to 1.23 would be written with many
  // stray digits once widened. For example, 1.23456 becomes 123.456, then 123, then 1.23. The
  // three numbers form a JSON array in the order x, y, z.
  if (avatar) object["avatar"] = {centi(avatar->x), centi(avatar->y), centi(avatar->z)};
  // Setting an array first makes an empty list print as [] instead of leaving the key out.
  object["ragdolls"] = nlohmann::json::array();
  for (const Ragdoll& r : ragdolls)
    object["ragdolls"].push_back({{"id", r.id}, {"avatar", r.avatar}, {"state", r.state}});
  // Without an indent argument dump writes a single line, and line breaks inside strings are
  // escaped, so one status stays one line.
  return object.dump();
}
