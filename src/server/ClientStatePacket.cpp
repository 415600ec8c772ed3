/*
 * Decodes one client state packet into a ClientStatePacket, or gives the reason it was refused.
 * ParseClientState drives a single PacketReader through header, settings, camera, FOV, input and
 * events in wire order, with the flags byte deciding which optional blocks are there. No block
 * carries a length, so each helper must consume exactly its own bytes or everything after it is
 * misread. The helpers read first and ask HasFailedReads afterwards, before their results count.
 * The first refusal ends the parse, and a packet is accepted only once its whole length has been
 * used.
 */
#include "server/ClientStatePacket.h"

#include <cmath>

#include "events/EventRegistration.h"
#include "platform/transport/PacketReader.h"
#include "replication/BitPacker.h"
#include "replication/ClientState.h"
#include "replication/InputState.h"
#include "replication/Mathq.h"

namespace devserver {

namespace {

using VantrelSync::EventType;

// Flag bits the client defines; the rest it always writes as 0.
constexpr uint8_t kKnownFlags = ClientState::StateFlag_DeltaRefresh | ClientState::StateFlag_FOVAspect |
                                ClientState::StateFlag_Events | ClientState::StateFlag_Settings;
// The stick's codes span -1..1.
constexpr float kMovementRange = 1.0f;
// Touch positions are 12-bit fractions of the screen.
constexpr float kTouchSteps = 4095.0f;
// Divisor for the 16-bit clip code: 65535 gives the whole of MaxVisibilityDistance and 0 gives 0.
constexpr float kClipCodeSteps = 65535.0f;

// The list of types a client may send. A type missing here is refused before its event object is
// created, so a new client event must be added here as well as to the factory.
bool IsClientEvent(uint8_t type) {
  switch (static_cast<EventType>(type)) {
    case EventType::ClientUIAction:
    case EventType::ChatMessage:
    case EventType::PlayerState:
    case EventType::Nickname: return true;
    default: return false;
  }
}

bool AllFinite(std::initializer_list<float> values) {
  for (const float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// An empty axis (no world size received yet) was sent as code 0.
float UnpackWorldAxis(uint16_t code, float min, float max) {
  return min == max ? min : BitPacker::Unpack16(code, min, max);
}

// Reads the whole block before the single length check, so values from a short packet may sit in
// the struct until the caller discards it. The float is the one field whose bit patterns can be
// invalid; the integer fields take any value.
PacketRejection ReadSettings(PacketReader& reader, ClientSettingsBlock& s) {
  s.bitpackFlags = reader.ReadByte();
  s.encodingFlags = reader.ReadByte();
  s.allowedVisibleObjects = reader.ReadByte();
  s.visibilityClipCode = reader.ReadUShort();
  s.farMaxDeltaFactor = reader.ReadByte();
  s.cameraBackoffDistance = reader.ReadByte();
  s.cameraNearDistance = reader.ReadByte();
  s.sphericalK = reader.ReadFloat();
  if (reader.HasFailedReads()) return PacketRejection::TooShort;
  if (!std::isfinite(s.sphericalK)) return PacketRejection::BadFloat;
  // With the range of 1023 units, code 32768 becomes 32768 * 1023 / 65535, about 511.5.
  s.visibilityClipDistance =
      static_cast<float>(s.visibilityClipCode) * ClientState::MaxVisibilityDistance / kClipCodeSteps;
  return PacketRejection::None;
}

// The lossless camera takes six floats and the lossy one six 16-bit codes, 24 bytes against 12.
// Nothing in the packet tells them apart, so a wrong format.cameraLossless shifts the input and
// events that follow.
PacketRejection ReadCamera(PacketReader& reader, const ClientStateFormat& format, ClientStatePacket& out) {
  out.cameraLossless = format.cameraLossless;
  engine::Quaternion q;
  if (format.cameraLossless) {
    out.cameraPosition.x = reader.ReadFloat();
    out.cameraPosition.y = reader.ReadFloat();
    out.cameraPosition.z = reader.ReadFloat();
    q.x = reader.ReadFloat();
    q.y = reader.ReadFloat();
    q.z = reader.ReadFloat();
    if (reader.HasFailedReads()) return PacketRejection::TooShort;
    // NaN and infinity can arrive only in this branch, because the lossy codes are integers scaled
    // into a range. The check comes before w is derived from x, y and z.
    if (!AllFinite({out.cameraPosition.x, out.cameraPosition.y, out.cameraPosition.z, q.x, q.y, q.z})) {
      return PacketRejection::BadFloat;
    }
  } else {
    for (uint16_t& code : out.cameraCodes) code = reader.ReadUShort();
    if (reader.HasFailedReads()) return PacketRejection::TooShort;
    const auto& c = out.cameraCodes;
    out.cameraPosition = {UnpackWorldAxis(c[0], format.worldMin.x, format.worldMax.x),
                          UnpackWorldAxis(c[1], format.worldMin.y, format.worldMax.y),
                          UnpackWorldAxis(c[2], format.worldMin.z, format.worldMax.z)};
    q.x = BitPacker::Unpack16Q(c[3]);
    q.y = BitPacker::Unpack16Q(c[4]);
    q.z = BitPacker::Unpack16Q(c[5]);
  }
  // The client turns the rotation so that w >= 0 before sending x, y, z.
  q.w = Mathq::GetWFromXYZ(q);
  out.cameraRotation = q;
  return PacketRejection::None;
}

// The button mask decides the length of the record: each trigger adds a byte only when its bit is
// set, and a touch adds three. The mask must therefore be read before any of them.
PacketRejection ReadInput(PacketReader& reader, ClientInput& in) {
  in.movementCodeX = reader.ReadByte();
  in.movementCodeY = reader.ReadByte();
  in.buttonMask = reader.ReadUShort();
  if ((in.buttonMask & InputState::TriggerLeftBit) != 0) {
    in.triggerLeft = BitPacker::Unpack8(reader.ReadByte(), 0.0f, 1.0f);
  }
  if ((in.buttonMask & InputState::TriggerRightBit) != 0) {
    in.triggerRight = BitPacker::Unpack8(reader.ReadByte(), 0.0f, 1.0f);
  }
  // For a 16-bit mask, being 0x4000 or more means that bit 14 or bit 15 is set, so one comparison
  // covers both touch bits.
  if (in.buttonMask >= InputState::TouchMaskMin) {
    const uint8_t lowX = reader.ReadByte();
    const uint8_t lowY = reader.ReadByte();
    const uint8_t high = reader.ReadByte();
    in.hasTouch = true;
    // The third byte holds the top four bits of both codes, x in its low half and y in its high
    // half. Bytes 0x34, 0x56, 0xA2 give x = 0x234 and y = 0xA56.
    in.touchCodeX = static_cast<uint16_t>(lowX | ((high & 0x0F) << 8));
    in.touchCodeY = static_cast<uint16_t>(lowY | ((high >> 4) << 8));
    in.touch = {static_cast<float>(in.touchCodeX) / kTouchSteps, static_cast<float>(in.touchCodeY) / kTouchSteps};
  }
  if (reader.HasFailedReads()) return PacketRejection::TooShort;
  in.movement = {BitPacker::Unpack8R(in.movementCodeX, kMovementRange),
                 BitPacker::Unpack8R(in.movementCodeY, kMovementRange)};
  return PacketRejection::None;
}

PacketRejection ReadEvents(PacketReader& reader, std::vector<std::unique_ptr<VantrelSync::SceneEvent>>& events) {
  // The decoder builds events through the factory table, which the game fills at start-up.
  static const bool registered = (VantrelSync::RegisterEventClasses(), true);
  (void)registered;
  const uint8_t count = reader.ReadByte();
  if (reader.HasFailedReads()) return PacketRejection::TooShort;
  // Checked before reserve and the loop, so the count byte cannot ask for more than MaxEvents
  // objects.
  if (count > ClientStatePacket::MaxEvents) return PacketRejection::TooManyEvents;
  events.reserve(count);
  for (int i = 0; i < count; ++i) {
    const uint8_t type = reader.ReadByte();
    if (reader.HasFailedReads()) return PacketRejection::TooShort;
    // The range check comes first so that a number outside the core events is reported as unknown,
    // and a real event that only the server sends as ServerEventType.
    if (type >= static_cast<uint8_t>(EventType::CoreEventsCount)) return PacketRejection::UnknownEventType;
    if (!IsClientEvent(type)) return PacketRejection::ServerEventType;
    std::unique_ptr<VantrelSync::SceneEvent> e = VantrelSync::SceneEvent::CreateEvent(type);
    if (!e) return PacketRejection::UnknownEventType;
    // No length precedes an event body, so a failed event cannot be skipped to reach the next one;
    // the whole packet is refused instead.
    e->Receive(reader);
    if (reader.HasFailedReads()) return PacketRejection::TooShort;
    events.push_back(std::move(e));
  }
  return PacketRejection::None;
}

}  // namespace

// A disconnect request is marked by its number alone and still has to parse in full, camera and
// input included.
bool ClientStatePacket::disconnectRequest() const { return packetNumber == ClientState::RequestDisconnect; }

PacketRejection ParseClientState(std::span<const uint8_t> packet, const ClientStateFormat& format,
                                 ClientStatePacket& out) {
  out = ClientStatePacket{};
  PacketReader reader(packet);
  out.packetNumber = reader.ReadShort();
  out.interframeCode = reader.ReadByte();
  out.roundTripCode = reader.ReadByte();
  out.flags = reader.ReadByte();
  if (reader.HasFailedReads()) return PacketRejection::TooShort;
  // Packet numbers run 1..32767; -1 is the disconnect request and nothing else is ever sent.
  if (out.packetNumber < 1 && !out.disconnectRequest()) return PacketRejection::BadRequest;
  // An unknown bit could announce a block this parser cannot step over, so the packet is refused
  // rather than read from the wrong offset.
  if ((out.flags & ~kKnownFlags) != 0) return PacketRejection::BadFlags;
  out.interframeTime =
      out.interframeCode == 0 ? 0.0f : BitPacker::Unpack8(out.interframeCode, 0.0f, ClientState::MaxInterframeTime);
  out.roundTripTime = BitPacker::Unpack8(out.roundTripCode, 0.0f, ClientState::MaxForecastTime);
  out.deltaRefresh = (out.flags & ClientState::StateFlag_DeltaRefresh) != 0;

  PacketRejection result = PacketRejection::None;
  if ((out.flags & ClientState::StateFlag_Settings) != 0) {
    // Filled locally and copied to `out` only on success, so out.settings is never engaged with a
    // half-read block.
    ClientSettingsBlock settings;
    if ((result = ReadSettings(reader, settings)) != PacketRejection::None) return result;
    out.settings = settings;
  }
  if ((result = ReadCamera(reader, format, out)) != PacketRejection::None) return result;
  if ((out.flags & ClientState::StateFlag_FOVAspect) != 0) {
    ClientFovAspect fa;
    fa.fovCode = reader.ReadUShort();
    fa.aspectCode = reader.ReadUShort();
    if (reader.HasFailedReads()) return PacketRejection::TooShort;
    fa.fov = BitPacker::Unpack16(fa.fovCode, ClientState::MinFOV, ClientState::MaxFOV);
    fa.aspect = BitPacker::Unpack16(fa.aspectCode, ClientState::MinAspectRatio, ClientState::MaxAspectRatio);
    out.fovAspect = fa;
  }
  if ((result = ReadInput(reader, out.input)) != PacketRejection::None) return result;
  if ((out.flags & ClientState::StateFlag_Events) != 0) {
    if ((result = ReadEvents(reader, out.events)) != PacketRejection::None) return result;
  }
  // Leftover bytes mean that the sender laid the packet out differently, so the values already
  // decoded cannot be relied on.
  if (reader.GetBytesRead() != reader.Length()) return PacketRejection::TrailingBytes;
  return PacketRejection::None;
}

}  // namespace devserver
