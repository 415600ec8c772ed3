#include "platform/transport/DtlsInterface.h"

#include <openssl/err.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/services/Debug.h"
#include "platform/transport/DtlsDatagramBio.h"
#include "platform/transport/ServerNameCheck.h"

namespace engine::transport {
namespace {

using Datagram = std::vector<uint8_t>;

// Record header (13) + AES-GCM explicit nonce (8) + tag (16); the ChaCha20 suite needs less. Only
// these AEAD suites are offered, so no record is ever larger.
constexpr size_t kRecordOverhead = 13 + 8 + 16;
constexpr const char* kCipherList = "ECDHE+AESGCM:ECDHE+CHACHA20";

// OpenSSL's own retransmission timer is set so long it never fires: it runs on real time, and once
// expired it resends on every read. We resend on our clock instead.
constexpr unsigned kOpenSslTimerMicroseconds = 3600u * 1000000u;
// The usual first DTLS retransmission wait, doubled per resend up to the cap; the driver's ten 1 s
// connect attempts are over before a longer wait would fire.
constexpr double kFirstResendSeconds = 1.0;
constexpr double kMaxResendSeconds = 4.0;
// A verified peer that stalls mid-handshake for this long is forgotten (its connect attempts are over).
constexpr double kServerHandshakeSeconds = 10.0;
// Datagrams kept per handshake flight to recognise a peer's resend; a flight is one to three.
constexpr size_t kMaxRememberedDatagrams = 8;

constexpr size_t kCookieSecretBytes = 32;
constexpr size_t kRecordHeaderBytes = 13;
constexpr uint8_t kHandshakeRecord = 22;
constexpr uint8_t kClientHelloMessage = 1;

struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
  void operator()(BIO* bio) const { BIO_free_all(bio); }
  void operator()(X509* cert) const { X509_free(cert); }
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using SslPtr = std::unique_ptr<SSL, SslDeleter>;
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslDeleter>;
using BioPtr = std::unique_ptr<BIO, SslDeleter>;
using X509Ptr = std::unique_ptr<X509, SslDeleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, SslDeleter>;

std::string OpenSslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  std::array<char, 256> text{};
  ERR_error_string_n(code, text.data(), text.size());
  return text.data();
}

BioPtr ReadOnlyBio(const std::string& text) {
  return BioPtr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::vector<X509Ptr> ReadCertificates(const std::string& pem) {
  std::vector<X509Ptr> certificates;
  BioPtr bio = ReadOnlyBio(pem);
  while (bio) {
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert) break;
    certificates.push_back(std::move(cert));
  }
  ERR_clear_error();  // the read that ends the loop leaves "no start line" behind
  return certificates;
}

// A plaintext handshake record of epoch 0 carrying a ClientHello.
bool IsClientHello(std::span<const uint8_t> d) {
  return d.size() > kRecordHeaderBytes && d[0] == kHandshakeRecord && d[3] == 0 && d[4] == 0 &&
         d[kRecordHeaderBytes] == kClientHelloMessage;
}

unsigned OpenSslTimer(SSL*, unsigned) { return kOpenSslTimerMicroseconds; }

}  // namespace

struct DtlsInterface::Impl {
  struct Session {
    LinkId link = kNoLink;
    Endpoint remote;
    DtlsDatagrams io;  // before ssl: its BIOs point here, so it must be destroyed after it
    SslPtr ssl;
    bool started = false;  // client: the inner link is open and the ClientHello went out
    bool open = false;
    double createdAt = 0;
    Datagram hello;  // server: the ClientHello that created the session
    // Handshake resends: our last flight, what it answered, and what arrived since.
    std::vector<Datagram> flight, answered, received;
    bool lastActWrite = false;  // our side wrote the handshake's last flight
    double resendAt = 0;
    double resendWait = kFirstResendSeconds;
  };

  Impl(std::unique_ptr<NetworkInterface> innerInterface, const Clock* clockSource, bool isServer)
      : inner(std::move(innerInterface)), clock(clockSource), server(isServer) {}

