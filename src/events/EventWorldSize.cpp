#include "events/EventWorldSize.h"

#include "connection/ClientCore.h"
#include "platform/math/MathFormat.h"

namespace VantrelSync {

namespace {

engine::Vector3 ReadVector(PacketReader& reader) {
  engine::Vector3 v;
  v.x = reader.ReadFloat();
  v.y = reader.ReadFloat();
  v.z = reader.ReadFloat();
  return v;
}

void WriteVector(PacketWriter& writer, const engine::Vector3& v) {
  writer.WriteFloat(v.x);
  writer.WriteFloat(v.y);
  writer.WriteFloat(v.z);
}

}  // namespace

int32_t EventWorldSize::GetDataSize() const { return SceneEvent::GetDataSize() + 2 * 3 * 4; }

void EventWorldSize::Receive(PacketReader& reader) {
  const int failedBefore = reader.FailedReadCount();
  const engine::Vector3 min = ReadVector(reader);
  const engine::Vector3 max = ReadVector(reader);
  // A cut-off record would otherwise leave zeros in the bounds that every later sound and camera
  // position is quantised over, though the decoder drops the event itself.
  if (reader.FailedReadCount() != failedBefore) return;
  worldMin = min;
  worldMax = max;
}

void EventWorldSize::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  WriteVector(writer, worldMin);
  WriteVector(writer, worldMax);
}

bool EventWorldSize::Execute() {
  ClientCore::ConsoleMessage("Received WorldSize: " + engine::ToString(worldMin) + " - " + engine::ToString(worldMax));
  return true;
}

void EventWorldSize::ResetStatics() {
  worldMin = engine::Vector3::zero();
  worldMax = engine::Vector3::zero();
}

}  // namespace VantrelSync
