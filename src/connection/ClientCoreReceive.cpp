// The receive section of the client core: every message from the server, handshake restarts and
// refusals, failed connection attempts and automatic reconnects, the interrupted feed, leaving for a
// picker, returning from the background and the clean-up at destruction.

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "connection/RegionConfig.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/transport/DisconnectReason.h"
#include "platform/transport/PacketReader.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"

namespace {

using engine::Debug;

// Rejected messages tolerated while a handshake restart is pending.
constexpr int32_t MaxHandshakeRestartRejections = 100;
// Swarm clones whose handshake fails reconnect this often, then give up.
constexpr int32_t MaxSwarmReconnectAttempts = 4;
// Failed connects over a downloaded hub list try the next transport until this many reconnects.
constexpr int32_t MaxSilentReconnectAttempts = 2;
// Back from the background with a server state older than this: the server has dropped us long ago (the
// transport gives up on a silent peer after 30 s).
constexpr float BackgroundReloadAge = 45.0f;

constexpr uint8_t ReasonDefault = static_cast<uint8_t>(engine::transport::DisconnectReason::Default);
constexpr uint8_t ReasonMaxConnectionAttempts =
    static_cast<uint8_t>(engine::transport::DisconnectReason::MaxConnectionAttempts);

const std::string UpdateClientText = "You need to update your client app to join this server";

float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

// Milliseconds, to the nearest integer with halves to even.
int32_t RoundMilliseconds(float seconds) { return static_cast<int32_t>(std::nearbyint(seconds * 1000.0f)); }

std::string ReasonName(uint8_t reason) { return std::string(engine::transport::DisconnectReasonName(reason)); }

// The stage byte a message starts with, without consuming it.
std::optional<uint8_t> PeekStage(const PacketReader& reader) {
  // Reading advances only the copy; the decoder still gets the message from its first byte.
  PacketReader copy = reader;
  const uint8_t stage = copy.ReadByte();
  // A higher failure count on the copy means there was no byte to read, so the returned 0 must not
  // pass for a stage.
  if (copy.FailedReadCount() != reader.FailedReadCount()) return std::nullopt;
  return stage;
}

// The server starts a restarted handshake, and every new connection, from its first stage: the client
// must expect that stage again or it takes the new handshake for packets out of order.
void RewindHandshake(ClientState& cs, SceneStateClient* scene) {
  cs.handshakeStage = HandshakeStage::MovingObjectList;
  cs.batchSentCount = 0;
  cs.batchSentRemaining = 0;
  // The scene may be null, because Reconnect() can run without one.
  if (scene != nullptr) scene->handshake_ooo_count = 0;
}

// The button action that leaves for the world picker; nothing once the core is gone.
std::function<void()> LeaveForWorldPickerAction(ClientCore* core) {
  engine::Ref<ClientCore> self(core);
  return [self] {
    if (ClientCore* c = self.get()) c->RequestDisconnectThenLoadWorldPicker();
  };
}

// Every way out of the game scene ends here.
void LeaveForScene(ClientCore& core, const std::string& sceneName) {
  engine::Object::Destroy(core.gameObject());
  // When the hook is set it receives the scene name and the scene is not loaded from here.
  if (ClientCore::onLeaveForScene) {
    ClientCore::onLeaveForScene(sceneName);
  } else {
    engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Single);
  }
}

}  // namespace

