#pragma once
// Exactly-once, in-order delivery over a lossy, duplicating, reordering datagram path, for one pipeline
// of one connection. Pure bookkeeping: the connection puts the bodies on the wire and hands back what
// arrives. Sequences are 16-bit and wrap; the window keeps them unambiguous.
//
// Loss is repaired two ways: a message the peer's ack state skips (a later one arrived) is resent at
// once, at most once per smoothed round trip; anything else waits for the resend time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/transport/PacketFormat.h"

namespace engine::transport {

class ReliableSequencedStage {
 public:
  // The ack bits describe 32 sequences after the cumulative ack, so a larger window could not be acked.
  static constexpr int kMaxWindow = 32;
  // An ack state goes out in this many successive flushes: one lost Ack then costs nothing, where a
  // sender with a full window would otherwise wait for its resend time.
  static constexpr int kAckCopies = 2;

  // Times in seconds; the window is clamped to [1, kMaxWindow].
  ReliableSequencedStage(int windowSize, double minimumResendTime, double maximumResendTime);

  // --- sending
  // Room for `count` more unacknowledged messages.
  bool CanSend(size_t count) const;
  // Copies the body into the window and returns its sequence; CanSend(1) must hold.
  uint16_t Enqueue(std::span<const uint8_t> body);
  // The body of an unacknowledged sequence, null once acknowledged.
  const std::vector<uint8_t>* Body(uint16_t sequence) const;
  // The body went on the wire at `now`.
  void MarkSent(uint16_t sequence, double now);
  // Sequences whose resend time has passed or that the peer reported missing; each is reported once
  // per transmission.
  void CollectResends(double now, std::vector<uint16_t>& out);
  // Applies the peer's ack state; false when it acknowledges something never sent. Unacknowledged
  // sequences older than the newest one the peer holds are due for an early resend.
  bool OnAck(const AckState& state, double now);
  double resendTimeout() const;
  size_t unacknowledged() const;

  // --- receiving
  enum class Receipt { Accepted, Duplicate, OutsideWindow };
  Receipt OnReceive(uint16_t sequence, std::span<const uint8_t> body);
  // The next message in order into `body`, if it has arrived. The window keeps the buffer `body` held,
  // so a steady stream reuses the same buffers.
  bool PopInOrder(std::vector<uint8_t>& body);
  AckState ackState() const;
  // Something arrived that the peer has not been told in kAckCopies flushes yet.
  bool ackPending() const { return acksOwed_ > 0; }
  // A flush carried the ack state (once per flush, however many packets carried it).
  void AckSent() { acksOwed_ = acksOwed_ > 0 ? acksOwed_ - 1 : 0; }

 private:
  struct SendSlot {
    bool used = false;
    uint16_t sequence = 0;
    std::vector<uint8_t> body;
    double firstSent = -1;  // -1: not on the wire yet
    double lastSent = -1;
    bool resent = false;
    bool awaitingSend = false;     // queued for (re)transmission, not flushed yet
    bool reportedMissing = false;  // the peer holds a later sequence: resend without waiting
  };
  struct ReceiveSlot {
    bool used = false;
    uint16_t sequence = 0;
    std::vector<uint8_t> body;
  };

  void SampleRoundTrip(double sample);
  // Empties a slot but keeps its buffer for the next message, since the game sends every frame.
  static void Release(SendSlot& slot);

  uint16_t window_;
  double minimumResend_;
  double maximumResend_;
  double smoothedRoundTrip_ = -1;  // -1: no sample yet
  double roundTripVariance_ = 0;

  uint16_t sendBase_ = 0;  // oldest unacknowledged
  uint16_t nextSend_ = 0;
  std::array<SendSlot, kMaxWindow> sendSlots_{};

  uint16_t nextExpected_ = 0;
  std::array<ReceiveSlot, kMaxWindow> receiveSlots_{};
  int acksOwed_ = 0;
};

}  // namespace engine::transport
