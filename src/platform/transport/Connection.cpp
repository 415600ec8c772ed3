/*
 * Outgoing messages pass through a pipeline's fragmentation and reliable stages into outgoing_,
 * and Flush packs them into datagrams. Incoming packets go from OnPacket through the same stages
 * in reverse to Deliver, which appends an event. For a reliable packet the queue holds only the
 * sequence number, so its body has to be looked up again in the stage when it is sent. A returned
 * SessionEnd asks the caller to end the session; nothing here changes the connection's state
 * itself.
 */
#include "platform/transport/Connection.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/services/Debug.h"

namespace engine::transport {

// The context is copied but its pointers are shared: later changes to the settings are seen here,
// later changes to the caller's time-outs are not.
Connection::Connection(const ConnectionContext& context, Role connectionRole, Endpoint peer, uint32_t sessionToken)
    : role(connectionRole), remote(peer), token(sessionToken), context_(context) {}

bool Connection::IsRetired(uint32_t candidate) const {
  // Unused slots of retiredTokens hold 0, so without the first test a token of 0 would count as
  // retired.
  return candidate != 0 && std::find(retiredTokens.begin(), retiredTokens.end(), candidate) != retiredTokens.end();
}

const PipelineLayout* Connection::Layout(uint8_t pipeline) const {
  return pipeline < context_.pipelines->size() ? &(*context_.pipelines)[pipeline] : nullptr;
}

// Creates a pipeline's stages on first use. The id must already have passed Layout, since it
// indexes the layouts unchecked. The resize can move all entries, so a reference from an earlier
// call may not outlive a call with a higher id.
Connection::PipelineState& Connection::State(uint8_t pipeline) {
  if (pipelines_.size() <= pipeline) pipelines_.resize(size_t{pipeline} + 1);
  PipelineState& stages = pipelines_[pipeline];
  const PipelineLayout& layout = (*context_.pipelines)[pipeline];
  const NetworkSettings& settings = *context_.settings;
  if (layout.reliableHeader && !stages.reliable) {
    // The stage works in seconds: a setting of 200 ms becomes 0.2.
    stages.reliable.emplace(settings.reliableWindowSize, settings.minimumResendTimeMS / 1000.0,
                            settings.maximumResendTimeMS / 1000.0);
  }
  if (layout.stages.fragmentation && !stages.fragmentation) {
    // A negative setting is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    stages.fragmentation.emplace(static_cast<size_t>(std::max(0, settings.fragmentationPayloadCapacity)),
                                 layout.ordered);
  }
  return stages;
}

// Control packets do not go through CheckSend, so they are queued in any connection state and even
// when the send queue is full.
void Connection::QueueControl(PacketKind kind, uint8_t reason) {
  Outgoing packet;
  packet.kind = kind;
  packet.reason = reason;
  outgoing_.push_back(std::move(packet));
}

int Connection::CheckSend(uint8_t pipeline, size_t required) {
  const PipelineLayout* layout = Layout(pipeline);
  if (state != ConnectionState::Connected) return static_cast<int>(StatusCode::NetworkStateMismatch);
  if (layout == nullptr) return static_cast<int>(StatusCode::NetworkArgumentMismatch);
  if (required > layout->capacity) return static_cast<int>(StatusCode::NetworkPacketOverflow);
  // A fragmented message takes one queue entry per fragment. Room for all of them is checked up
  // front, here and in the reliable window, so Send never queues only part of a message.
  const size_t packets =
      layout->stages.fragmentation ? FragmentationStage::FragmentCount(required, layout->packetRoom) : 1;
  if (outgoing_.size() + packets > static_cast<size_t>(std::max(0, context_.settings->sendQueueCapacity))) {
    return static_cast<int>(StatusCode::NetworkSendQueueFull);
  }
  if (layout->reliableHeader && !State(pipeline).reliable->CanSend(packets)) {
    return static_cast<int>(StatusCode::NetworkSendQueueFull);
  }
  return static_cast<int>(StatusCode::Success);
}

size_t Connection::Capacity(uint8_t pipeline) const {
  const PipelineLayout* layout = Layout(pipeline);
  return layout == nullptr ? 0 : layout->capacity;
}