void ClientCore::OnDataReceivedCallback() {
  try {
    if (!clientState || !sceneState || !networkClient) return;
    ClientState& cs = *clientState;
    SceneStateClient& scene = *sceneState;
    PacketReader& reader = networkClient->reader;
    const float now = Now();

    if (recordStats && cs.doneHandshake() && cs.avatarID != -1 && scene.timeLastServerStateReceived != 0) {
      RecordInterframeTime(RoundMilliseconds(now - scene.timeLastServerStateReceived), cs.frameCount);
    }

    const bool wasDone = cs.doneHandshake();
    const std::optional<uint8_t> stageByte = PeekStage(reader);
    const bool accepted = scene.OnClientReceiveState(reader, recordStats);

    if (accepted) {
      if (!wasDone && cs.doneHandshake()) {
        ++connectionSucceeded;
        if (recordStats) ClientAnalytics::EventHandshakeSucceeded(handshakeRestarted ? "B" : "A");
        handshakeRestarted = false;
      }
      // Only a message of the restarted handshake shows that the request reached the server; state
      // packets still streaming in meanwhile are ignored by the decoder and must not cancel it.
      if (stageByte && *stageByte < static_cast<uint8_t>(HandshakeStage::Completed)) {
        cs.restartHandshakeRequest = false;
      }
    } else if (!cs.disconnectRequest) {
      const auto stage = static_cast<int32_t>(cs.handshakeStage);
      constexpr auto BadHeader = static_cast<int32_t>(HandshakeStage::ConnectionRefused_BadHeader);
      if (cs.restartHandshakeRequest || stage > BadHeader) {
        const int32_t taken = handshakeRestartCount++;
        if (taken > MaxHandshakeRestartRejections || stage > BadHeader) {
          FailConnection();
        } else if (stage == BadHeader) {
          // A refused header while the restart is pending: the new handshake still starts at stage 0.
          RewindHandshake(cs, &scene);
        }
      } else {
        cs.restartHandshakeRequest = true;
        handshakeRestartCount = 0;
        handshakeRestarted = true;
        RewindHandshake(cs, &scene);
        Debug::Log("Requesting Handshake restart");
        if (recordStats) {
          HUDUI::AddChatMessage("Requesting Handshake restart");
          ClientAnalytics::EventHandshakeFailed("A");
        }
      }
    }

    if (recordStats && wasDone && cs.avatarID != -1 && scene.packetNumber > 0) {
      // Packet numbers are positive; anything else never had a send time.
      auto& sent = sentTimes[static_cast<size_t>(scene.packetNumber % SentTimesLength)];
      if (sent != 0) {
        latency = RoundMilliseconds(now - sent);
        RecordLatency(latency, cs.frameCount);
        sent = 0;
        if (latency <= LagSpikeLatencyThreshold) {
          lagSpiking = false;
        } else if (!lagSpiking) {
          ++lagSpikesCount;
          lagSpiking = true;
        }
        cs.clientRoundTripTime = static_cast<float>(LatenciesMedian()) * 0.001f;
      }
    }

    if (dataReceivedCallback) dataReceivedCallback.Invoke();

    if (!connectedMessageShown) {
      // The port of the transport in use: the secure and WebSocket transports listen above the base port.
      ConsoleMessage("Connected to " + networkClient->address + ":" + std::to_string(networkClient->port));
      connectingStage = ConnectingStage::Connected;
      connectedMessageShown = true;
      if (recordStats) ClientAnalytics::EventConnectionEstablished();
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("OnDataReceivedCallback exception: ") + e.what());
  } catch (...) {
    // Whatever a listener throws must not stop the network pump.
    Debug::LogError("OnDataReceivedCallback exception: unknown error");
  }
}

void ClientCore::FailConnection() {
  ClientState& cs = *clientState;
  ++connectionFails;
  cs.disconnectRequest = true;
  const std::string stageName = HandshakeStageName(cs.handshakeStage);

  if (swarm) {
    const int32_t before = swarmReconnectAttempts++;
    const std::string line = "Handshake ERROR: client=" + std::to_string(cs.clientID) + " stage=" + stageName +
                             " swarmReconnectAttempts=" + std::to_string(swarmReconnectAttempts);
    if (before <= MaxSwarmReconnectAttempts) {
      Debug::LogWarning(line + " => reconnecting...");
      StartReconnect();
    } else {
      Debug::LogError(line + " => giving up");
    }
    return;
  }

  const std::function<void()> leave = LeaveForWorldPickerAction(this);
  const auto refused = [&](const std::string& why) {
    ShowAlertDialog("Connection Refused:\n" + why, leave);
    ClientAnalytics::EventConnectionFailed(why);
  };
  switch (cs.handshakeStage) {
    case HandshakeStage::ServerDisconnected_VersionMismatch: {
      engine::Ref<ClientCore> self(this);
      HUDUI::OpenRetryBox(
          "Connection Refused:\n" + UpdateClientText,
          [self] {
            if (ClientCore* c = self.get()) c->OpenStoreURL();
          },
          "Update", "Not now", leave);
      ClientAnalytics::EventConnectionFailed(UpdateClientText);
      break;
    }
    case HandshakeStage::ServerDisconnected_ServerFull:
      refused("The server is full\nTry again later or another server");
      break;
    case HandshakeStage::ServerDisconnected_ShuttingDown: refused("The server is shutting down"); break;
    case HandshakeStage::ServerDisconnected_Kicked: refused("You were kicked from the server"); break;
    default:
      if (static_cast<int32_t>(cs.handshakeStage) <= static_cast<int32_t>(HandshakeStage::ServerDisconnected)) {
        ConsoleMessage("Handshake ERROR: aborting @ stage " + stageName);
        ShowAlertDialog("Handshake error while connecting!\nStage: " + stageName, leave);
        ClientAnalytics::EventConnectionFailed(stageName);
      } else {
        ShowAlertDialog("Handshake error while connecting!\nStage: " + stageName, leave);
        ClientAnalytics::EventConnectionFailed("unknown");
      }
      break;
  }
  ClientAnalytics::EventHandshakeFailed(handshakeRestarted ? "B" : "A");
}