  std::unique_ptr<NetworkInterface> inner;
  const Clock* clock;
  bool server;
  SslCtxPtr ctx;
  std::string configError;
  std::string serverName;
  std::array<uint8_t, kCookieSecretBytes> cookieSecret{};
  bool listening = false;
  std::unique_ptr<Session> listener;  // the stateless SSL that answers strangers
  std::map<LinkId, std::unique_ptr<Session>> sessions;
  std::vector<LinkEvent> pending;
  InterfaceCounters counters;
  std::vector<uint8_t> plain;  // SSL_read buffer

  double Now() const { return clock != nullptr ? clock->Now() : Engine::current().clock().Now(); }

  // --- set-up ---

  SslCtxPtr NewContext(const SSL_METHOD* method) {
    SslCtxPtr c(SSL_CTX_new(method));
    if (!c) return c;
    SSL_CTX_set_min_proto_version(c.get(), DTLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(c.get(), DTLS1_2_VERSION);
    SSL_CTX_set_cipher_list(c.get(), kCipherList);
    // No tickets, resumption or renegotiation: every handshake is the same full exchange, which keeps
    // the resend logic to one shape. No MTU queries: our BIO has none and OpenSSL would fall back to
    // a tiny MTU.
    SSL_CTX_set_options(c.get(), SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_QUERY_MTU);
    SSL_CTX_set_session_cache_mode(c.get(), SSL_SESS_CACHE_OFF);
    SSL_CTX_set_ex_data(c.get(), 0, this);
    return c;
  }

  void ConfigureClient(const SecureClientSettings& settings) {
    if (settings.serverName.empty()) {
      configError = "no server name to verify the certificate against";
      return;
    }
    const auto authorities = ReadCertificates(settings.caPem);
    if (authorities.empty()) {
      configError = "the CA text holds no certificate";
      return;
    }
    ctx = NewContext(DTLS_client_method());
    if (!ctx) {
      configError = OpenSslError();
      return;
    }
    X509_STORE* store = X509_STORE_new();
    for (const auto& ca : authorities) X509_STORE_add_cert(store, ca.get());
    SSL_CTX_set_cert_store(ctx.get(), store);
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    serverName = settings.serverName;
  }

  void ConfigureServer(const SecureServerSettings& settings) {
    auto chain = ReadCertificates(settings.certificateChainPem);
    BioPtr keyBio = ReadOnlyBio(settings.privateKeyPem);
    KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (chain.empty() || !key) {
      ERR_clear_error();
      configError = chain.empty() ? "the certificate chain holds no certificate" : "unreadable private key";
      return;
    }
    ctx = NewContext(DTLS_server_method());
    bool ok = ctx && SSL_CTX_use_certificate(ctx.get(), chain.front().get()) == 1;
    for (size_t i = 1; ok && i < chain.size(); ++i) ok = SSL_CTX_add1_chain_cert(ctx.get(), chain[i].get()) == 1;
    ok = ok && SSL_CTX_use_PrivateKey(ctx.get(), key.get()) == 1 && SSL_CTX_check_private_key(ctx.get()) == 1;
    ok = ok && RAND_bytes(cookieSecret.data(), static_cast<int>(cookieSecret.size())) == 1;
    if (!ok) {
      configError = OpenSslError();
      ctx.reset();
      return;
    }
    SSL_CTX_set_cookie_generate_cb(ctx.get(), GenerateCookie);
    SSL_CTX_set_cookie_verify_cb(ctx.get(), VerifyCookie);
  }

  std::unique_ptr<Session> NewSession(LinkId link, const Endpoint& remote) {
    auto s = std::make_unique<Session>();
    s->link = link;
    s->remote = remote;
    s->createdAt = Now();
    s->ssl.reset(SSL_new(ctx.get()));
    if (!s->ssl) return nullptr;
    SSL_set_bio(s->ssl.get(), NewDtlsDatagramBio(&s->io), NewDtlsDatagramBio(&s->io));
    SSL_set_app_data(s->ssl.get(), s.get());
    // Our BIO carries inner payloads, so the link MTU is the inner limit itself.
    DTLS_set_link_mtu(s->ssl.get(), static_cast<long>(inner->maxPayload()));
    DTLS_set_timer_cb(s->ssl.get(), OpenSslTimer);
    if (server) {
      SSL_set_accept_state(s->ssl.get());
      return s;
    }
    if (!RequireServerName(s->ssl.get(), serverName)) return nullptr;
    SSL_set_connect_state(s->ssl.get());
    return s;
  }

  // --- cookies ---

  void MakeCookie(const Endpoint& peer, uint8_t* out, unsigned* length) const {
    const std::array<uint8_t, 6> message = {
        static_cast<uint8_t>(peer.address >> 24), static_cast<uint8_t>(peer.address >> 16),
        static_cast<uint8_t>(peer.address >> 8),  static_cast<uint8_t>(peer.address),
        static_cast<uint8_t>(peer.port >> 8),     static_cast<uint8_t>(peer.port)};
    HMAC(EVP_sha256(), cookieSecret.data(), static_cast<int>(cookieSecret.size()), message.data(), message.size(), out,
         length);
  }

  static Impl* Owner(SSL* ssl) { return static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), 0)); }
  static const Endpoint& PeerOf(SSL* ssl) { return static_cast<Session*>(SSL_get_app_data(ssl))->remote; }

  static int GenerateCookie(SSL* ssl, unsigned char* cookie, unsigned* length) {
    Owner(ssl)->MakeCookie(PeerOf(ssl), cookie, length);
    return 1;
  }

  static int VerifyCookie(SSL* ssl, const unsigned char* cookie, unsigned length) {
    std::array<uint8_t, EVP_MAX_MD_SIZE> expected{};
    unsigned expectedLength = 0;
    Owner(ssl)->MakeCookie(PeerOf(ssl), expected.data(), &expectedLength);
    return length == expectedLength && CRYPTO_memcmp(cookie, expected.data(), length) == 0 ? 1 : 0;
  }

  // --- sending ---

  bool SendAll(Session& s, std::vector<Datagram>& datagrams) {
    bool ok = true;
    for (const auto& d : datagrams) ok = inner->Send(s.link, d) && ok;
    return ok;
  }

  // After a handshake step: what OpenSSL wrote is our new flight, answering what arrived since the last.
  void FlushHandshake(Session& s) {
    if (s.io.outgoing.empty()) {
      s.lastActWrite = false;
      return;
    }
    s.flight = std::move(s.io.outgoing);
    s.io.outgoing.clear();
    s.answered = std::move(s.received);
    s.received.clear();
    s.lastActWrite = true;
    s.resendWait = kFirstResendSeconds;
    s.resendAt = Now() + s.resendWait;
    SendAll(s, s.flight);
  }

  void Flush(Session& s) {
    SendAll(s, s.io.outgoing);
    s.io.outgoing.clear();
  }

  // --- receiving ---

  // Runs the handshake or reads records; false when the session has ended (its event is queued).
  bool Drive(Session& s, std::vector<LinkEvent>& events, int* records = nullptr) {
    ERR_clear_error();
    if (!s.open) {
      const int r = SSL_do_handshake(s.ssl.get());
      if (r != 1) {
        const int error = SSL_get_error(s.ssl.get(), r);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
          FlushHandshake(s);
          return true;
        }
        HandshakeFailed(s, events);
        return false;
      }
      if (!server && SSL_get_verify_result(s.ssl.get()) != X509_V_OK) {
        HandshakeFailed(s, events);
        return false;
      }
      s.open = true;
      FlushHandshake(s);
      if (!s.lastActWrite) {
        // The peer wrote the last flight, so nobody will ask us to resend ours.
        s.flight.clear();
        s.answered.clear();
      }
      s.received.clear();
      events.push_back(MakeLinkEvent(LinkEventType::Opened, s.link, s.remote));
    }
    return ReadRecords(s, events, records);
  }

  bool ReadRecords(Session& s, std::vector<LinkEvent>& events, int* records) {
    for (;;) {
      const int n = SSL_read(s.ssl.get(), plain.data(), static_cast<int>(plain.size()));
      if (n > 0) {
        LinkEvent received = MakeLinkEvent(LinkEventType::Received, s.link, s.remote);
        received.data.assign(plain.begin(), plain.begin() + n);
        events.push_back(std::move(received));
        if (records != nullptr) ++*records;
        // The peer sends data only after its handshake completed: our final flight has arrived.
        s.flight.clear();
        s.answered.clear();
        s.lastActWrite = false;
        continue;
      }
      const int error = SSL_get_error(s.ssl.get(), n);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        Flush(s);
        return true;
      }
      Flush(s);
      LinkEvent closed = MakeLinkEvent(LinkEventType::Closed, s.link, s.remote);
      if (error == SSL_ERROR_ZERO_RETURN) {
        closed.reason = DisconnectReason::ClosedByRemote;
      } else {
        Debug::LogWarning("DTLS: session with " + s.remote.ToString() + " ended: " + OpenSslError());
        closed.reason = DisconnectReason::ProtocolError;
      }
      events.push_back(std::move(closed));
      return false;
    }
  }

  void HandshakeFailed(Session& s, std::vector<LinkEvent>& events) {
    const std::string refusal = server ? std::string() : CertificateRefusal(s.ssl.get());
    const std::string why = refusal.empty() ? OpenSslError() : refusal;
    Flush(s);  // the alert tells the peer at once
    if (server) {
      Debug::LogWarning("DTLS: handshake with " + s.remote.ToString() + " failed: " + why);
      return;
    }
    Debug::LogError("DTLS: handshake with " + s.remote.ToString() + " failed: " + why);
    LinkEvent failed = MakeLinkEvent(LinkEventType::Failed, s.link, s.remote);
    failed.reason = DisconnectReason::AuthenticationFailure;
    failed.retryable = false;
    failed.detail = refusal;
    events.push_back(std::move(failed));
    inner->Close(s.link);
  }

  static bool Contains(const std::vector<Datagram>& list, std::span<const uint8_t> d) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Datagram& x) { return std::equal(x.begin(), x.end(), d.begin(), d.end()); });
  }

  void HandleDatagram(Session& s, std::span<const uint8_t> data, std::vector<LinkEvent>& events) {
    // A new ClientHello from a known address is a restarted client: it must pass the cookie check
    // before it may replace the session. A copy of the one that made the session is just a resend.
    if (server && IsClientHello(data) && !std::equal(s.hello.begin(), s.hello.end(), data.begin(), data.end())) {
      HandleStranger(s.link, s.remote, data, events);
      return;
    }
    if (!server && !s.started) {
      ++counters.datagramsDropped;
      return;
    }
    // The peer resent the flight our final flight answered, so ours was lost. OpenSSL would drop the
    // copy as a replay and stay silent.
    if (s.open && s.lastActWrite && Contains(s.answered, data)) {
      SendAll(s, s.flight);
      return;
    }
    if (!s.open && s.received.size() < kMaxRememberedDatagrams) s.received.emplace_back(data.begin(), data.end());
    const bool wasOpen = s.open;
    s.io.incoming.assign(data.begin(), data.end());
    s.io.hasIncoming = true;
    int records = 0;
    const bool alive = Drive(s, events, &records);
    s.io.hasIncoming = false;
    // OpenSSL discards what does not decrypt, replays and strays without a word; count them here.
    if (alive && wasOpen && records == 0) ++counters.datagramsDropped;
    const LinkId link = s.link;
    if (!alive) sessions.erase(link);
  }

  void HandleStranger(LinkId link, Endpoint remote, std::span<const uint8_t> data, std::vector<LinkEvent>& events) {
    if (!IsClientHello(data)) {
      ++counters.datagramsDropped;
      return;
    }
    if (!listener) listener = NewSession(kNoLink, remote);
    if (!listener) return;
    listener->remote = remote;
    listener->io.incoming.assign(data.begin(), data.end());
    listener->io.hasIncoming = true;
    ERR_clear_error();
    BIO_ADDR* peer = BIO_ADDR_new();
    const int verified = DTLSv1_listen(listener->ssl.get(), peer);
    BIO_ADDR_free(peer);
    listener->io.hasIncoming = false;
    // No amplification: an unverified peer never gets more bytes back than it sent.
    for (const auto& reply : listener->io.outgoing) {
      if (reply.size() <= data.size()) {
        inner->Send(link, reply);
      } else {
        ++counters.sendFailures;
      }
    }
    listener->io.outgoing.clear();
    if (verified < 0) listener.reset();
    if (verified != 1) {
      ERR_clear_error();
      if (verified == 0) ++counters.datagramsDropped;
      return;
    }
    std::unique_ptr<Session> s = std::move(listener);
    s->link = link;
    s->createdAt = Now();
    s->hello.assign(data.begin(), data.end());
    s->received.push_back(s->hello);
    s->started = true;
    if (const auto old = sessions.find(link); old != sessions.end()) {
      if (old->second->open) {
        LinkEvent closed = MakeLinkEvent(LinkEventType::Closed, link, remote);
        closed.reason = DisconnectReason::ClosedByRemote;
        events.push_back(std::move(closed));
      }
      sessions.erase(old);
    }
    Session& session = *s;
    sessions[link] = std::move(s);
    if (!Drive(session, events)) sessions.erase(link);
  }

  // --- timers ---

  void RunTimers() {
    const double now = Now();
    std::vector<LinkId> expired;
    for (auto& [link, s] : sessions) {
      if (s->open || !s->started) continue;
      if (server && now - s->createdAt >= kServerHandshakeSeconds) {
        expired.push_back(link);
        continue;
      }
      timeval left{};
      // OpenSSL's timer runs while a flight of ours waits for its answer.
      if (s->flight.empty() || DTLSv1_get_timeout(s->ssl.get(), &left) != 1 || now < s->resendAt) continue;
      SendAll(*s, s->flight);
      s->resendWait = std::min(s->resendWait * 2, kMaxResendSeconds);
      s->resendAt = now + s->resendWait;
    }
    for (const LinkId link : expired) sessions.erase(link);
  }

  void Poll(std::vector<LinkEvent>& events) {
    for (auto& e : pending) events.push_back(std::move(e));
    pending.clear();
    std::vector<LinkEvent> innerEvents;
    inner->Poll(innerEvents);
    for (auto& e : innerEvents) {
      const auto it = sessions.find(e.link);
      Session* s = it != sessions.end() ? it->second.get() : nullptr;
      switch (e.type) {
        case LinkEventType::Opened:
          if (s != nullptr && !server && !s->started) {
            s->started = true;
            if (!Drive(*s, events)) sessions.erase(e.link);
          }
          break;
        case LinkEventType::Received:
          if (s != nullptr) {
            HandleDatagram(*s, e.data, events);
          } else if (server && listening) {
            HandleStranger(e.link, e.remote, e.data, events);
          } else {
            ++counters.datagramsDropped;
          }
          break;
        case LinkEventType::Failed:
        case LinkEventType::Closed:
          if (s == nullptr) break;
          if (s->open) {
            events.push_back(std::move(e));
          } else if (!server) {
            LinkEvent failed = MakeLinkEvent(LinkEventType::Failed, e.link, s->remote);
            failed.retryable = e.type == LinkEventType::Closed || e.retryable;
            failed.reason = e.reason;
            events.push_back(std::move(failed));
          }
          sessions.erase(it);
          break;
      }
    }
    RunTimers();
  }
};

