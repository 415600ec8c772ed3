#include "server/PacketShaper.h"

#include <algorithm>
#include <utility>

namespace devserver {

namespace transport = engine::transport;

void PacketShaper::SetLossPercent(double percent) {
  // NaN compares false everywhere: treat it as no loss.
  lossPercent_ = percent > 0 ? std::min(percent, 100.0) : 0.0;
}

void PacketShaper::SetDelayMs(int ms) { delayMs_ = std::clamp(ms, 0, MaxDelayMs); }

bool PacketShaper::ShouldDrop() {
  if (lossPercent_ <= 0) return false;
  return unit_(random_) < lossPercent_;
}

ShapedInterface::ShapedInterface(std::unique_ptr<transport::NetworkInterface> inner, PacketShaper& shaper,
                                 const engine::Clock& clock)
    : inner_(std::move(inner)), shaper_(shaper), clock_(clock) {}

void ShapedInterface::Close(transport::LinkId link) {
  ReleaseLink(link);
  inner_->Close(link);
}

bool ShapedInterface::Send(transport::LinkId link, std::span<const uint8_t> data) {
  if (!inner_->isReliable() && shaper_.ShouldDrop()) {
    ++shaper_.dropped;
    return true;  // lost on the way, as far as the sender can tell
  }
  const int delayMs = shaper_.delayMs();
  if (delayMs <= 0 && held_.empty()) return inner_->Send(link, data);
  if (held_.size() >= MaxHeldPackets) {
    ++shaper_.dropped;
    return true;
  }
  ++shaper_.delayed;
  held_.push_back({clock_.Now() + delayMs / 1000.0, link, std::vector<uint8_t>(data.begin(), data.end())});
  return true;
}

void ShapedInterface::Poll(std::vector<transport::LinkEvent>& events) {
  ReleaseDue();
  inner_->Poll(events);
}

void ShapedInterface::ReleaseDue() {
  // First in, first out, so a stream keeps its order even after the delay was shortened.
  const double now = clock_.Now();
  while (!held_.empty() && held_.front().due <= now) {
    if (!inner_->Send(held_.front().link, held_.front().data)) ++lateFailures_;
    held_.pop_front();
  }
}

void ShapedInterface::ReleaseLink(transport::LinkId link) {
  // Only this link's packets leave now; the others keep their place and time.
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->link != link) {
      ++it;
      continue;
    }
    if (!inner_->Send(it->link, it->data)) ++lateFailures_;
    it = held_.erase(it);
  }
}

transport::InterfaceCounters ShapedInterface::counters() const {
  auto c = inner_->counters();
  c.sendFailures += lateFailures_;
  return c;
}

}  // namespace devserver