int Connection::Send(uint8_t pipeline, std::span<const uint8_t> message) {
  if (const int status = CheckSend(pipeline, message.size()); status != 0) return status;
  const PipelineLayout& layout = *Layout(pipeline);
  PipelineState& stages = State(pipeline);
  // Runs once per fragment, or once for an unfragmented message. It uses the stages reference,
  // which stays valid because nothing in the loop calls State.
  auto queue = [&](std::span<const uint8_t> body) {
    Outgoing packet;
    packet.pipeline = pipeline;
    if (layout.reliableHeader) {
      packet.reliable = true;
      packet.sequence = stages.reliable->Enqueue(body);
    } else {
      packet.body = context_.buffers->Take();
      packet.body.assign(body.begin(), body.end());
    }
    outgoing_.push_back(std::move(packet));
  };
  if (layout.stages.fragmentation) {
    for (const auto& fragment : stages.fragmentation->Split(message, layout.packetRoom)) queue(fragment);
  } else {
    queue(message);
  }
  return static_cast<int>(message.size());
}

// Only logs and builds the result; the caller has to pass it up for the session to end.
std::optional<SessionEnd> Connection::Broken(const char* what) const {
  Debug::LogWarning(std::string("Transport: ") + what + " from " + remote.ToString() + "; closing the connection");
  return SessionEnd{DisconnectReason::ProtocolError, true};
}

bool Connection::Accepts(const Packet& packet) const {
  const PipelineLayout* layout = Layout(packet.pipeline);
  if (layout == nullptr) return false;
  // An ack makes sense only where there is a reliable stage, which OnEntry dereferences without a
  // further check.
  if (packet.kind == PacketKind::Ack) return layout->reliableHeader;
  if (layout->reliableHeader) return packet.body.size() >= kReliableHeaderSize;
  // Over an ordered path a short fragment header is the peer breaking the protocol, found on delivery.
  return !layout->stages.fragmentation || layout->ordered || packet.body.size() >= kFragmentHeaderSize;
}

std::optional<SessionEnd> Connection::OnPacket(const Packet& packet, double now) {
  if (packet.kind != PacketKind::Batch) {
    if (Accepts(packet)) return OnEntry(packet, now);
    ++context_.counters->packetsDropped;
    return std::nullopt;
  }
  // All or nothing: a batch with one entry that would be dropped is dropped whole, before any takes effect.
  if (!DecodeBatch(packet, entries_) ||
      !std::all_of(entries_.begin(), entries_.end(), [&](const Packet& entry) { return Accepts(entry); })) {
    ++context_.counters->packetsDropped;
    return std::nullopt;
  }
  for (const Packet& entry : entries_) {
    // The first entry that ends the session stops the batch; the entries before it have already
    // taken effect.
    if (auto end = OnEntry(entry, now)) return end;
  }
  return std::nullopt;
}

std::optional<SessionEnd> Connection::OnEntry(const Packet& packet, double now) {
  if (packet.kind != PacketKind::Ack) return OnData(packet.pipeline, packet.body, now);
  if (!State(packet.pipeline).reliable->OnAck(*GetAckState(packet.body), now)) {
    return Broken("an ack for messages never sent");
  }
  return std::nullopt;
}

// Expects a packet that passed Accepts, so the layout exists and a reliable body is long enough
// for its header.
std::optional<SessionEnd> Connection::OnData(uint8_t pipeline, std::span<const uint8_t> body, double now) {
  if (!Layout(pipeline)->reliableHeader) return Deliver(pipeline, body);
  const auto header = GetReliableHeader(body);  // present: Accepts checked the size
  ReliableSequencedStage& stage = *State(pipeline).reliable;
  // The ack carried by the packet is applied before its payload, so it counts even if the payload
  // adds nothing new.
  if (!stage.OnAck(header->ack, now)) return Broken("an ack for messages never sent");
  if (stage.OnReceive(header->sequence, body.subspan(kReliableHeaderSize)) ==
      ReliableSequencedStage::Receipt::OutsideWindow) {
    return Broken("a reliable message beyond the window");
  }
  // Reached for every receipt inside the window. If 6 and 7 were waiting for 5, the arrival of 5
  // lets all three be delivered here.
  return DrainReliable(pipeline);
}

