/*
 * Carries messages over WebSocket connections, plain or TLS, with Boost.Asio handlers that Poll
 * runs. Impl owns the io_context, the acceptor and the links, and the links report back to it
 * through WebSocketLinkHost. A server calls Bind and then Listen, after which each accept starts
 * the next; a client calls Open. Events gather in `pending` while handlers run and links update,
 * and Poll hands them out at its end. TLS setup that fails clears `usable`, and Bind and Open
 * refuse from then on.
 */
#include "platform/transport/WebSocketInterface.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/services/Debug.h"
#include "platform/transport/WaitingBounds.h"
#include "platform/transport/WebSocketLink.h"

namespace engine::transport {
namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// Handlers run per Poll at most: a peer flooding the socket cannot keep the main thread inside one
// Poll; what is left waits for the next frame. Far above what a frame's traffic needs.
constexpr int kMaxHandlersPerPoll = 20000;

std::string Describe(const Endpoint& endpoint) {
  return asio::ip::address_v4(endpoint.address).to_string() + ":" + std::to_string(endpoint.port);
}

// The context is built inside `slot`, and options.tls keeps a pointer to it, so the optional must
// not be moved or filled again while links use it. Handshakes below TLS 1.2 are refused.
ssl::context& MakeTlsContext(std::optional<ssl::context>& slot, ssl::context::method method) {
  slot.emplace(method);
  SSL_CTX_set_min_proto_version(slot->native_handle(), TLS1_2_VERSION);
  return *slot;
}

}  // namespace

struct WebSocketInterface::Impl final : WebSocketLinkHost {
  enum class Role { Either, ClientOnly, ServerOnly };

  // Negative settings are raised before the casts, since a negative int would become a huge
  // size_t; the write queue keeps a capacity of at least 1.
  Impl(const NetworkSettings& settings, const Clock* clockIn, Role roleIn) : clock(clockIn), role(roleIn) {
    options.maxMessageSize = static_cast<size_t>(std::max(settings.maxMessageSize, 0));
    options.writeQueueCapacity = static_cast<size_t>(std::max(settings.sendQueueCapacity, 1));
    options.handshakeTimeout = kHandshakeTimeoutSeconds;
    options.closeTimeout = kCloseTimeoutSeconds;
  }

  ~Impl() {
    // Set first because Abort can lead to Finished, which would otherwise erase from `links`
    // during this loop.
    shuttingDown = true;
    for (auto& entry : links) entry.second->Abort();
    error_code ignored;
    acceptor.close(ignored);
  }

  void SetUpClientTls(const SecureClientSettings& secure) {
    options.tls = &MakeTlsContext(tls, ssl::context::tls_client);
    options.serverName = secure.serverName;
    // An unusable name is caught once here: each Open then yields a non-retryable Failed event
    // instead of a handshake that cannot verify its peer.
    if (secure.serverName.empty() || secure.serverName.find('\0') != std::string::npos) {
      Debug::LogError("WebSocket TLS client has no usable server name to verify; connections are refused");
      usable = false;
      return;
    }
    tls->set_verify_mode(ssl::verify_peer);  // the only trusted authority is the one given: no system roots
    error_code ec;
    tls->add_certificate_authority(asio::buffer(secure.caPem), ec);
    X509_STORE* trusted = SSL_CTX_get_cert_store(tls->native_handle());
    // The object count catches input that yields no certificate without setting an error; peers
    // would otherwise have nothing to be verified against.
    if (ec || sk_X509_OBJECT_num(X509_STORE_get0_objects(trusted)) == 0) {
      Debug::LogError("WebSocket TLS client could not read its CA certificate; connections are refused");
      usable = false;
    }
  }

  void SetUpServerTls(const SecureServerSettings& secure) {
    options.tls = &MakeTlsContext(tls, ssl::context::tls_server);
    error_code ec;
    tls->use_certificate_chain(asio::buffer(secure.certificateChainPem), ec);
    if (!ec) tls->use_private_key(asio::buffer(secure.privateKeyPem), ssl::context::pem, ec);
    // By now a failure of either load sits in ec. The extra check rejects a key that does not
    // belong to the certificate, so the mismatch shows at setup rather than in handshakes.
    if (ec || SSL_CTX_check_private_key(tls->native_handle()) != 1) {
      Debug::LogError("WebSocket TLS server could not load its certificate chain and key");
      usable = false;
    }
  }