void ClientCore::ShowAlertDialog(const std::string& message, std::function<void()> onOKEvent) {
  HUDUI::OpenMessageBox(message, std::move(onOKEvent), "OK");
}

void ClientCore::ShowRetryDialog(const std::string& message, std::function<void()> onOKEvent,
                                 std::function<void()> /*onCancelEvent*/) {
  // "Wait" only closes the box.
  HUDUI::OpenRetryBox(message, std::move(onOKEvent), "Quit", "Wait", nullptr);
}

void ClientCore::DismissDialog() { HUDUI::CloseMessageBox(); }

// Finishes a requested disconnect once the transport really is down. Until then it changes
// nothing, so it can be called repeatedly; clearing disconnectRequest makes it act once per
// request.
void ClientCore::UpdateDisconnectBookkeeping() {
  if (!clientState || !networkClient) return;
  if (!clientState->disconnectRequest || networkState() != NetworkClientState::Disconnected) return;
  ConsoleMessage("Disconnected client " + std::to_string(clientState->clientID) +
                 " reason=" + ReasonName(networkClient->disconnectReason));
  clientState->disconnectRequest = false;
  connectedMessageShown = false;
}

void ClientCore::UpdateFailedConnectAttempt() {
  if (!networkClient) return;
  if (connectingStage != ConnectingStage::ConnectingToServer || networkState() != NetworkClientState::Disconnected) {
    return;
  }
  const uint8_t reason = networkClient->disconnectReason;
  const std::string reasonName = ReasonName(reason);
  ConsoleMessage("Failed to connect! " + reasonName);
  // Leaving ConnectingToServer makes the check above fail on later calls, so each failed attempt
  // is handled once.
  connectingStage = ConnectingStage::FailedToConnect;
  // Clients that do not record stats get neither the silent reconnect nor a dialog.
  if (!recordStats) return;

  const bool haveHubList = RegionConfig::hasEverDownloaded;
  // A hub list that once arrived shows that the network has worked, so the player is not bothered
  // yet. StartReconnect() raises the counter: failures at 0, 1 and 2 retry, and the one at 3 shows
  // the dialog.
  if (reason == ReasonMaxConnectionAttempts && haveHubList && reconnectionAttempts <= MaxSilentReconnectAttempts) {
    StartReconnect();
    return;
  }
  std::string message;
  if (reason == ReasonMaxConnectionAttempts) {
    message = "Unable to reach Server.\nTry disabling VPN or connect to another network.";
  } else if (reason == ReasonDefault) {
    message = "Unable to reach Server.\nCheck your network connection.";
  } else {
    message = "Unable to reach Server.\nReason given: " + reasonName;
  }
  // The added line helps tell an unreachable game server from a device that is offline altogether.
  message += haveHubList ? "\n(Fetched Server List OK)" : "\n(Can't get Server List either\n - Are you offline?)";
  ShowAlertDialog(message, LeaveForWorldPickerAction(this));
  ClientAnalytics::EventConnectionFailed(reasonName);
}

// Works with two limits on the age of the last server state: beyond MaxServerPacketAge the
// connection is marked interrupted, and beyond InterruptedDisconnectTimeout a dialog opens. A
// fresh state undoes both.
void ClientCore::UpdateInterruption(float now) {
  if (!sceneState) return;
  const float age = now - sceneState->timeLastServerStateReceived;
  if (age > MaxServerPacketAge) {
    // Counts an interruption when it begins, not on every update while it lasts.
    if (!connectionInterrupted) {
      connectionInterrupted = true;
      ++connectionInterruptedCount;
    }
    // The flag stays set after the player chooses to wait, so the box does not reopen until the
    // feed has recovered and failed again.
    if (age > InterruptedDisconnectTimeout && !showingInterruptedDialog) {
      showingInterruptedDialog = true;
      ShowRetryDialog("Server connection down.\nEither your internet is down or the server crashed.",
                      LeaveForWorldPickerAction(this), nullptr);
    }
  } else {
    connectionInterrupted = false;
    // Without this check, every update with a healthy feed would close whatever message box is
    // open.
    if (showingInterruptedDialog) DismissDialog();
    showingInterruptedDialog = false;
  }
}

void ClientCore::StartReconnect() {
  ++reconnectionAttempts;
  StartCoroutine(Reconnect());
}

