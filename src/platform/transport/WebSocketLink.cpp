/*
 * Carries one WebSocket connection from connect or accept to its closed socket, with the plain and
 * TLS variants built from one template. Each asynchronous step's handler starts the next: TCP, TLS
 * if used, the upgrade, then a read loop running beside a queue that writes one message at a time.
 * The shared state_ decides what a late completion may still do, and deadline_, checked by Update,
 * bounds an accepted handshake and the wait for a close. Endings run through Abort, which closes
 * the socket and then tells the host it may forget the link.
 */
#include "platform/transport/WebSocketLink.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/services/Debug.h"
#include "platform/transport/ServerNameCheck.h"

namespace engine::transport {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// Why an open stream ended. Only a stream that broke without a close (reset, end of stream, broken TLS)
// is retryable: the client may re-establish it; a peer's close or a protocol violation is final.
struct StreamEnd {
  DisconnectReason reason;
  bool retryable;
};

StreamEnd ClassifyStreamEnd(const error_code& ec) {
  if (ec == websocket::error::closed) return {DisconnectReason::ClosedByRemote, false};
  // Reading a message above read_message_max ends here with message_too_big, so an oversized
  // message is final, not a reason to reconnect.
  if (ec == websocket::error::message_too_big || ec == websocket::error::buffer_overflow ||
      ec == websocket::condition::protocol_violation) {
    return {DisconnectReason::ProtocolError, false};
  }
  return {DisconnectReason::ClosedByRemote, true};
}

Endpoint ToEndpoint(const tcp::endpoint& endpoint) {
  if (!endpoint.address().is_v4()) return {};
  return {endpoint.address().to_v4().to_uint(), endpoint.port()};
}

// Secure selects the layer under the WebSocket stream; if constexpr keeps the TLS calls out of the
// plain variant, whose next layer has no handshake.
template <bool Secure>
class BasicWebSocketLink final : public WebSocketLink, public std::enable_shared_from_this<BasicWebSocketLink<Secure>> {
  using Layer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;
  using Stream = websocket::stream<Layer>;

 public:
  BasicWebSocketLink(asio::io_context& io, WebSocketLinkHost& host, LinkId id, const WebSocketLinkOptions& options)
      : WebSocketLink(host, id), io_(io), options_(options) {}

  void Connect(const Endpoint& remote) override {
    remote_ = remote;
    state_ = State::Connecting;
    MakeStream(tcp::socket(io_));
    beast::get_lowest_layer(*ws_).async_connect(tcp::endpoint(asio::ip::address_v4(remote.address), remote.port),
                                                [self = Self()](const error_code& ec) { self->OnConnected(ec); });
  }

  void Accept(tcp::socket socket) override {
    serverSide_ = true;
    error_code ec;
    remote_ = ToEndpoint(socket.remote_endpoint(ec));
    state_ = State::Handshaking;
    // One deadline covers TLS and the upgrade together: accepted at 100 with a timeout of 10, the
    // link must be open before 110.
    deadline_ = host_.Now() + options_.handshakeTimeout;
    MakeStream(std::move(socket));
    if constexpr (Secure) {
      ws_->next_layer().async_handshake(asio::ssl::stream_base::server,
                                        [self = Self()](const error_code& e) { self->OnServerTls(e); });
    } else {
      AcceptUpgrade();
    }
  }

  bool Send(std::span<const uint8_t> data) override {
    // The message being written still counts towards the capacity, since it leaves the queue only
    // in OnWritten.
    if (state_ != State::Open || data.size() > options_.maxMessageSize ||
        queue_.size() >= options_.writeQueueCapacity) {
      return false;
    }
    // The running write points into the front message; appending to a deque leaves references to
    // its elements valid, so this is allowed mid-write.
    queue_.emplace_back(data.begin(), data.end());
    if (!writing_) StartWrite();
    return true;
  }

  void Close() override {
    if (state_ == State::Closing || state_ == State::Done) return;
    if (state_ != State::Open) {
      Abort();
      return;
    }
    state_ = State::Closing;
    // The limit starts now, so it also covers draining the queue, not just the peer's answer.
    deadline_ = host_.Now() + options_.closeTimeout;
    if (!writing_) StartClose();  // otherwise once the queue has drained
  }