std::optional<SessionEnd> Connection::DrainReliable(uint8_t pipeline) {
  ReliableSequencedStage& stage = *State(pipeline).reliable;
  // Room is tested before the pop: a popped message has left the stage, and Deliver does not hold
  // it back for a full queue.
  while (QueueHasRoom() && stage.PopInOrder(received_)) {
    if (auto end = Deliver(pipeline, received_)) return end;
  }
  return std::nullopt;
}

// Lower pipeline ids are drained first, so they get the room when there is not enough for all.
std::optional<SessionEnd> Connection::DeliverWaiting() {
  for (size_t pipeline = 0; pipeline < pipelines_.size(); ++pipeline) {
    if (!pipelines_[pipeline].reliable) continue;
    if (auto end = DrainReliable(static_cast<uint8_t>(pipeline))) return end;
  }
  return std::nullopt;
}

bool Connection::QueueHasRoom() const {
  // A negative capacity counts as 0, which leaves no room at all.
  return events.size() < static_cast<size_t>(std::max(0, context_.settings->receiveQueueCapacity));
}

std::optional<SessionEnd> Connection::Deliver(uint8_t pipeline, std::span<const uint8_t> stageBody) {
  const PipelineLayout& layout = *Layout(pipeline);
  // Every path below either gives this buffer back to the pool or moves it into the event.
  std::vector<uint8_t> message = context_.buffers->Take();
  if (layout.stages.fragmentation) {
    switch (State(pipeline).fragmentation->OnFragment(stageBody, message)) {
      case FragmentationStage::Result::Incomplete: context_.buffers->Give(std::move(message)); return std::nullopt;
      case FragmentationStage::Result::Malformed:
        context_.buffers->Give(std::move(message));
        // An ordered path neither loses nor reorders data, so a bad fragment there ends the
        // session; elsewhere it costs one packet.
        if (layout.ordered) return Broken("a truncated fragment");
        ++context_.counters->packetsDropped;
        return std::nullopt;
      case FragmentationStage::Result::Broken:
        context_.buffers->Give(std::move(message));
        return Broken("inconsistent fragments");
      case FragmentationStage::Result::Complete: break;
    }
  } else {
    message.assign(stageBody.begin(), stageBody.end());
  }
  // Reliable messages are held back by the reliable stage instead; only unreliable ones may be lost here.
  if (!layout.stages.reliableSequenced && !QueueHasRoom()) {
    ++context_.counters->messagesDroppedQueueFull;
    context_.buffers->Give(std::move(message));
    return std::nullopt;
  }
  PushEvent(NetworkEvent::Data, pipeline, std::move(message));
  return std::nullopt;
}

std::optional<SessionEnd> Connection::Tick(double now) {
  const bool confirmedPeer = role == Role::Client || confirmed;
  const double timeout = confirmedPeer ? context_.disconnectTimeout : context_.unconfirmedTimeout;
  // With a time-out of 30 s and a last packet at 10 s, the session ends at 40 s. An unconfirmed
  // peer is not told, as its address is still unproven.
  if (now - lastReceive >= timeout) return SessionEnd{DisconnectReason::Timeout, confirmedPeer};
  if (!confirmedPeer) return std::nullopt;  // nothing unasked-for to an endpoint that may be spoofed
  // The heartbeat serves as the repeated confirmation. Once queued, it also keeps the idle check
  // at the end from adding a second one.
  if (awaitingConfirmation && now - confirmationSent >= context_.connectTimeout) {
    QueueControl(PacketKind::Heartbeat);
    confirmationSent = now;
  }
  for (size_t pipeline = 0; pipeline < pipelines_.size(); ++pipeline) {
    if (!pipelines_[pipeline].reliable) continue;
    resends_.clear();
    pipelines_[pipeline].reliable->CollectResends(now, resends_);
    // Resends are queued by sequence number and are not held to sendQueueCapacity, as their
    // messages were admitted when first sent.
    for (const uint16_t sequence : resends_) {
      Outgoing packet;
      packet.pipeline = static_cast<uint8_t>(pipeline);
      packet.reliable = true;
      packet.sequence = sequence;
      outgoing_.push_back(std::move(packet));
      ++context_.counters->resends;
    }
  }
  // Any queued packet will do as a sign of life, so a heartbeat is added only when nothing else
  // waits.
  if (outgoing_.empty() && now - lastSend >= context_.heartbeatInterval) QueueControl(PacketKind::Heartbeat);
  return std::nullopt;
}