// Brings the old connection fully down before connecting again. The order matters: wait for the
// disconnect, settle its bookkeeping, reset the handshake, and only then call Connect().
engine::Routine ClientCore::Reconnect() {
  if (!networkClient) co_return;
  // Only an established connection is asked to disconnect; in any other state the loop below just
  // waits for the transport to end.
  if (networkState() == NetworkClientState::Connected && clientState) clientState->disconnectRequest = true;
  while (networkState() != NetworkClientState::Disconnected) co_await engine::NextFrame{};
  // The old connection's requested disconnect is over: its request must not go out on the new one.
  UpdateDisconnectBookkeeping();
  networkClient->dataReceivedCallback.Clear();
  if (clientState) {
    // A restart requested on the old connection means nothing to the new one, which begins at the
    // first stage anyway.
    clientState->restartHandshakeRequest = false;
    RewindHandshake(*clientState, sceneState.get());
  }
  // The next handshake is a first try again and is reported as "A".
  handshakeRestarted = false;
  Connect();
}

void ClientCore::RequestDisconnectThenLoadWorldPicker() { StartCoroutine(DisconnectThenLoadWorldPicker()); }

// A coroutine, because both the disconnect and the screen fade take several frames. The core stays
// alive until both are over.
engine::Routine ClientCore::DisconnectThenLoadWorldPicker() {
  Debug::Log("DisconnectThenLoadWorldPicker()");
  if (networkClient) {
    if (connectingStage == ConnectingStage::Connected && clientState) {
      clientState->disconnectRequest = true;
      connectingStage = ConnectingStage::Disconnecting;
    }
    // An interrupted connection is not waited for, since the server may never answer and the
    // player would be stuck here.
    while (networkState() != NetworkClientState::Disconnected && !connectionInterrupted) {
      co_await engine::NextFrame{};
    }
  }
  connectingStage = ConnectingStage::Disconnected;
  createdFirstInstance = false;
  swarm = false;
  while (!HUDUI::IsFadeDone()) co_await engine::NextFrame{};
  LeaveForScene(*this, "WorldPicker");
}

// Unlike the way to the world picker, this leaves within the same call and waits for neither the
// transport nor the fade. Any network client still present is closed in OnDestroy().
void ClientCore::DisconnectThenLoadRegionPicker() {
  Debug::Log("DisconnectThenLoadRegionPicker()");
  createdFirstInstance = false;
  swarm = false;
  connectingStage = ConnectingStage::Disconnected;
  LeaveForScene(*this, "RegionPicker");
}

std::string ClientCore::GetStoreURL() {
  // The id joins an existing query if there is one: "page" becomes "page?id=...", while "page?x=1"
  // becomes "page?x=1&id=...".
  const char separator = storePageURL.find('?') == std::string::npos ? '?' : '&';
  return storePageURL + separator + "id=" + std::string(engine::Application::identifier());
}

void ClientCore::OpenStoreURL() {
  const std::string url = GetStoreURL();
  ConsoleMessage("OpenStoreURL: " + url);
  engine::Application::OpenURL(url);
  StartCoroutine(DisconnectThenLoadWorldPicker());
}

void ClientCore::OnApplicationPause(bool paused) {
  if (paused) return;
  if (!recordStats || !networkClient || !SceneState::loadedScene) return;
  // Without a scene state the age counts as the largest float, which exceeds the limit and forces
  // the reload.
  const float age = sceneState ? Now() - sceneState->timeLastServerStateReceived : std::numeric_limits<float>::max();
  // Staying needs both a recent state and a live transport: after 20 s away with the connection up
  // play goes on, after 60 s the scene reloads, and a dropped transport reloads it at any age.
  if (age <= BackgroundReloadAge && networkState() != NetworkClientState::Disconnected) return;
  connectingStage = ConnectingStage::Disconnected;
  createdFirstInstance = false;
  swarm = false;
  LeaveForScene(*this, "Client");
}

void ClientCore::OnDestroy() {
  // networkClient also marks whether there is anything to tear down; it is reset below, so a
  // second call does nothing.
  if (!networkClient) return;
  // Only a camera named "SpawnerCamera" is destroyed; for any other, just the reference is
  // dropped.
  if (engine::GameObject* camera = objCamera.get(); camera != nullptr && camera->name() == "SpawnerCamera") {
    engine::Object::Destroy(camera);
  }
  objCamera = nullptr;
  // Listeners go before the client shuts down, so nothing it does while closing can call back into
  // state that is being torn down.
  networkClient->dataReceivedCallback.Clear();
  networkClient->OnDestroy();
  networkClient.reset();
  // The decoder refers to the client state: it goes first.
  if (sceneState) sceneState->OnDestroy();
  sceneState.reset();
  if (clientState) clientState->OnDestroy();
  clientState.reset();
  reconnectionAttempts = 0;
}