DtlsInterface::DtlsInterface(std::unique_ptr<NetworkInterface> inner, const SecureClientSettings& client,
                             const Clock* clock)
    : impl_(std::make_unique<Impl>(std::move(inner), clock, false)) {
  impl_->ConfigureClient(client);
  impl_->plain.resize(impl_->inner->maxPayload());
  if (!impl_->configError.empty()) Debug::LogError("DTLS: refusing the client settings: " + impl_->configError);
}

DtlsInterface::DtlsInterface(std::unique_ptr<NetworkInterface> inner, const SecureServerSettings& server,
                             const Clock* clock)
    : impl_(std::make_unique<Impl>(std::move(inner), clock, true)) {
  impl_->ConfigureServer(server);
  impl_->plain.resize(impl_->inner->maxPayload());
  if (!impl_->configError.empty()) Debug::LogError("DTLS: refusing the server settings: " + impl_->configError);
}

DtlsInterface::~DtlsInterface() = default;

size_t DtlsInterface::maxPayload() const {
  const size_t innerPayload = impl_->inner->maxPayload();
  return innerPayload > kRecordOverhead ? innerPayload - kRecordOverhead : 0;
}

bool DtlsInterface::Bind(const Endpoint& local) {
  if (!impl_->server || !impl_->ctx) return false;
  return impl_->inner->Bind(local);
}