  void Abort() override {
    if (state_ == State::Done) return;
    // Done is set before the socket closes, so the handlers of the cancelled operations, which run
    // later, see it and return. It also makes a second Abort do nothing, so Finished is reported
    // once.
    state_ = State::Done;
    deadline_ = 0;
    if (ws_) {
      error_code ignored;
      beast::get_lowest_layer(*ws_).socket().close(ignored);
    }
    // Queued messages stay until the aborted write returns: it may still refer to the first one.
    host_.Finished(id_);
  }

  void Update(double now) override {
    // The stream stops being open without us closing it when the peer sent a close or broke the
    // protocol; the read reports it once the peer has finished the close, or here when it never does.
    if (state_ == State::Open && deadline_ == 0 && !ws_->is_open()) deadline_ = now + options_.closeTimeout;
    // Zero means no limit. A connecting link stays at zero, and so does a client in its
    // handshakes.
    if (deadline_ == 0 || now < deadline_) return;
    switch (state_) {
      // Only accepted links set a deadline while handshaking, so this drop, counted but without an
      // event, does not hit a client.
      case State::Handshaking: Drop(); return;
      case State::Open: {
        // A recorded close code means the peer sent a close frame; without one the stream stopped
        // being open over a violation.
        const bool peerClosed = ws_->reason().code != websocket::close_code::none;
        End({peerClosed ? DisconnectReason::ClosedByRemote : DisconnectReason::ProtocolError, false});
        return;
      }
      default: Abort(); return;
    }
  }

 private:
  std::shared_ptr<BasicWebSocketLink> Self() { return this->shared_from_this(); }

  void MakeStream(tcp::socket socket) {
    if constexpr (Secure) {
      // The TLS context pointer is non-null here because Create picks this variant only when it is
      // set.
      ws_.emplace(std::move(socket), *options_.tls);
    } else {
      ws_.emplace(std::move(socket));
    }
    ws_->read_message_max(options_.maxMessageSize);
    // Streams send text by default, and OnRead at the other end discards anything that is not
    // binary.
    ws_->binary(true);
  }

  // --- client handshakes ---

  void OnConnected(const error_code& ec) {
    // The link may have been aborted after the connect succeeded but before this handler ran, so
    // success alone is not enough to go on.
    if (state_ != State::Connecting) return;
    if (ec) {
      Fail(DisconnectReason::Default, true);  // refused or unreachable: another attempt may succeed
      return;
    }
    state_ = State::Handshaking;
    if constexpr (Secure) {
      // The name requirement has to be in place before the handshake starts, because the
      // certificate is verified during it.
      if (!RequireServerName(ws_->next_layer().native_handle(), options_.serverName)) {
        Fail(DisconnectReason::AuthenticationFailure, false);
        return;
      }
      ws_->next_layer().async_handshake(asio::ssl::stream_base::client,
                                        [self = Self()](const error_code& e) { self->OnClientTls(e); });
    } else {
      Upgrade();
    }
  }

  void OnClientTls(const error_code& ec) {
    if (state_ != State::Handshaking) return;
    if (ec) {
      // An empty refusal means the certificate was not the cause, which separates a retryable
      // broken handshake from a final authentication failure.
      std::string refusal = CertificateRefusal(ws_->next_layer().native_handle());
      if (refusal.empty()) {
        Fail(DisconnectReason::ProtocolError, true);  // not TLS, or cut off mid-handshake
        return;
      }
      Debug::LogError("WebSocket TLS: handshake with " + remote_.ToString() + " failed: " + refusal);
      Fail(DisconnectReason::AuthenticationFailure, false, std::move(refusal));
      return;
    }
    Upgrade();
  }

  void Upgrade() {
    const std::string host = Secure ? options_.serverName : asio::ip::address_v4(remote_.address).to_string();
    ws_->async_handshake(host, "/", [self = Self()](const error_code& ec) { self->OnUpgraded(ec); });
  }

  void OnUpgraded(const error_code& ec) {
    if (state_ != State::Handshaking) return;
    if (ec) {
      Fail(DisconnectReason::ProtocolError, true);
      return;
    }
    BecomeOpen();
  }

  void Fail(DisconnectReason reason, bool retryable, std::string detail = {}) {
    LinkEvent event{LinkEventType::Failed, id_, remote_, {}, reason, retryable, std::move(detail)};
    // Reported before Abort, because Finished promises the host that no event follows.
    host_.Report(std::move(event));
    Abort();
  }

