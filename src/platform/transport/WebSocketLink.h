#pragma once
// One connection of a WebSocketInterface (private to it): the client's TCP connect, the TLS and
// WebSocket handshakes, the read loop and a bounded write queue. Its handlers run only inside the
// interface's Poll and report through WebSocketLinkHost; every handler holds the link alive, so a link
// can be forgotten by the interface while operations are still being cancelled.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "platform/transport/NetworkInterface.h"

namespace engine::transport {

// What a link tells its interface.
class WebSocketLinkHost {
 public:
  virtual double Now() const = 0;
  virtual void Report(LinkEvent event) = 0;
  // A frame or connection was thrown away (not binary, not a WebSocket upgrade, timed out).
  virtual void CountDropped() = 0;
  // The socket is closed and no event will follow: the link may be forgotten.
  virtual void Finished(LinkId link) = 0;

 protected:
  ~WebSocketLinkHost() = default;
};

struct WebSocketLinkOptions {
  size_t maxMessageSize = 0;
  size_t writeQueueCapacity = 0;
  double handshakeTimeout = 0;               // seconds an accepted connection may take for its handshakes
  double closeTimeout = 0;                   // seconds the peer may take to answer a local close
  boost::asio::ssl::context* tls = nullptr;  // null: plain TCP
  // Client over TLS: the host name or IPv4 literal the server certificate must carry; never empty.
  std::string serverName;
};

class WebSocketLink {
 public:
  enum class State { Connecting, Handshaking, Open, Closing, Done };

  static std::shared_ptr<WebSocketLink> Create(boost::asio::io_context& io, WebSocketLinkHost& host, LinkId id,
                                               const WebSocketLinkOptions& options);
  virtual ~WebSocketLink() = default;

  // Client: TCP connect, TLS when configured, then the WebSocket handshake; Opened or Failed follows.
  virtual void Connect(const Endpoint& remote) = 0;
  // Server: the handshakes on an accepted socket; Opened follows, or the socket is dropped silently.
  virtual void Accept(boost::asio::ip::tcp::socket socket) = 0;
  virtual bool Send(std::span<const uint8_t> data) = 0;
  // Sends the queued messages and a WebSocket close, then drops the socket; no event follows.
  virtual void Close() = 0;
  // Drops the socket now; no event follows.
  virtual void Abort() = 0;
  // Enforces the time limits: an accepted connection still in its handshakes, a local close the peer
  // does not answer, or a close (the peer's or ours after a protocol violation) the peer does not finish.
  virtual void Update(double now) = 0;

  LinkId id() const { return id_; }
  State state() const { return state_; }
  bool isServerSide() const { return serverSide_; }
  const Endpoint& remote() const { return remote_; }

 protected:
  WebSocketLink(WebSocketLinkHost& host, LinkId id) : host_(host), id_(id) {}

  WebSocketLinkHost& host_;
  const LinkId id_;
  State state_ = State::Connecting;
  bool serverSide_ = false;
  double deadline_ = 0;  // clock time the current handshake or close must finish by; 0 for none
  Endpoint remote_;
};

}  // namespace engine::transport
