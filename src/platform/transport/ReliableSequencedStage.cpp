/*
 * Keeps two 32-slot rings indexed by sequence modulo 32: bodies awaiting an ack, and bodies that
 * arrived but are not popped yet. A sender calls Enqueue, puts Body on the wire and calls
 * MarkSent; OnAck then frees what the peer holds, and CollectResends lists what must go out again.
 * A receiver passes arrivals to OnReceive, drains them with PopInOrder and reports progress
 * through ackState. Since 65536 is a multiple of 32, slots stay consecutive when sequences wrap.
 */
#include "platform/transport/ReliableSequencedStage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace engine::transport {
namespace {

// Signed distance from b to a on the 16-bit sequence circle.
int Distance(uint16_t a, uint16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

// Round-trip smoothing as TCP does it: gains 1/8 and 1/4, resend after mean + 4 deviations.
constexpr double kRoundTripGain = 0.125;
constexpr double kVarianceGain = 0.25;
constexpr double kVarianceWeight = 4.0;

}  // namespace

ReliableSequencedStage::ReliableSequencedStage(int windowSize, double minimumResendTime, double maximumResendTime)
    : window_(static_cast<uint16_t>(std::clamp(windowSize, 1, kMaxWindow))),
      minimumResend_(minimumResendTime),
      maximumResend_(std::max(minimumResendTime, maximumResendTime)) {}

bool ReliableSequencedStage::CanSend(size_t count) const { return unacknowledged() + count <= window_; }

// The cast keeps the count right across the wrap: nextSend_ 2 and sendBase_ 65534 give 4.
size_t ReliableSequencedStage::unacknowledged() const { return static_cast<uint16_t>(nextSend_ - sendBase_); }

void ReliableSequencedStage::Release(SendSlot& slot) {
  // Moving the buffer out first saves its capacity, which assigning a fresh slot would throw away.
  std::vector<uint8_t> buffer = std::move(slot.body);
  buffer.clear();
  slot = SendSlot{};
  slot.body = std::move(buffer);
}

uint16_t ReliableSequencedStage::Enqueue(std::span<const uint8_t> body) {
  const uint16_t sequence = nextSend_++;
  // With 32 messages unacknowledged this slot still holds the oldest of them, hence the CanSend
  // precondition.
  SendSlot& slot = sendSlots_[sequence % kMaxWindow];
  Release(slot);
  slot.used = true;
  slot.sequence = sequence;
  slot.body.assign(body.begin(), body.end());
  slot.awaitingSend = true;
  return sequence;
}

const std::vector<uint8_t>* ReliableSequencedStage::Body(uint16_t sequence) const {
  const SendSlot& slot = sendSlots_[sequence % kMaxWindow];
  return slot.used && slot.sequence == sequence ? &slot.body : nullptr;
}

void ReliableSequencedStage::MarkSent(uint16_t sequence, double now) {
  SendSlot& slot = sendSlots_[sequence % kMaxWindow];
  if (!slot.used || slot.sequence != sequence) return;
  if (slot.firstSent < 0) slot.firstSent = now;
  slot.lastSent = now;
  slot.awaitingSend = false;
}

double ReliableSequencedStage::resendTimeout() const {
  if (smoothedRoundTrip_ < 0) return maximumResend_;
  return std::clamp(smoothedRoundTrip_ + kVarianceWeight * roundTripVariance_, minimumResend_, maximumResend_);
}

void ReliableSequencedStage::CollectResends(double now, std::vector<uint16_t>& out) {
  const double timeout = resendTimeout();
  for (uint16_t sequence = sendBase_; sequence != nextSend_; ++sequence) {
    SendSlot& slot = sendSlots_[sequence % kMaxWindow];
    // awaitingSend stays set until MarkSent, so repeated calls do not list the same transmission
    // twice.
    if (!slot.used || slot.awaitingSend || slot.lastSent < 0) continue;
    if (!slot.reportedMissing && now - slot.lastSent < timeout) continue;
    slot.reportedMissing = false;
    slot.awaitingSend = true;
    slot.resent = true;
    out.push_back(sequence);
  }
}

void ReliableSequencedStage::SampleRoundTrip(double sample) {
  if (smoothedRoundTrip_ < 0) {
    smoothedRoundTrip_ = sample;
    roundTripVariance_ = sample / 2;
    return;
  }
  // The deviation is updated first because it needs the old mean. Mean 0.1, deviation 0.05 and
  // sample 0.2 give deviation 0.0625 and mean 0.1125, so the timeout before clamping is 0.3625.
  roundTripVariance_ += kVarianceGain * (std::abs(sample - smoothedRoundTrip_) - roundTripVariance_);
  smoothedRoundTrip_ += kRoundTripGain * (sample - smoothedRoundTrip_);
}

bool ReliableSequencedStage::OnAck(const AckState& state, double now) {
  // With nothing sent this is 65535, which is also the ack of a peer that has received nothing, so
  // that ack passes. The whole state is checked before a slot changes.
  const auto newestSent = static_cast<uint16_t>(nextSend_ - 1);
  if (Distance(state.ack, newestSent) > 0) return false;
  for (int bit = 0; bit < 32; ++bit) {
    if ((state.bits >> bit & 1u) == 0) continue;
    if (Distance(static_cast<uint16_t>(state.ack + 1 + bit), newestSent) > 0) return false;
  }
  // The newest sequence the peer holds; anything older that it lacks was lost (or is overtaken).
  const auto newestHeld =
      static_cast<uint16_t>(state.bits == 0 ? state.ack : state.ack + 32 - std::countl_zero(state.bits));
  for (uint16_t sequence = sendBase_; sequence != nextSend_; ++sequence) {
    SendSlot& slot = sendSlots_[sequence % kMaxWindow];
    if (!slot.used) continue;
    const int ahead = Distance(sequence, state.ack);
    // Bit n stands for ack + 1 + n. With ack 10 and bits 4, newestHeld is 13: sequence 13 is
    // acknowledged, while 11 and 12 count as missing.
    const bool acked = ahead <= 0 || (ahead <= 32 && (state.bits >> (ahead - 1) & 1u) != 0);
    if (!acked) {
      // Once per round trip: acks that left the peer before our last copy could arrive say nothing new.
      if (Distance(sequence, newestHeld) < 0 && smoothedRoundTrip_ >= 0 && slot.lastSent >= 0 &&
          now - slot.lastSent >= smoothedRoundTrip_) {
        slot.reportedMissing = true;
      }
      continue;
    }
    // Karn: a resent message's ack could belong to either transmission, so it says nothing about the path.
    if (!slot.resent && slot.firstSent >= 0) SampleRoundTrip(now - slot.firstSent);
    // This clears `used`, which lets the loop below move sendBase_ over the slot; a gap left
    // unacknowledged stops it there.
    Release(slot);
  }
  while (sendBase_ != nextSend_ && !sendSlots_[sendBase_ % kMaxWindow].used) ++sendBase_;
  return true;
}

ReliableSequencedStage::Receipt ReliableSequencedStage::OnReceive(uint16_t sequence, std::span<const uint8_t> body) {
  const int ahead = Distance(sequence, nextExpected_);
  if (ahead >= window_) return Receipt::OutsideWindow;
  // Whatever the outcome the peer should hear about it: a duplicate means our ack was lost.
  acksOwed_ = kAckCopies;
  if (ahead < 0) return Receipt::Duplicate;
  ReceiveSlot& slot = receiveSlots_[sequence % kMaxWindow];
  // Stored sequences lie within one window of at most 32, so a used slot can only hold this very
  // sequence.
  if (slot.used) return Receipt::Duplicate;
  slot.used = true;
  slot.sequence = sequence;
  slot.body.assign(body.begin(), body.end());
  return Receipt::Accepted;
}

bool ReliableSequencedStage::PopInOrder(std::vector<uint8_t>& body) {
  ReceiveSlot& slot = receiveSlots_[nextExpected_ % kMaxWindow];
  if (!slot.used || slot.sequence != nextExpected_) return false;
  std::swap(body, slot.body);
  slot.used = false;
  slot.body.clear();
  ++nextExpected_;
  return true;
}

AckState ReliableSequencedStage::ackState() const {
  AckState state;
  state.ack = static_cast<uint16_t>(nextExpected_ - 1);
  // Starts at 1 because bit 0 stands for nextExpected_, which is absent once PopInOrder has
  // returned false.
  for (int bit = 1; bit < kMaxWindow; ++bit) {
    const auto sequence = static_cast<uint16_t>(nextExpected_ + bit);
    const ReceiveSlot& slot = receiveSlots_[sequence % kMaxWindow];
    if (slot.used && slot.sequence == sequence) state.bits |= uint32_t{1} << bit;
  }
  return state;
}

}  // namespace engine::transport