  // --- server handshakes ---

  void OnServerTls(const error_code& ec) {
    if (state_ != State::Handshaking) return;
    if (ec) {
      Drop();
      return;
    }
    AcceptUpgrade();
  }

  void AcceptUpgrade() {
    ws_->async_accept([self = Self()](const error_code& ec) { self->OnAccepted(ec); });
  }

  void OnAccepted(const error_code& ec) {
    if (state_ != State::Handshaking) return;
    if (ec) {
      Drop();  // not a WebSocket upgrade
      return;
    }
    BecomeOpen();
  }

  void Drop() {
    host_.CountDropped();
    Abort();
  }

  // --- open link ---

  void BecomeOpen() {
    state_ = State::Open;
    // Clears the handshake limit; Update also relies on zero here to notice once that the peer
    // ended the stream and start the close limit.
    deadline_ = 0;
    host_.Report(LinkEvent{LinkEventType::Opened, id_, remote_, {}, DisconnectReason::Default, false});
    StartRead();
  }

  void StartRead() {
    // One read is pending at a time; it also processes control frames, so pings and the peer's
    // close are handled only while this loop runs.
    ws_->async_read(buffer_, [self = Self()](const error_code& ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(const error_code& ec) {
    if (state_ == State::Done) return;
    if (ec) {
      End(ClassifyStreamEnd(ec));
      return;
    }
    // While closing, arriving messages are discarded without an event or a count.
    if (state_ == State::Open) {
      if (ws_->got_binary()) {
        const auto bytes = buffer_.cdata();
        const auto* first = static_cast<const uint8_t*>(bytes.data());
        LinkEvent event{LinkEventType::Received, id_, remote_, {}, DisconnectReason::Default, false};
        // Copied out, since the buffer is reused for the next message.
        event.data.assign(first, first + bytes.size());
        host_.Report(std::move(event));
      } else {
        host_.CountDropped();  // only binary messages carry packets
      }
    }
    // Reads append to the buffer, so without this the next packet would begin with the bytes of
    // this one.
    buffer_.clear();
    StartRead();  // also while closing: the peer's close answer arrives through a read
  }

  void StartWrite() {
    // The stream permits one write at a time; this flag makes Send queue behind the running one
    // and Close wait for it.
    writing_ = true;
    ws_->async_write(asio::buffer(queue_.front()),
                     [self = Self()](const error_code& ec, size_t) { self->OnWritten(ec); });
  }

  void OnWritten(const error_code& ec) {
    writing_ = false;
    if (state_ == State::Done) return;
    if (ec) {
      End(ClassifyStreamEnd(ec));
      return;
    }
    // Popped only now because the write was reading from this message's memory.
    queue_.pop_front();
    if (!queue_.empty()) {
      StartWrite();
    } else if (state_ == State::Closing) {
      StartClose();
    }
  }

  void StartClose() {
    // If the read sees the close finish first, it has already aborted the link and this Abort does
    // nothing.
    ws_->async_close(websocket::close_code::normal, [self = Self()](const error_code&) { self->Abort(); });
  }

  // The stream broke or the peer closed it; a link closed locally ends without an event.
  void End(StreamEnd end) {
    if (state_ == State::Open) {
      host_.Report(LinkEvent{LinkEventType::Closed, id_, remote_, {}, end.reason, end.retryable});
    }
    Abort();
  }

  asio::io_context& io_;
  const WebSocketLinkOptions options_;
  // Empty until Connect or Accept supplies a socket, which is why Abort checks it.
  std::optional<Stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::vector<uint8_t>> queue_;  // the front one is being written while writing_
  bool writing_ = false;
};

}  // namespace

std::shared_ptr<WebSocketLink> WebSocketLink::Create(asio::io_context& io, WebSocketLinkHost& host, LinkId id,
                                                     const WebSocketLinkOptions& options) {
  // Links must be owned by a shared_ptr, since their handlers keep them alive through
  // shared_from_this.
  if (options.tls != nullptr) return std::make_shared<BasicWebSocketLink<true>>(io, host, id, options);
  return std::make_shared<BasicWebSocketLink<false>>(io, host, id, options);
}

}  // namespace engine::transport