// Must give exactly the number of bytes EncodeFields appends, because AddToBatch writes this
// length ahead of them. A reliable packet must still have its body in the stage; Flush skips those
// that do not.
size_t Connection::FieldsSize(const Outgoing& packet) const {
  if (packet.kind == PacketKind::Ack) return kAckSize - kCommonHeaderSize;
  const size_t body = packet.reliable
                          ? kReliableHeaderSize + pipelines_[packet.pipeline].reliable->Body(packet.sequence)->size()
                          : packet.body.size();
  return kDataHeaderSize - kCommonHeaderSize + body;
}

void Connection::EncodeFields(const Outgoing& packet, std::vector<uint8_t>& out, double now) {
  out.push_back(packet.pipeline);
  if (packet.kind == PacketKind::Ack) {
    ReliableSequencedStage& stage = *pipelines_[packet.pipeline].reliable;
    PutAckState(out, stage.ackState());
    // Only noted here. Flush tells the stage after the last packet, so several packets of one
    // flush can carry the ack state.
    pipelines_[packet.pipeline].ackInFlush = true;
    return;
  }
  if (!packet.reliable) {
    out.insert(out.end(), packet.body.begin(), packet.body.end());
    return;
  }
  ReliableSequencedStage& stage = *pipelines_[packet.pipeline].reliable;
  PutReliableHeader(out, {packet.sequence, stage.ackState()});
  pipelines_[packet.pipeline].ackInFlush = true;
  const std::vector<uint8_t>& body = *stage.Body(packet.sequence);
  out.insert(out.end(), body.begin(), body.end());
  // Marked when encoded, with the time of the flush, whether or not the link then takes the
  // datagram.
  stage.MarkSent(packet.sequence, now);
}

// Each datagram uses up one number. A batch takes its number when it is begun and is sent before
// the next number is drawn, so datagrams leave in number order.
void Connection::EncodeControl(const Outgoing& packet, std::vector<uint8_t>& out) {
  out.clear();
  PutHeader(out, packet.kind, token, nextNumber_++);
  switch (packet.kind) {
    case PacketKind::ConnectRequest:
      PutU32(out, kProtocolId);
      // Brings the request to its fixed length, filling with zeros.
      out.resize(kConnectRequestSize, 0);
      break;
    case PacketKind::ConnectAccept: PutU32(out, kProtocolId); break;
    case PacketKind::Disconnect: out.push_back(packet.reason); break;
    // A heartbeat is the header alone. Data and Ack packets are not encoded here, as Flush sends
    // them through AddToBatch.
    case PacketKind::Heartbeat:
    case PacketKind::Data:
    case PacketKind::Ack:
    case PacketKind::Batch: break;
  }
}

void Connection::AddToBatch(const Outgoing& packet, double now) {
  const size_t fields = FieldsSize(packet);
  const size_t entry = kBatchEntryHeaderSize + fields;
  // The entry length is a 16-bit field, and an entry that overflows even an empty batch can never
  // be packed.
  if (fields > UINT16_MAX || kCommonHeaderSize + entry > context_.packetSize) {
    // Too large to share a datagram: it goes alone, after what was batched before it.
    SendBatch(now);
    scratch_.clear();
    PutHeader(scratch_, packet.kind, token, nextNumber_++);
    EncodeFields(packet, scratch_, now);
    Transmit(scratch_, now);
    return;
  }
  // With a packet size of 1400, a batch of 1390 bytes cannot take an entry of 20, so it is sent
  // and a new one begun. The entry count tells whether a batch is open, since batch_ keeps its old
  // bytes after sending.
  if (batchEntries_ > 0 && batch_.size() + entry > context_.packetSize) SendBatch(now);
  if (batchEntries_ == 0) {
    batch_.clear();
    PutHeader(batch_, PacketKind::Batch, token, nextNumber_++);
  }
  // The cast loses nothing, because larger entries took the path above.
  PutU16(batch_, static_cast<uint16_t>(fields));
  batch_.push_back(static_cast<uint8_t>(packet.kind));
  EncodeFields(packet, batch_, now);
  ++batchEntries_;
}

