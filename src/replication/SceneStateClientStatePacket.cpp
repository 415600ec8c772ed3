#include "replication/SceneStateClient.h"

// The state packet: header and frame acceptance, events, replaced ids, the flag bytes, the visibility and
// projection sections, the object entries, and the closing checks (end marker, avatar, byte count).
// Nothing here allocates per packet unless it logs: strings are built only for the verbose first packet
// and for reports.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "platform/math/Quaternion.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/FrameNumbers.h"
#include "replication/Mathq.h"
#include "replication/ObjectEntryDecoder.h"

namespace {

using engine::Debug;

// Frames more than twelve hours behind the current one mean the server restarted: taken as new.
constexpr double RestartGapSeconds = 43200.0;
// The server's look-at point is not sent with a height; it sits just above the avatar's origin.
constexpr float LookAtHeightAboveAvatar = 0.25f;
// The avatar takes a while to appear after the handshake; only a longer absence is worth a warning.
constexpr int32_t SilentPacketsBeforeAvatar = 101;
constexpr uint16_t EndOfEntries = 0xFFFF;
constexpr uint16_t IdMask = 0x0FFF;

// The server counts every entry it sent as received: when a packet is damaged, the codes the client
// holds may differ from the ones the server's next deltas refer to, so the next client packet asks for
// full values.
void RequestDeltaRefresh(ClientState& cs) { cs.compressionDeltaRefresh = true; }

// A byte as the character it stands for (latin-1), written as UTF-8 so the line stays valid text.
void AppendByteAsChar(std::string& text, uint8_t byte) {
  if (byte < 0x80) {
    text += static_cast<char>(byte);
  } else {
    text += static_cast<char>(0xC0 | (byte >> 6));
    text += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

void ReadVisibilitySection(PacketReader& reader, ClientState& cs) {
  engine::GameObject* avatar = cs.objAvatar.get();
  if (avatar == nullptr) throw std::runtime_error("visibility section without an avatar object");
  cs.farthest = reader.ReadFloat();
  const float x = reader.ReadFloat();
  const float z = reader.ReadFloat();
  cs.camLookAt = engine::Vector3(x, avatar->transform()->position().y + LookAtHeightAboveAvatar, z);
  cs.lookAtClipDistanceSq = reader.ReadFloat();
  const uint8_t count = reader.ReadByte();
  // Keeps the capacity: no allocation once the list has been this long.
  cs.visibleGridCells.resize(count);
  for (int16_t& cell : cs.visibleGridCells) cell = reader.ReadShort();
}

// Places the hidden camera where the server's projecting camera is; its inverse view-projection maps the
// entries' device coordinates back to world space.
void ReadProjectingCamera(SceneStateClient& self, PacketReader& reader) {
  const float px = reader.ReadFloat();
  const float py = reader.ReadFloat();
  const float pz = reader.ReadFloat();
  const float rx = reader.ReadFloat();
  const float ry = reader.ReadFloat();
  const float rz = reader.ReadFloat();
  engine::GameObject* obj = self.objProjectingCamera.get();
  engine::Camera* camera = self.cameraProjecting.get();
  if (obj == nullptr || camera == nullptr) throw std::runtime_error("NDC projection without the projecting camera");
  engine::Quaternion rotation(rx, ry, rz, 0);
  rotation.w = Mathq::GetWFromXYZ(rotation);
  obj->transform()->SetPositionAndRotation(engine::Vector3(px, py, pz), rotation);
  // Without a client camera the projecting camera keeps its own lens.
  if (const engine::Camera* client = self.cameraClient.get()) {
    camera->SetFieldOfView(client->fieldOfView());
    camera->SetAspect(client->aspect());
  }
  camera->SetNearClipPlane(ClientState::CameraNearDistance);
  camera->SetFarClipPlane(ClientState::visibilityClipDistance);
  self.invviewproj = (camera->projectionMatrix() * camera->worldToCameraMatrix()).inverse();
}

// One entry after its id word. Ids the registry does not know are decoded in full against zero codes,
// into the scratch state, so the stream stays in step.
void ReadObjectEntry(SceneStateClient& self, PacketReader& reader, uint16_t idWord, const PacketEncoding& encoding,
                     bool isAvatar) {
  const auto id = static_cast<size_t>(idWord & IdMask);
  auto& states = SceneStateClient::visibleObjectsState;
  const bool known =
      static_cast<int32_t>(id) < SceneState::movingObjectsCount && id < states.size() && id < self.lastReceiveds.size();
  if (known) {
    const auto& infos = SceneState::movingObjects;
    const bool allowScale = id < infos.size() && infos[id].allowScale;
    ObjectEntryDecoder::Read(reader, idWord, encoding, self.frameCount,
                             {states[id], self.lastReceiveds[id], allowScale, isAvatar});
    return;
  }
  ClientCore::ConsoleMessage("id >= movingObjectsCount: " + std::to_string(id) +
                             " >= " + std::to_string(SceneState::movingObjectsCount));
  LastReceived codes;
  ObjectEntryDecoder::Read(reader, idWord, encoding, self.frameCount, {self.dummyObjState, codes, false, isAvatar});
  if (id >= self.lastReceiveds.size()) {
    throw std::runtime_error("object id " + std::to_string(id) + " has no last received record");
  }
  if (!reader.HasFailedReads()) self.lastReceiveds[id] = codes;
}

}  // namespace

bool SceneStateClient::ReceiveStatePacket(PacketReader& reader, bool is_first_instance) {
  const size_t length = reader.Length();
  receivedBytesLength = static_cast<int32_t>(length);
  ++framesReceived;
  ClientStats::bytesTotalClientReceived += static_cast<int64_t>(length);
  omittedObjectsLastFrame = 0;
  const bool verbose = logFirstFrame && framesReceived == 1;
  if (verbose) Debug::Log("Recieving first frame: length=" + std::to_string(length));

  packetNumber = reader.ReadShort();
  if (verbose) Debug::Log("packetNumber=" + std::to_string(packetNumber));
  // Every packet from the one named on carried the change or the request: an echo at or above it means
  // the server has it.
  for (int16_t* pending : {&clientState->lastPacketFOVAspectChanged, &clientState->lastPacketDeltaRefresh}) {
    if (*pending > 0 && *pending <= packetNumber) *pending = 0;
  }

  const int32_t packetFrame = reader.ReadInt();
  if (verbose) Debug::Log("packetFrameCount=" + std::to_string(packetFrame));
  SceneState::playerCount = reader.ReadUShort();

  if (is_first_instance) {
    const int32_t current = frameCount;
    const int64_t behind = static_cast<int64_t>(current) - packetFrame;
    if (engine::Time::timeScale() == 1.0f &&
        static_cast<double>(behind) <= static_cast<double>(serverFrameRate) * RestartGapSeconds) {
      if (packetFrame != current && current != 0 && packetFrame != FrameAdd(current, 1)) {
        // A frame was missed: the codes that deltas refer to are stale, so ask for full values.
        ClientCore::ConsoleMessage("OOO");
        clientState->compressionDeltaRefresh = true;
      }
      if (packetFrame < current) {
        Debug::Log("Out of order packet! " + std::to_string(packetFrame) + " < " + std::to_string(current));
        ++outOfOrderFrames;
        Debug::Log("Recovering events from packet " + std::to_string(packetFrame));
        ReceiveAndExecuteEventsList(reader);
        return true;
      }
    }
    timeLastServerStateReceived = ClientCore::timeFrameStart;
    lastGameTime = SceneState::gameTime;
    frameCount = packetFrame;
    SceneState::gameTime = static_cast<double>(packetFrame) / static_cast<double>(serverFrameRate);
  }

  ReceiveAndExecuteEventsList(reader);
  if (reader.HasFailedReads()) ClientCore::ConsoleMessage("OnClientReceiveState() - HasFailedReads after events");
  if (!is_first_instance) return true;

  const uint8_t replacedCount = reader.ReadByte();
  if (verbose) Debug::Log("replaced_objects=" + std::to_string(replacedCount));
  for (int i = 0; i < replacedCount; ++i) {
    const int16_t id = reader.ReadShort();
    if (inspectReplaced) inspectReplaced(id);
    // Only moving ids have an interpolation state; anything else is ignored.
    if (id >= 0 && static_cast<size_t>(id) < visibleObjectsState.size()) {
      visibleObjectsState[static_cast<size_t>(id)].replaced = true;
    }
  }
  if (reader.HasFailedReads()) {
    ClientCore::ConsoleMessage("OnClientReceiveState() - HasFailedReads after replaced_objects");
  }

  objectsInView = reader.ReadByte();
  if (verbose) Debug::Log("objectsInView=" + std::to_string(objectsInView));
  if (objectsInView == 0) {
    if (reader.HasFailedReads()) RequestDeltaRefresh(*clientState);
    return true;
  }

  PacketEncoding encoding;
  encoding.bitpackFlags = reader.ReadByte();
  encoding.encodingFlags = reader.ReadByte();
  if (verbose) {
    Debug::Log("packet_bitpack_flags=" + std::to_string(encoding.bitpackFlags) +
               " packet_encoding_flags=" + std::to_string(encoding.encodingFlags));
  }

  if ((encoding.bitpackFlags & SceneState::BitPack_SendVisibilityData) != 0) {
    ReadVisibilitySection(reader, *clientState);
  }

  encoding.sphericalK = ClientState::SphericalK;
  encoding.clipDistance = ClientState::visibilityClipDistance;
  if ((encoding.encodingFlags & SceneState::Projection_bitmask) == SceneState::Projection_NDC) {
    ReadProjectingCamera(*this, reader);
    encoding.invviewproj = invviewproj;
    encoding.rangeFactor = 1;
  } else {
    const int16_t ox = reader.ReadShort();
    const int16_t oy = reader.ReadShort();
    const int16_t oz = reader.ReadShort();
    encoding.origin = engine::Vector3(ox, oy, oz);
    const float k = encoding.sphericalK;
    encoding.rangeFactor = k > 0 ? 1.0f - k / (k + encoding.clipDistance) : 1.0f;
  }

  const int16_t avatarId = clientState->avatarID;
  int32_t received = 0;
  if (reader.HasFailedReads()) ClientCore::ConsoleMessage("OnClientReceiveState() - HasFailedReads before objectlist");

  bool receivedAvatar = false;
  int countdown = objectsInView;
  for (;;) {
    const uint16_t idWord = reader.ReadUShort();
    // Once a read has failed the stream is out of step: no entry is started, so zeros never land on object 0.
    if (idWord == EndOfEntries || reader.HasFailedReads()) break;
    ++received;
    const auto id = static_cast<int16_t>(idWord & IdMask);
    if (inspectEntry) inspectEntry(id);
    const bool isAvatar = id == avatarId;
    ReadObjectEntry(*this, reader, idWord, encoding, isAvatar);
    if (isAvatar) {
      receivedAvatar = true;
      if (reader.HasFailedReads()) {
        Debug::LogError("Avatar: HasFailedReads avatarID=" + std::to_string(id) +
                        " objects_received=" + std::to_string(received));
      }
    }
    if (countdown == 0) break;
    --countdown;
  }
  omittedObjectsLastFrame = objectsInView - received;

  const uint8_t c0 = reader.ReadByte();
  const uint8_t c1 = reader.ReadByte();
  const uint8_t c2 = reader.ReadByte();
  if (c0 != 'E' || c1 != 'N' || c2 != 'D') {
    std::string text = "ReceiveState ERROR: Did not find END marker! frame=" + std::to_string(frameCount) + " c0=";
    AppendByteAsChar(text, c0);
    text += " c1=";
    AppendByteAsChar(text, c1);
    text += " c2=";
    AppendByteAsChar(text, c2);
    ClientCore::ConsoleMessage(text);
    RequestDeltaRefresh(*clientState);
  }

  if (avatarId != -1 && avatarId < maxMovingObjects && !receivedAvatar) {
    if (everReceivedAvatar || ++skipNotReceivedAvatarFrames >= SilentPacketsBeforeAvatar) {
      ClientCore::ConsoleMessage("ReceiveState WARNING: Did not find Avatar " + std::to_string(avatarId) +
                                 " frame=" + std::to_string(frameCount) + " received objs=" + std::to_string(received) +
                                 " visible objs=" + std::to_string(objectsInView));
    }
  }
  if (receivedAvatar) everReceivedAvatar = true;

  const size_t bytesRead = reader.GetBytesRead();
  if (verbose) {
    Debug::Log("End first received frame: read=" + std::to_string(bytesRead) +
               " failed=" + engine::FormatBool(reader.HasFailedReads()));
  }
  if (bytesRead != length) {
    ClientCore::ConsoleMessage("ReceiveState ERROR: Did not read all bytes " + std::to_string(bytesRead) + "/" +
                               std::to_string(length) + " frame=" + std::to_string(frameCount) + " received objs=" +
                               std::to_string(received) + " visible objs=" + std::to_string(objectsInView));
    RequestDeltaRefresh(*clientState);
  }
  if (reader.HasFailedReads()) RequestDeltaRefresh(*clientState);
  return true;
}