  // --- WebSocketLinkHost ---

  double Now() const override {
    // An explicit clock wins, then the running engine's, and the real clock serves when neither
    // exists.
    if (clock != nullptr) return clock->Now();
    if (Engine::exists()) return Engine::current().clock().Now();
    return fallbackClock.Now();
  }
  void Report(LinkEvent event) override { pending.push_back(std::move(event)); }
  void CountDropped() override { ++counters.datagramsDropped; }
  // Drops the map's reference only; a caller still using the link has to hold its own shared_ptr,
  // as Close, UpdateLinks and MakeRoomForHandshake do.
  void Finished(LinkId link) override {
    if (!shuttingDown) links.erase(link);
  }

  // --- server side ---

  // Drops the oldest handshake under way when `newcomer` would exceed a bound (WaitingBounds).
  void MakeRoomForHandshake(const std::shared_ptr<WebSocketLink>& newcomer) {
    std::vector<std::shared_ptr<WebSocketLink>> waiting;  // oldest first: ids count up in accept order
    for (const auto& [id, link] : links) {
      // The newcomer is already in `links` and must not be counted against itself. Were the
      // per-address bound 2, a third handshake from one address would push out that address's
      // first.
      if (link != newcomer && link->isServerSide() && link->state() == WebSocketLink::State::Handshaking) {
        waiting.push_back(link);
      }
    }
    const WaitingBounds bounds{kMaxPendingHandshakesPerAddress, kMaxPendingHandshakes};
    const auto* oldest = MakeWayFor(newcomer->remote().address, waiting, bounds,
                                    [](const auto& link) { return link->remote().address; });
    if (oldest == nullptr) return;
    ++counters.datagramsDropped;
    const std::shared_ptr<WebSocketLink> keep = *oldest;  // Abort makes the host forget it
    keep->Abort();
  }

  void StartAccept() {
    acceptor.async_accept([this](const error_code& ec, tcp::socket socket) { OnAccepted(ec, std::move(socket)); });
  }

  void OnAccepted(const error_code& ec, tcp::socket socket) {
    // The acceptor was closed, so the accept chain ends here.
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors and the like: retried next Poll instead of spinning inside this one.
      if (!acceptFailureLogged) Debug::LogWarning("WebSocket accept failed: " + ec.message());
      acceptFailureLogged = true;
      // Poll clears this and starts the next accept, so a lasting failure costs one try per Poll
      // and, through acceptFailureLogged, one log line until an accept succeeds.
      acceptPaused = true;
      return;
    }
    acceptFailureLogged = false;
    const LinkId id = nextId++;
    auto link = WebSocketLink::Create(io, *this, id, options);
    // Registered before Accept so that a link which finishes at once is found and erased by
    // Finished.
    links.emplace(id, link);
    link->Accept(std::move(socket));
    MakeRoomForHandshake(link);
    StartAccept();
  }

  void UpdateLinks() {
    const double now = Now();
    std::vector<std::shared_ptr<WebSocketLink>> snapshot;  // Update may make a link forget itself
    snapshot.reserve(links.size());
    for (const auto& entry : links) snapshot.push_back(entry.second);
    for (const auto& link : snapshot) link->Update(now);
  }

  // TLS contexts come first so they outlive the io_context and the links its handlers keep alive.
  std::optional<ssl::context> tls;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  WebSocketLinkOptions options;
  const Clock* clock;
  RealClock fallbackClock;
  Role role;
  bool usable = true;
  bool listening = false;
  bool acceptPaused = false;
  bool acceptFailureLogged = false;
  bool shuttingDown = false;
  LinkId nextId = 1;
  std::map<LinkId, std::shared_ptr<WebSocketLink>> links;  // by id, so in accept order
  std::vector<LinkEvent> pending;                          // filled by handlers during Poll, handed out at its end
  InterfaceCounters counters;
};

WebSocketInterface::WebSocketInterface(const NetworkSettings& settings, const Clock* clock)
    : impl_(std::make_unique<Impl>(settings, clock, Impl::Role::Either)) {}

WebSocketInterface::WebSocketInterface(const NetworkSettings& settings, const SecureClientSettings& secure,
                                       const Clock* clock)
    : impl_(std::make_unique<Impl>(settings, clock, Impl::Role::ClientOnly)) {
  impl_->SetUpClientTls(secure);
}