void Connection::SendBatch(double now) {
  if (batchEntries_ == 0) return;
  if (batchEntries_ == 1) {
    // A lone packet goes as itself, so batching never costs a single message a byte.
    batch_[0] = batch_[kCommonHeaderSize + 2];
    // The entry header is a two-byte length and then the kind. The kind had to be copied to the
    // front before this erase removes it; what remains is the common header followed by the
    // fields.
    const auto entryHeader = batch_.begin() + static_cast<std::ptrdiff_t>(kCommonHeaderSize);
    batch_.erase(entryHeader, entryHeader + static_cast<std::ptrdiff_t>(kBatchEntryHeaderSize));
  }
  batchEntries_ = 0;
  Transmit(batch_, now);
}

void Connection::Transmit(const std::vector<uint8_t>& bytes, double now) {
  // Only datagrams the link accepted are counted, but lastSend moves either way, so heartbeats
  // keep their pace.
  if (context_.networkInterface->Send(link, bytes)) {
    ++context_.counters->packetsSent;
    context_.counters->bytesSent += bytes.size();
  }
  lastSend = now;
}

void Connection::Flush(double now) {
  // Adds a separate Ack only where no queued reliable packet of the same pipeline will carry the
  // ack state. A packet already acknowledged does not count, as it is skipped below. This has to
  // come before the empty check, since an owed ack may be all there is to send.
  for (size_t pipeline = 0; pipeline < pipelines_.size(); ++pipeline) {
    const auto& stage = pipelines_[pipeline].reliable;
    if (!stage || !stage->ackPending()) continue;
    const bool carried = std::any_of(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& packet) {
      return packet.reliable && packet.pipeline == pipeline && stage->Body(packet.sequence) != nullptr;
    });
    if (carried) continue;
    Outgoing ack;
    ack.kind = PacketKind::Ack;
    ack.pipeline = static_cast<uint8_t>(pipeline);
    outgoing_.push_back(std::move(ack));
  }
  if (outgoing_.empty()) return;
  // With the link closed the queue is discarded, but AckSent is not reached, so owed acks stay
  // pending for a later flush.
  if (!linkOpen) {
    DropQueued();
    return;
  }
  for (const Outgoing& packet : outgoing_) {
    // Acknowledged between its resend being queued and now: nothing left to send.
    if (packet.reliable && pipelines_[packet.pipeline].reliable->Body(packet.sequence) == nullptr) continue;
    if (packet.kind == PacketKind::Data || packet.kind == PacketKind::Ack) {
      AddToBatch(packet, now);
      continue;
    }
    // Set-up and control packets travel alone, in their place among the others.
    SendBatch(now);
    // The open batch was sent first because control packets must keep their place, and scratch_ is
    // free to reuse.
    EncodeControl(packet, scratch_);
    Transmit(scratch_, now);
  }
  SendBatch(now);
  DropQueued();
  // The acks count as sent only now that every datagram has been handed over.
  for (PipelineState& stages : pipelines_) {
    if (!stages.ackInFlush) continue;
    stages.reliable->AckSent();
    stages.ackInFlush = false;
  }
}

void Connection::DropQueued() {
  // Returns the bodies of unreliable packets to the pool; reliable and control packets carry none
  // in the queue.
  for (Outgoing& packet : outgoing_) context_.buffers->Give(std::move(packet.body));
  outgoing_.clear();
}

// Clearing the pipelines discards sequence numbers, unacknowledged messages and partial fragments;
// State builds new stages when needed. Events already queued stay for the application, and
// nextNumber_ runs on.
void Connection::ResetSession(uint32_t newToken) {
  token = newToken;
  replay = ReplayWindow{};
  pipelines_.clear();
  DropQueued();
}

void Connection::PushEvent(NetworkEvent type, uint8_t pipeline, std::vector<uint8_t> data) {
  // The counter is shared by all connections of the driver, so each event gets a unique, rising
  // number.
  events.push_back(ConnectionEvent{type, pipeline, std::move(data), (*context_.eventOrder)++});
}

}  // namespace engine::transport