bool DtlsInterface::Listen() {
  if (!impl_->server || !impl_->ctx || !impl_->inner->Listen()) return false;
  impl_->listening = true;
  return true;
}

Endpoint DtlsInterface::localEndpoint() const { return impl_->inner->localEndpoint(); }

LinkId DtlsInterface::Open(const Endpoint& remote) {
  Impl& m = *impl_;
  if (m.server || !m.ctx) {
    const LinkId refused = DatagramLink(remote);
    LinkEvent failed = MakeLinkEvent(LinkEventType::Failed, refused, remote);
    failed.reason = DisconnectReason::AuthenticationFailure;
    m.pending.push_back(std::move(failed));
    return refused;
  }
  // Opening a peer again starts over.
  for (const auto& [existing, s] : m.sessions) {
    if (s->remote == remote) {
      Close(existing);
      break;
    }
  }
  const LinkId link = m.inner->Open(remote);
  auto session = m.NewSession(link, remote);
  if (!session) {
    Debug::LogError("DTLS: cannot set up a session: " + OpenSslError());
    LinkEvent failed = MakeLinkEvent(LinkEventType::Failed, link, remote);
    failed.reason = DisconnectReason::AuthenticationFailure;
    m.pending.push_back(std::move(failed));
    m.inner->Close(link);
    return link;
  }
  m.sessions[link] = std::move(session);
  return link;
}