WebSocketInterface::WebSocketInterface(const NetworkSettings& settings, const SecureServerSettings& secure,
                                       const Clock* clock)
    : impl_(std::make_unique<Impl>(settings, clock, Impl::Role::ServerOnly)) {
  impl_->SetUpServerTls(secure);
}

WebSocketInterface::~WebSocketInterface() = default;

size_t WebSocketInterface::maxPayload() const { return impl_->options.maxMessageSize; }

bool WebSocketInterface::Bind(const Endpoint& local) {
  Impl& impl = *impl_;
  if (impl.role == Impl::Role::ClientOnly || !impl.usable || impl.acceptor.is_open()) return false;
  error_code ec;
  impl.acceptor.open(tcp::v4(), ec);
  // Lets a restarted server bind while connections of its predecessor linger in TIME_WAIT. Each
  // step runs only if the one before succeeded, so ec keeps the first error.
  if (!ec) impl.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) impl.acceptor.bind(tcp::endpoint(asio::ip::address_v4(local.address), local.port), ec);
  if (ec) {
    Debug::LogError("WebSocket bind to " + Describe(local) + " failed: " + ec.message());
    error_code ignored;
    // Closing makes is_open() false again, so Bind can be retried and Listen refuses until it
    // succeeds.
    impl.acceptor.close(ignored);
    return false;
  }
  return true;
}

bool WebSocketInterface::Listen() {
  Impl& impl = *impl_;
  if (!impl.acceptor.is_open() || impl.listening) return false;
  error_code ec;
  impl.acceptor.listen(tcp::acceptor::max_listen_connections, ec);
  if (ec) {
    Debug::LogError("WebSocket listen failed: " + ec.message());
    return false;
  }
  impl.listening = true;
  impl.StartAccept();
  return true;
}

Endpoint WebSocketInterface::localEndpoint() const {
  error_code ec;
  const auto local = impl_->acceptor.local_endpoint(ec);
  if (ec) return {};
  return {local.address().to_v4().to_uint(), local.port()};
}

LinkId WebSocketInterface::Open(const Endpoint& remote) {
  Impl& impl = *impl_;
  // Taken before the role check because a refusal is also reported by event and needs an id.
  const LinkId id = impl.nextId++;
  if (impl.role == Impl::Role::ServerOnly || !impl.usable) {
    // No trustworthy check is possible: never worth another attempt.
    impl.pending.push_back(
        LinkEvent{LinkEventType::Failed, id, remote, {}, DisconnectReason::AuthenticationFailure, false});
    return id;
  }
  auto link = WebSocketLink::Create(impl.io, impl, id, impl.options);
  impl.links.emplace(id, link);
  link->Connect(remote);
  return id;
}

void WebSocketInterface::Close(LinkId link) {
  Impl& impl = *impl_;
  if (auto found = impl.links.find(link); found != impl.links.end()) {
    auto keep = found->second;  // Close may make the host forget it
    keep->Close();
  }
  // Comes after keep->Close(), so events queued by the close itself are discarded along with older
  // ones.
  std::erase_if(impl.pending, [link](const LinkEvent& event) { return event.link == link; });
}

bool WebSocketInterface::Send(LinkId link, std::span<const uint8_t> data) {
  Impl& impl = *impl_;
  auto found = impl.links.find(link);
  if (found == impl.links.end() || !found->second->Send(data)) {
    ++impl.counters.sendFailures;
    return false;
  }
  return true;
}

void WebSocketInterface::Poll(std::vector<LinkEvent>& events) {
  Impl& impl = *impl_;
  // An io_context that ran out of work stays stopped, and poll_one would then run nothing; restart
  // clears that.
  impl.io.restart();
  for (int handled = 0; handled < kMaxHandlersPerPoll && impl.io.poll_one() > 0; ++handled) {
  }
  // Follows the handlers and precedes the hand-out, so events raised by Update reach the caller in
  // this same Poll.
  impl.UpdateLinks();
  if (impl.listening && impl.acceptPaused) {
    impl.acceptPaused = false;
    impl.StartAccept();
  }
  events.insert(events.end(), std::make_move_iterator(impl.pending.begin()),
                std::make_move_iterator(impl.pending.end()));
  impl.pending.clear();
}

InterfaceCounters WebSocketInterface::counters() const { return impl_->counters; }

}  // namespace engine::transport
