#pragma once
// Bad-network emulation for the dev server: a fraction of outgoing packets dropped, every outgoing
// packet held back for a while. PacketShaper holds the settings and the seeded random draws (shared by
// all listeners, changed at run time from the admin console); ShapedInterface wraps a listener's
// NetworkInterface and applies them to each Send. Held packets go out from Poll: nothing sleeps.
//
// Stream links (WebSocket) are only delayed, never dropped: losing a message inside a reliable stream
// is not packet loss, it breaks the stream. Held packets leave in the order they were sent.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/transport/NetworkInterface.h"

namespace devserver {

class PacketShaper {
 public:
  // Longest accepted delay: beyond this the connection's own time-outs and the client's interruption
  // dialog take over, which is not what a delay setting is for.
  static constexpr int MaxDelayMs = 10000;

  explicit PacketShaper(uint32_t seed = 1) : random_(seed) {}

  // Clamped to [0, 100] and [0, MaxDelayMs].
  void SetLossPercent(double percent);
  void SetDelayMs(int ms);
  double lossPercent() const { return lossPercent_; }
  int delayMs() const { return delayMs_; }
  bool active() const { return lossPercent_ > 0 || delayMs_ > 0; }

  // One draw per packet.
  bool ShouldDrop();

  uint64_t dropped = 0;
  uint64_t delayed = 0;

 private:
  double lossPercent_ = 0;
  int delayMs_ = 0;
  std::mt19937 random_;
  std::uniform_real_distribution<double> unit_{0.0, 100.0};
};

class ShapedInterface final : public engine::transport::NetworkInterface {
 public:
  // Packets held at once per interface; beyond, they are dropped like an overflowing router queue.
  static constexpr size_t MaxHeldPackets = 65536;

  ShapedInterface(std::unique_ptr<engine::transport::NetworkInterface> inner, PacketShaper& shaper,
                  const engine::Clock& clock);

  bool isReliable() const override { return inner_->isReliable(); }
  size_t maxPayload() const override { return inner_->maxPayload(); }
  bool Bind(const engine::transport::Endpoint& local) override { return inner_->Bind(local); }
  bool Listen() override { return inner_->Listen(); }
  engine::transport::Endpoint localEndpoint() const override { return inner_->localEndpoint(); }
  engine::transport::LinkId Open(const engine::transport::Endpoint& remote) override { return inner_->Open(remote); }
  // Held packets of the link go out first, so a goodbye is not lost to the delay.
  void Close(engine::transport::LinkId link) override;
  bool Send(engine::transport::LinkId link, std::span<const uint8_t> data) override;
  void Poll(std::vector<engine::transport::LinkEvent>& events) override;
  engine::transport::InterfaceCounters counters() const override;

  size_t held() const { return held_.size(); }

 private:
  struct Held {
    double due;
    engine::transport::LinkId link;
    std::vector<uint8_t> data;
  };
  void ReleaseDue();
  void ReleaseLink(engine::transport::LinkId link);

  std::unique_ptr<engine::transport::NetworkInterface> inner_;
  PacketShaper& shaper_;
  const engine::Clock& clock_;
  std::deque<Held> held_;
  uint64_t lateFailures_ = 0;
};

}  // namespace devserver
