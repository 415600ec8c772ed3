#include "server/StatePacketEncoder.h"

// Sections: the flags actually used; the visibility section (the culling grid cells around the camera);
// the projection section; the packet as a whole.

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/math/Matrix4x4.h"
#include "platform/transport/PacketWriter.h"
#include "replication/Mathq.h"
#include "replication/SceneState.h"

namespace devserver {
namespace {

constexpr uint16_t EndOfEntries = 0xFFFF;
constexpr uint8_t EndOfEvents = 255;
constexpr std::array<uint8_t, 3> EndMarker{'E', 'N', 'D'};
// Stage byte, echo, frame number, player count.
constexpr size_t HeaderBytes = 9;
// Event list end, replaced count and objectsInView.
constexpr size_t CountBytes = 3;
// Flag bytes, the largest visibility section and projection section, the list end and the marker.
constexpr size_t MaxVisibleCells = 9;
constexpr size_t VisibilityBytes = 17 + 2 * MaxVisibleCells;
constexpr size_t ObjectSectionBytes = 2 + VisibilityBytes + 24 + 2 + EndMarker.size();
// Events leave room for the object sections and one entry, so the avatar is never crowded out.
constexpr size_t ObjectReserveBytes = ObjectSectionBytes + ObjectEntryEncoder::MaxEntryBytes;

// The client draws a copy of the server's culling grid: square cells of 100 over a world of radius 400.
constexpr float CellWidth = 100;
constexpr int GridCells = 8;
constexpr float GridMin = -400;

// --- the flags ------------------------------------------------------------------------------------------

uint8_t UsedBitpackFlags(const ClientView& view) {
  uint8_t flags = view.bitpackFlags;
  // Rotation widths 20, 24 and 28 are not defined; the client would abandon every such packet.
  if ((flags & SceneState::BitPack_RS_bitmask) > SceneState::BitPack_RS_32bit) {
    flags = static_cast<uint8_t>((flags & ~SceneState::BitPack_RS_bitmask) | SceneState::BitPack_RS_32bit);
  }
  // The client places the section's look-at point on its avatar and abandons the packet without one.
  if (view.avatarId < 0) flags = static_cast<uint8_t>(flags & ~SceneState::BitPack_SendVisibilityData);
  return flags;
}

// Only the widths and forms of the codes decide whether earlier codes are a base for deltas.
uint8_t CodeFormatBits(uint8_t bitpack) {
  return static_cast<uint8_t>(bitpack & (SceneState::BitPack_Pos_bitmask | SceneState::BitPack_RS_bitmask));
}
uint8_t CodeFormatEncodingBits(uint8_t encoding) {
  return static_cast<uint8_t>(encoding & (SceneState::Projection_bitmask | SceneState::Quaternion_bitmask |
                                          SceneState::Projection_Spherical_PackX | SceneState::Quaternion_Y_Only));
}

// --- visibility section ---------------------------------------------------------------------------------

int CellOf(const engine::Vector3& p) {
  const int ix = static_cast<int>(std::floor((p.x - GridMin) * (1 / CellWidth)));
  const int iz = static_cast<int>(std::floor((p.z - GridMin) * (1 / CellWidth)));
  if (ix < 0 || iz < 0 || ix >= GridCells || iz >= GridCells) return -1;
  return iz * GridCells + ix;
}

// The cells within the clip distance of the look-at point, nearest first; an empty cell (no chosen
// object in it) is listed with a negative id.
void WriteVisibility(PacketWriter& w, const ClientView& view, float farthest, std::span<const ObjectSnapshot> objects,
                     std::span<const uint32_t> chosen) {
  const engine::Vector3& at = view.cameraPosition;
  std::array<bool, GridCells * GridCells> occupied{};
  for (const uint32_t index : chosen) {
    const int cell = CellOf(objects[index].position);
    if (cell >= 0) occupied[static_cast<size_t>(cell)] = true;
  }
  struct Near {
    float distanceSq;
    int16_t id;
  };
  std::array<Near, GridCells * GridCells> cells{};
  size_t count = 0;
  const float clipSq = view.clipDistance * view.clipDistance;
  for (int iz = 0; iz < GridCells; ++iz) {
    for (int ix = 0; ix < GridCells; ++ix) {
      const float x0 = GridMin + static_cast<float>(ix) * CellWidth;
      const float z0 = GridMin + static_cast<float>(iz) * CellWidth;
      const float dx = std::max({x0 - at.x, 0.0f, at.x - (x0 + CellWidth)});
      const float dz = std::max({z0 - at.z, 0.0f, at.z - (z0 + CellWidth)});
      if (!(dx * dx + dz * dz <= clipSq)) continue;
      const float cx = x0 + CellWidth / 2 - at.x;
      const float cz = z0 + CellWidth / 2 - at.z;
      const int id = iz * GridCells + ix;
      cells[count++] = {cx * cx + cz * cz, static_cast<int16_t>(occupied[static_cast<size_t>(id)] ? id : -id)};
    }
  }
  const size_t listed = std::min(count, MaxVisibleCells);
  std::partial_sort(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(listed),
                    cells.begin() + static_cast<std::ptrdiff_t>(count),
                    [](const Near& a, const Near& b) { return a.distanceSq < b.distanceSq; });
  w.WriteFloat(farthest);
  w.WriteFloat(at.x);
  w.WriteFloat(at.z);
  w.WriteFloat(clipSq);
  w.WriteByte(static_cast<uint8_t>(listed));
  for (size_t i = 0; i < listed; ++i) w.WriteShort(cells[i].id);
}

// --- projection section ---------------------------------------------------------------------------------

int16_t WholeUnits(float v) {
  const float r = std::round(v);
  if (!(r >= -32768.0f)) return r > 0 ? 32767 : -32768;
  return static_cast<int16_t>(std::min(r, 32767.0f));
}

// Writes the section and fills in how entries are expressed relative to it.
void WriteProjection(PacketWriter& w, const ClientView& view, EntryEncoding& e) {
  e.sphericalK = view.sphericalK;
  e.clipDistance = view.clipDistance;
  if ((e.encodingFlags & SceneState::Projection_bitmask) == SceneState::Projection_NDC) {
    engine::Quaternion q = view.cameraRotation.normalized();
    if (q.w < 0) q = engine::Quaternion(-q.x, -q.y, -q.z, -q.w);
    w.WriteFloat(view.cameraPosition.x);
    w.WriteFloat(view.cameraPosition.y);
    w.WriteFloat(view.cameraPosition.z);
    w.WriteFloat(q.x);
    w.WriteFloat(q.y);
    w.WriteFloat(q.z);
    // The same camera the client rebuilds: w from x, y and z, its lens, near plane and clip distance.
    q.w = Mathq::GetWFromXYZ(q);
    const engine::Matrix4x4 worldToCamera =
        engine::Matrix4x4::Scale({1, 1, -1}) * engine::Matrix4x4::TRS(view.cameraPosition, q, {1, 1, 1}).inverse();
    e.viewProjection =
        engine::Matrix4x4::Perspective(view.fov, view.aspect, view.nearDistance, view.clipDistance) * worldToCamera;
    e.rangeFactor = 1;
    return;
  }
  const int16_t ox = WholeUnits(view.cameraPosition.x);
  const int16_t oy = WholeUnits(view.cameraPosition.y);
  const int16_t oz = WholeUnits(view.cameraPosition.z);
  w.WriteShort(ox);
  w.WriteShort(oy);
  w.WriteShort(oz);
  e.origin = engine::Vector3(ox, oy, oz);
  const float k = view.sphericalK;
  e.rangeFactor = k > 0 ? 1.0f - k / (k + view.clipDistance) : 1.0f;
}

}  // namespace

// --- the packet -----------------------------------------------------------------------------------------

StatePacketResult StatePacketEncoder::Encode(const StatePacketFrame& frame, const ClientView& view,
                                             std::span<const ObjectSnapshot> objects, ClientEncodingState& client,
                                             std::span<uint8_t> out) {
  StatePacketResult result;
  const std::span<uint8_t> buffer = out.first(std::min(out.size(), MaxMessageBytes));
  const size_t capacity = buffer.size();
  if (capacity < HeaderBytes + CountBytes) return result;
  PacketWriter w(buffer);
  w.WriteByte(StateStage);
  w.WriteShort(frame.ackPacketNumber);
  w.WriteInt(frame.frame);
  w.WriteUShort(frame.playerCount);

  const size_t replacedRoom = (capacity - HeaderBytes - CountBytes) / 2;
  const size_t replaced = std::min({frame.replaced.size(), size_t{255}, replacedRoom});
  const size_t reserve = CountBytes + 2 * replaced + (objects.empty() ? 0 : ObjectReserveBytes);
  for (const std::vector<uint8_t>& record : frame.events) {
    if (w.Length() + record.size() + reserve > capacity) break;
    w.WriteBytes(record);
    ++result.eventsWritten;
  }
  w.WriteByte(EndOfEvents);
  w.WriteByte(static_cast<uint8_t>(replaced));
  for (size_t i = 0; i < replaced; ++i) {
    w.WriteShort(frame.replaced[i]);
    // A new identity under an old id starts from full values.
    client.Forget(frame.replaced[i]);
  }
  result.replacedWritten = replaced;

  const uint8_t bitpack = UsedBitpackFlags(view);
  const uint8_t encoding = view.encodingFlags;
  if (view.deltaRefresh || !client.SameCodeFormat(CodeFormatBits(bitpack), CodeFormatEncodingBits(encoding))) {
    client.Reset();
    client.SetCodeFormat(CodeFormatBits(bitpack), CodeFormatEncodingBits(encoding));
  }

  const size_t countAt = w.Length();
  const std::span<const uint32_t> chosen =
      selector_.Select(objects, view.cameraPosition, view.clipDistance, view.avatarId, view.allowedVisibleObjects);
  if (chosen.empty() || capacity - countAt < 1 + ObjectSectionBytes) {
    w.WriteByte(0);
    result.bytes = w.Length();
    return result;
  }
  w.WriteByte(static_cast<uint8_t>(chosen.size()));
  w.WriteByte(bitpack);
  w.WriteByte(encoding);
  if ((bitpack & SceneState::BitPack_SendVisibilityData) != 0) {
    WriteVisibility(w, view, selector_.farthest(), objects, chosen);
  }
  EntryEncoding entryEncoding;
  entryEncoding.bitpackFlags = bitpack;
  entryEncoding.encodingFlags = encoding;
  WriteProjection(w, view, entryEncoding);

  const size_t entriesEnd = capacity - 2 - EndMarker.size();
  size_t unplaceable = 0;
  size_t length = w.Length();
  for (const uint32_t index : chosen) {
    const ObjectSnapshot& object = objects[index];
    const bool isAvatar = object.id == view.avatarId;
    const std::span<uint8_t> room = buffer.subspan(length, entriesEnd - length);
    LastReceived stored;
    const size_t written =
        ObjectEntryEncoder::Write(room, object, isAvatar, entryEncoding, client.Codes(object.id), stored);
    if (written == 0) {
      // Near the end a zero may mean "no room": then the rest of the list is left out, and the client
      // counts it as omitted.
      if (room.size() < ObjectEntryEncoder::MaxEntryBytes) {
        std::array<uint8_t, ObjectEntryEncoder::MaxEntryBytes> probe;
        if (ObjectEntryEncoder::Write(probe, object, isAvatar, entryEncoding, nullptr, stored) > 0) break;
      }
      ++unplaceable;
      continue;
    }
    length += written;
    ++result.entriesWritten;
    if (!isAvatar) client.Store(object.id, stored);
  }
  // Objects the projection cannot place are not in view for this client.
  const size_t inView = chosen.size() - unplaceable;
  if (inView == 0) {
    buffer[countAt] = 0;
    result.bytes = countAt + 1;
    return result;
  }
  buffer[countAt] = static_cast<uint8_t>(inView);
  result.objectsInView = static_cast<uint8_t>(inView);
  PacketWriter end(buffer.subspan(length));
  end.WriteUShort(EndOfEntries);
  end.WriteBytes(EndMarker);
  result.bytes = length + end.Length();
  return result;
}

}  // namespace devserver