void DtlsInterface::Close(LinkId link) {
  Impl& m = *impl_;
  std::erase_if(m.pending, [link](const LinkEvent& e) { return e.link == link; });
  const auto it = m.sessions.find(link);
  if (it == m.sessions.end()) return;
  Impl::Session& s = *it->second;
  if (s.open) {
    ERR_clear_error();
    SSL_shutdown(s.ssl.get());
    m.Flush(s);
  }
  m.sessions.erase(it);
  if (!m.server) m.inner->Close(link);
}

bool DtlsInterface::Send(LinkId link, std::span<const uint8_t> data) {
  Impl& m = *impl_;
  const auto it = m.sessions.find(link);
  if (it == m.sessions.end() || !it->second->open || data.empty() || data.size() > maxPayload()) {
    ++m.counters.sendFailures;
    return false;
  }
  Impl::Session& s = *it->second;
  ERR_clear_error();
  const int written = SSL_write(s.ssl.get(), data.data(), static_cast<int>(data.size()));
  if (written != static_cast<int>(data.size())) {
    ERR_clear_error();
    s.io.outgoing.clear();
    ++m.counters.sendFailures;
    return false;
  }
  const bool sent = m.SendAll(s, s.io.outgoing);
  s.io.outgoing.clear();
  if (!sent) ++m.counters.sendFailures;
  return sent;
}

void DtlsInterface::Poll(std::vector<LinkEvent>& events) { impl_->Poll(events); }

InterfaceCounters DtlsInterface::counters() const {
  InterfaceCounters total = impl_->inner->counters();
  total.datagramsDropped += impl_->counters.datagramsDropped;
  total.sendFailures += impl_->counters.sendFailures;
  return total;
}

const std::string& DtlsInterface::configurationError() const { return impl_->configError; }

size_t DtlsInterface::sessionCount() const { return impl_->sessions.size(); }

}  // namespace engine::transport
