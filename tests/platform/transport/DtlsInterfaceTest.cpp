/*
 * Checks DTLS sessions between a server and a client: handshake, identity check, data, closing,
 * and behaviour under loss, forged input and stalled peers. Most cases use DtlsPair, which joins
 * both ends over an in-memory network, wraps each in a LossyInterface and records the datagrams
 * that get through. Time is a manual clock moved on by DtlsPair::Run, so retransmission and expiry
 * need no real waiting. Polling adds events to two vectors that the cases search and must clear
 * themselves before they wait for a second event of the same type. The last case repeats the basic
 * path over real UDP sockets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/UdpInterface.h"
#include "support/TestCertificates.h"

namespace transport_test {
namespace {

using engine::transport::DatagramLink;
using engine::transport::DisconnectReason;
using engine::transport::DtlsInterface;
using engine::transport::Endpoint;
using engine::transport::InMemoryNetwork;
using engine::transport::InterfaceCounters;
using engine::transport::LinkEvent;
using engine::transport::LinkEventType;
using engine::transport::LinkId;
using engine::transport::NetworkInterface;
using engine::transport::SecureClientSettings;
using engine::transport::SecureServerSettings;
using engine::transport::UdpInterface;
using test_support::MakeTestPki;
using test_support::TestPki;

using Bytes = std::vector<uint8_t>;
// Decides whether a datagram an end sends is lost; `fromServer` tells which end.
using LossRule = std::function<bool(bool fromServer, std::span<const uint8_t> data)>;

// Byte i is seed + 3 * i modulo 256, so Pattern(3) is 1, 4, 7 and Pattern(3, 9) is 9, 12, 15.
// Neighbouring bytes differ, which makes shifted, cut or mixed-up data fail the comparison.
Bytes Pattern(size_t n, uint8_t seed = 1) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + 3 * i);
  return v;
}

// Forwards to another interface, losing the outgoing datagrams a rule picks.
class LossyInterface final : public NetworkInterface {
 public:
  // The inner interface is owned, the rule only borrowed. It is read again at every Send, so a
  // case can set or change the loss after both ends are built, and the LossRule has to outlive
  // this object.
  LossyInterface(std::unique_ptr<NetworkInterface> inner, const LossRule* rule, bool fromServer)
      : inner_(std::move(inner)), rule_(rule), fromServer_(fromServer) {}
  bool isReliable() const override { return inner_->isReliable(); }
  size_t maxPayload() const override { return inner_->maxPayload(); }
  bool Bind(const Endpoint& local) override { return inner_->Bind(local); }
  bool Listen() override { return inner_->Listen(); }
  Endpoint localEndpoint() const override { return inner_->localEndpoint(); }
  LinkId Open(const Endpoint& remote) override { return inner_->Open(remote); }
  void Close(LinkId link) override { inner_->Close(link); }
  bool Send(LinkId link, std::span<const uint8_t> data) override {
    // Reports success for a lost datagram, because a real network does not tell the sender either.
    // An unset rule loses nothing, and it has to be tested first since calling an empty
    // std::function throws. A lost datagram does not reach the inner interface, so it is not
    // recorded on the wire.
    if (*rule_ && (*rule_)(fromServer_, data)) return true;
    return inner_->Send(link, data);
  }
  void Poll(std::vector<LinkEvent>& events) override { inner_->Poll(events); }
  InterfaceCounters counters() const override { return inner_->counters(); }

 private:
  std::unique_ptr<NetworkInterface> inner_;
  const LossRule* rule_;
  bool fromServer_;
};

// Holds its own copy of the bytes, since the span given to the tap owns nothing.
struct WireDatagram {
  Endpoint from, to;
  Bytes data;
};

// Gives the first event of the type, or null if there is none. The pointer leads into the vector
// and becomes invalid when that is cleared or grows, so copy what is needed before polling again.
const LinkEvent* Find(const std::vector<LinkEvent>& events, LinkEventType type) {
  for (const auto& e : events) {
    if (e.type == type) return &e;
  }
  return nullptr;
}

// Find stops at the first match and cannot reveal a second one. This is for cases where an event
// must occur exactly once.
size_t CountOf(const std::vector<LinkEvent>& events, LinkEventType type) {
  size_t n = 0;
  for (const auto& e : events) n += e.type == type ? 1 : 0;
  return n;
}

// A DTLS server and client on one in-memory network, every datagram recorded.
struct DtlsPair {
  DtlsPair(const TestPki& pki, const SecureClientSettings& clientSettings) : network(&clock) {
    // The tap captures `this` and both wrappers point at `lose`, so a DtlsPair has to stay where
    // it was built.
    network.SetTap([this](const Endpoint& from, const Endpoint& to, std::span<const uint8_t> data) {
      wire.push_back({from, to, Bytes(data.begin(), data.end())});
    });
    server = std::make_unique<DtlsInterface>(std::make_unique<LossyInterface>(network.CreateInterface(), &lose, true),
                                             SecureServerSettings{pki.serverChainPem, pki.serverKeyPem}, &clock);
    // These are EXPECT checks because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(server->Bind(Endpoint::Any(4000)));
    EXPECT_TRUE(server->Listen());
    serverEndpoint = server->localEndpoint();
    // The client is neither bound nor set to listen here; Open has to give it a local endpoint.
    client = std::make_unique<DtlsInterface>(std::make_unique<LossyInterface>(network.CreateInterface(), &lose, false),
                                             clientSettings, &clock);
  }

  void PollBoth() {
    // The server goes first, so its replies can reach the client in the same round, while what the
    // client sends waits for the server's next turn.
    server->Poll(serverEvents);
    client->Poll(clientEvents);
  }

  // Polls both ends, the clock moving on a little each time, until `done`.
  bool Run(const std::function<bool()>& done, int steps = 400) {
    // The condition is tested after polling and before the clock moves, so something that is ready
    // at once costs no time. The default 400 steps of 0.05 move the clock by 20 in total, and the
    // 10 steps used elsewhere by 0.5.
    for (int i = 0; i < steps; ++i) {
      PollBoth();
      if (done()) return true;
      clock.Advance(0.05);
    }
    return false;
  }

  bool Connect() {
    // Meant for a fresh pair: the event vectors are not cleared, so an Opened event left from an
    // earlier connection would end the wait too soon. It also waits for both ends, so a rejected
    // handshake would run through all the steps.
    clientLink = client->Open(serverEndpoint);
    const bool ok =
        Run([&] { return Find(clientEvents, LinkEventType::Opened) && Find(serverEvents, LinkEventType::Opened); });
    // The client gets its link from Open, but the server learns of its link only through the
    // event.
    if (ok) serverLink = Find(serverEvents, LinkEventType::Opened)->link;
    return ok;
  }

  // Sends `data` one way and returns what arrived (empty when nothing did).
  Bytes Deliver(bool toServer, const Bytes& data) {
    DtlsInterface& from = toServer ? *client : *server;
    std::vector<LinkEvent>& events = toServer ? serverEvents : clientEvents;
    // Clearing first keeps an older payload from being taken for the new one. It also discards
    // Opened and Closed events on the receiving side, so check those before calling this. An empty
    // result means either that Send refused the data or that nothing came in time.
    events.clear();
    if (!from.Send(toServer ? clientLink : serverLink, data)) return {};
    Run([&] { return Find(events, LinkEventType::Received) != nullptr; }, 10);
    const LinkEvent* received = Find(events, LinkEventType::Received);
    return received != nullptr ? received->data : Bytes{};
  }

  Endpoint clientEndpoint() const { return client->localEndpoint(); }

  // The order of these members matters. The network takes the clock's address, so the clock comes
  // first. Members are destroyed in reverse, so both interfaces go before the rule, the network
  // and the clock they point at.
  engine::ManualClock clock;
  InMemoryNetwork network;
  LossRule lose;
  std::vector<WireDatagram> wire;
  std::unique_ptr<DtlsInterface> server, client;
  Endpoint serverEndpoint;
  LinkId clientLink = 0, serverLink = 0;
  std::vector<LinkEvent> serverEvents, clientEvents;
};

class DtlsInterfaceTest : public ::testing::Test {
 protected:
  // Built on the first call and then shared, so the CA a client trusts and the chain the server
  // presents come from the same set of certificates.
  static const TestPki& Pki() {
    static const TestPki pki = MakeTestPki({"game.test"}, {"192.0.2.10"});
    return pki;
  }
  static SecureClientSettings Client(std::string name = "game.test") { return {Pki().caPem, std::move(name)}; }
};

TEST_F(DtlsInterfaceTest, HandshakeOpensBothEndsAndCarriesDataBothWays) {
  DtlsPair pair(Pki(), Client());
  ASSERT_TRUE(pair.Connect());
  // The server's link follows from the client's endpoint alone. A client that reconnects from the
  // same endpoint therefore gets the same link again, which the replacement case below relies on.
  EXPECT_EQ(pair.serverLink, DatagramLink(pair.clientEndpoint()));
  EXPECT_EQ(pair.server->sessionCount(), 1u);

  // The largest payload we claim fits one record in one inner datagram.
  const size_t largest = pair.client->maxPayload();
  EXPECT_EQ(pair.Deliver(true, Pattern(largest)), Pattern(largest));
  EXPECT_EQ(pair.Deliver(false, Pattern(17, 9)), Pattern(17, 9));
  // One byte above the limit is refused at Send; it is not split over several datagrams.
  EXPECT_FALSE(pair.client->Send(pair.clientLink, Pattern(largest + 1)));

  // The network was built with default options, so the limit is read from a default Options as
  // well. The recorded datagrams include the handshake, so its certificates must respect the limit
  // too.
  const size_t innerLimit = InMemoryNetwork::Options{}.maxPayload;
  for (const auto& d : pair.wire) EXPECT_LE(d.data.size(), innerLimit);
  // Application data travels encrypted.
  const Bytes secret = Pattern(largest);
  for (const auto& d : pair.wire) {
    // std::search returns the end when nothing is found. The first 32 bytes of the payload are
    // enough, because encrypted data is practically certain not to contain them by chance.
    EXPECT_EQ(std::search(d.data.begin(), d.data.end(), secret.begin(), secret.begin() + 32), d.data.end());
  }
}

TEST_F(DtlsInterfaceTest, ServerIdentityIsCheckedAgainstTheCaAndTheName) {
  // This certificate holds the address only as the text of a DNS entry. Its case below trusts this
  // set's own CA, so the chain is good and the name check alone can reject it.
  const TestPki ipAsDnsName = MakeTestPki({"192.0.2.10"}, {});
  struct Case {
    const char* what;
    SecureClientSettings settings;
    // The certificates the server presents. They are separate from the settings so that a case can
    // make the client trust a different CA.
    const TestPki* pki;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"matching DNS name", Client("game.test"), &Pki(), true},
      {"matching IP address", Client("192.0.2.10"), &Pki(), true},
      {"other DNS name", Client("other.test"), &Pki(), false},
      {"subdomain of the name", Client("sub.game.test"), &Pki(), false},
      {"other IP address", Client("192.0.2.11"), &Pki(), false},
      {"IP only present as a DNS entry", {ipAsDnsName.caPem, "192.0.2.10"}, &ipAsDnsName, false},
      {"unrelated CA", {Pki().otherCaPem, "game.test"}, &Pki(), false},
  };
  for (const auto& c : cases) {
    engine::LogCapture capture;
    DtlsPair pair(*c.pki, c.settings);
    pair.clientLink = pair.client->Open(pair.serverEndpoint);
    // Connect would wait for two Opened events and run out of steps in the rejected cases, so the
    // wait here also ends on Failed.
    pair.Run([&] {
      return Find(pair.clientEvents, LinkEventType::Opened) || Find(pair.clientEvents, LinkEventType::Failed);
    });
    if (c.accepted) {
      EXPECT_TRUE(Find(pair.clientEvents, LinkEventType::Opened)) << c.what;
      continue;
    }
    const LinkEvent* failed = Find(pair.clientEvents, LinkEventType::Failed);
    ASSERT_NE(failed, nullptr) << c.what;
    EXPECT_EQ(failed->reason, DisconnectReason::AuthenticationFailure) << c.what;
    // Trying again would meet the same certificate, so the failure must not invite a retry.
    EXPECT_FALSE(failed->retryable) << c.what;
    EXPECT_TRUE(capture.Contains("handshake with")) << c.what;
    // The client's alert ends the server's half of the handshake too.
    pair.Run([&] { return pair.server->sessionCount() == 0; }, 10);
    EXPECT_EQ(pair.server->sessionCount(), 0u) << c.what;
    EXPECT_FALSE(Find(pair.serverEvents, LinkEventType::Opened)) << c.what;
  }
}

TEST_F(DtlsInterfaceTest, UnusableSettingsAreRefusedInsteadOfSkippingTheCheck) {
  const std::vector<SecureClientSettings> cases = {
      {Pki().caPem, ""},
      {"not a certificate", "game.test"},
      {"", "game.test"},
  };
  for (const auto& settings : cases) {
    engine::LogCapture capture;
    DtlsPair pair(Pki(), settings);
    // The error is known right after construction, so a caller can find out before opening any
    // link.
    EXPECT_FALSE(pair.client->configurationError().empty()) << settings.serverName;
    EXPECT_TRUE(capture.Contains("refusing the client settings"));
    // Cleared so that the final check sees only what Open and the single polling round below put
    // on the wire.
    pair.wire.clear();
    pair.client->Open(pair.serverEndpoint);
    // The refusal arrives as an event from Poll, like any other failed connection, so callers need
    // no separate path for bad settings.
    pair.PollBoth();
    const LinkEvent* failed = Find(pair.clientEvents, LinkEventType::Failed);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->reason, DisconnectReason::AuthenticationFailure);
    EXPECT_FALSE(failed->retryable);
    EXPECT_TRUE(pair.wire.empty()) << "nothing goes out without a verifiable server";
  }

  engine::LogCapture capture;
  engine::ManualClock clock;
  InMemoryNetwork network(&clock);
  // Built by hand because DtlsPair's constructor expects Bind to succeed, and with an unusable key
  // it has to fail.
  DtlsInterface server(network.CreateInterface(), SecureServerSettings{Pki().serverChainPem, "no key"}, &clock);
  EXPECT_FALSE(server.configurationError().empty());
  EXPECT_FALSE(server.Bind(Endpoint::Any(4000)));
}

TEST_F(DtlsInterfaceTest, StrangersGetOnlyASmallStatelessCookieUntilTheyReturnIt) {
  DtlsPair pair(Pki(), Client());
  // From here each end is polled by hand, one step at a time, so that every datagram has a known
  // place: wire[0] is the first hello, wire[1] the cookie reply and wire[2] the hello that returns
  // the cookie.
  pair.clientLink = pair.client->Open(pair.serverEndpoint);
  pair.client->Poll(pair.clientEvents);  // the first ClientHello goes out
  pair.server->Poll(pair.serverEvents);
  ASSERT_EQ(pair.wire.size(), 2u);
  const Bytes firstHello = pair.wire[0].data;
  EXPECT_EQ(pair.server->sessionCount(), 0u) << "a ClientHello without a cookie creates no session";
  EXPECT_LE(pair.wire[1].data.size(), firstHello.size()) << "the cookie reply never amplifies";

  pair.client->Poll(pair.clientEvents);  // the ClientHello with the cookie
  pair.server->Poll(pair.serverEvents);
  // At least three, because the server may already have answered with one or more datagrams of its
  // own.
  ASSERT_GE(pair.wire.size(), 3u);
  const Bytes cookieHello = pair.wire[2].data;
  EXPECT_EQ(pair.server->sessionCount(), 1u);

  // Many strangers, the returned cookie replayed from another address, and a truncated hello: none
  // of them creates a session, and no reply is larger than what prompted it.
  struct Probe {
    Endpoint from;
    Bytes data;
  };
  std::vector<Probe> probes;
  for (uint16_t port = 1; port <= 50; ++port) probes.push_back({{0x0A0000F0u, port}, firstHello});
  // The cookie was issued to the client's endpoint. Coming from another one it must count as no
  // cookie, or one captured hello could create sessions for any number of addresses.
  probes.push_back({{0x0A0000F1u, 9}, cookieHello});
  // A DTLS record header takes 13 bytes and the handshake header 12, so a cut at 40 leaves only 15
  // bytes of the hello itself and ends inside its random field.
  probes.push_back({{0x0A0000F2u, 9}, Bytes(firstHello.begin(), firstHello.begin() + 40)});
  for (const auto& p : probes) {
    // Emptied for each probe, so the size check compares a reply with the very datagram that
    // prompted it. Injected datagrams do not appear on the wire, which leaves the server's replies
    // alone in it.
    pair.wire.clear();
    pair.network.Inject(p.from, pair.serverEndpoint, p.data);
    pair.server->Poll(pair.serverEvents);
    for (const auto& reply : pair.wire) {
      EXPECT_EQ(reply.to, p.from);
      EXPECT_LE(reply.data.size(), p.data.size());
    }
  }
  // The one session belongs to the real client. That client has not been polled since its second
  // hello, so its handshake is still open and no Opened event may exist.
  EXPECT_EQ(pair.server->sessionCount(), 1u);
  EXPECT_FALSE(Find(pair.serverEvents, LinkEventType::Opened));
}

TEST_F(DtlsInterfaceTest, GarbageToALiveSessionIsDroppedAndCounted) {
  DtlsPair pair(Pki(), Client());
  ASSERT_TRUE(pair.Connect());
  ASSERT_FALSE(pair.Deliver(true, Pattern(200)).empty());
  const Bytes record = pair.wire.back().data;  // an application record from the client

  auto flipped = record;
  // A single changed bit at the end is enough to make the record fail authentication.
  flipped.back() ^= 0x01;
  auto otherEpoch = record;
  // In a DTLS record header bytes 3 and 4 hold the epoch, so this changes its low byte and leaves
  // the rest of the record as it was.
  otherEpoch[4] = 7;
  // An alert in plain form must not end a session that already has keys, since anybody able to
  // imitate the peer's address could send one.
  const Bytes plaintextAlert = {21, 0xFE, 0xFD, 0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 2, 40};
  Bytes fakeHello = {22, 0xFE, 0xFD, 0, 0, 0, 0, 0, 0, 0, 1, 0, 60, 1};
  // The record header is 13 bytes and announces 60 more, so 73 makes the length agree. The
  // datagram is therefore rejected for its content and not simply as cut off.
  fakeHello.resize(73, 0xAB);
  const std::vector<std::pair<const char*, Bytes>> garbage = {
      {"random bytes", Pattern(64, 77)},
      {"empty datagram", {}},
      {"truncated record", Bytes(record.begin(), record.begin() + 20)},
      {"tampered ciphertext", flipped},
      {"replayed record", record},
      {"record of another epoch", otherEpoch},
      {"plaintext fatal alert", plaintextAlert},
      {"malformed ClientHello", fakeHello},
  };
  for (const bool toServer : {true, false}) {
    DtlsInterface& target = toServer ? *pair.server : *pair.client;
    std::vector<LinkEvent>& events = toServer ? pair.serverEvents : pair.clientEvents;
    // The source is the real peer's endpoint, so the datagram is assigned to the live session and
    // not treated as coming from a stranger.
    const Endpoint from = toServer ? pair.clientEndpoint() : pair.serverEndpoint;
    const Endpoint to = toServer ? pair.serverEndpoint : pair.clientEndpoint();
    for (const auto& [what, data] : garbage) {
      // The counter keeps growing over the session, so each entry is measured against the value
      // just before it.
      const uint64_t droppedBefore = target.counters().datagramsDropped;
      events.clear();
      pair.network.Inject(from, to, data);
      pair.PollBoth();
      EXPECT_TRUE(events.empty()) << what << (toServer ? " to server" : " to client");
      EXPECT_GT(target.counters().datagramsDropped, droppedBefore) << what;
    }
  }
  EXPECT_EQ(pair.server->sessionCount(), 1u);
  // Sending fresh data both ways shows that the garbage disturbed neither the keys nor the replay
  // tracking.
  EXPECT_EQ(pair.Deliver(true, Pattern(30, 5)), Pattern(30, 5));
  EXPECT_EQ(pair.Deliver(false, Pattern(31, 6)), Pattern(31, 6));
}

TEST_F(DtlsInterfaceTest, CloseReachesThePeerAsClosedByRemote) {
  for (const bool clientCloses : {true, false}) {
    DtlsPair pair(Pki(), Client());
    ASSERT_TRUE(pair.Connect());
    // The Opened events have to go, because the closing side is expected to end with no events at
    // all.
    pair.serverEvents.clear();
    pair.clientEvents.clear();
    if (clientCloses) {
      pair.client->Close(pair.clientLink);
    } else {
      pair.server->Close(pair.serverLink);
    }
    std::vector<LinkEvent>& peerEvents = clientCloses ? pair.serverEvents : pair.clientEvents;
    std::vector<LinkEvent>& ownEvents = clientCloses ? pair.clientEvents : pair.serverEvents;
    pair.Run([&] { return Find(peerEvents, LinkEventType::Closed) != nullptr; }, 10);
    const LinkEvent* closed = Find(peerEvents, LinkEventType::Closed);
    ASSERT_NE(closed, nullptr) << (clientCloses ? "client closes" : "server closes");
    EXPECT_EQ(closed->reason, DisconnectReason::ClosedByRemote);
    EXPECT_TRUE(ownEvents.empty()) << "no event for the side that closed";
    // Holds in both directions: the server drops the session when it closes and also when it
    // receives the client's goodbye.
    EXPECT_EQ(pair.server->sessionCount(), 0u);
  }
}

TEST_F(DtlsInterfaceTest, HandshakeSurvivesTheLossOfAnyOneDatagram) {
  // In order: ClientHello, cookie request, ClientHello with cookie, server flight, client key
  // exchange and Finished, server Finished (the last flight, which nobody times).
  for (int lost = 0; lost < 6; ++lost) {
    DtlsPair pair(Pki(), Client());
    int sent = 0;
    // Counts the datagrams of both ends together and loses exactly one, since the counter passes
    // each value once. With lost = 2 the datagrams 0 and 1 pass, 2 disappears and its
    // retransmission passes under a later number. Recovery depends on Run moving the clock.
    pair.lose = [&](bool, std::span<const uint8_t>) { return sent++ == lost; };
    ASSERT_TRUE(pair.Connect()) << "lost datagram " << lost;
    // Shows that the chosen datagram was really sent. Otherwise the round would pass without
    // having lost anything.
    EXPECT_GT(sent, lost);
    // A repeated flight must not announce the connection a second time.
    EXPECT_EQ(CountOf(pair.serverEvents, LinkEventType::Opened), 1u) << lost;
    EXPECT_EQ(pair.Deliver(true, Pattern(40)), Pattern(40)) << lost;
    EXPECT_EQ(pair.Deliver(false, Pattern(41)), Pattern(41)) << lost;
  }
}

TEST_F(DtlsInterfaceTest, ServerForgetsAPeerThatStallsMidHandshake) {
  DtlsPair pair(Pki(), Client());
  // The client falls silent after its ClientHello with the cookie.
  int clientSent = 0;
  // The && stops before the counter for server datagrams, so only the client's are counted. Its
  // first two pass, the plain hello and the one with the cookie, and everything from the third on
  // is lost.
  pair.lose = [&](bool fromServer, std::span<const uint8_t>) { return !fromServer && ++clientSent > 2; };
  pair.clientLink = pair.client->Open(pair.serverEndpoint);
  ASSERT_TRUE(pair.Run([&] { return pair.server->sessionCount() == 1; }));
  // Another 400 steps move the clock by up to 20, within which the server has to drop the
  // half-finished session without hearing from the client.
  EXPECT_TRUE(pair.Run([&] { return pair.server->sessionCount() == 0; }, 400));
  EXPECT_FALSE(Find(pair.serverEvents, LinkEventType::Opened));
}

TEST_F(DtlsInterfaceTest, VerifiedNewHandshakeFromTheSameAddressReplacesTheSession) {
  DtlsPair pair(Pki(), Client());
  ASSERT_TRUE(pair.Connect());
  // The client starts over and its goodbye is lost: the server still holds the old session.
  int sent = 0;
  // Only client datagrams advance the counter, so the first one, the goodbye for the old link, is
  // lost and the new handshake passes untouched.
  pair.lose = [&](bool fromServer, std::span<const uint8_t>) { return !fromServer && sent++ == 0; };
  // Without this the Opened events of the first handshake would satisfy the wait below at once.
  pair.serverEvents.clear();
  pair.clientEvents.clear();
  pair.clientLink = pair.client->Open(pair.serverEndpoint);
  ASSERT_TRUE(pair.Run([&] {
    return Find(pair.clientEvents, LinkEventType::Opened) && Find(pair.serverEvents, LinkEventType::Opened);
  }));
  // The server had no goodbye to go by, so this event has to come from the new handshake replacing
  // the old session. It lets the layer above clean up the old connection.
  const LinkEvent* closed = Find(pair.serverEvents, LinkEventType::Closed);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->reason, DisconnectReason::ClosedByRemote);
  EXPECT_EQ(pair.server->sessionCount(), 1u);
  // serverLink still holds the value from the first connection. It stays valid for the answer
  // below because the link follows from the client's unchanged endpoint.
  EXPECT_EQ(pair.Deliver(true, Pattern(12)), Pattern(12));
  EXPECT_EQ(pair.Deliver(false, Pattern(13)), Pattern(13));
}

TEST(DtlsOverUdpTest, HandshakeDataAndCloseOverLoopback) {
  const TestPki pki = MakeTestPki({}, {"127.0.0.1"});
  // This clock is not moved on, so timers driven by it stand still. The case relies on loopback
  // delivering every datagram the first time.
  engine::ManualClock clock;
  DtlsInterface server(std::make_unique<UdpInterface>(), SecureServerSettings{pki.serverChainPem, pki.serverKeyPem},
                       &clock);
  // Port 0 lets the system choose a free port, so the client has to ask the server for its real
  // endpoint after Bind.
  ASSERT_TRUE(server.Bind(Endpoint::Loopback(0)));
  ASSERT_TRUE(server.Listen());
  DtlsInterface client(std::make_unique<UdpInterface>(), SecureClientSettings{pki.caPem, "127.0.0.1"}, &clock);
  // The secured payload is smaller than that of the bare UDP interface, because each datagram also
  // has to hold the bytes DTLS adds.
  EXPECT_EQ(client.maxPayload(), UdpInterface().maxPayload() - 37);

  std::vector<LinkEvent> serverEvents, clientEvents;
  const auto pollUntil = [&](const std::function<bool()>& done) {
    // Real sockets need real time: 500 rounds of 2 ms give at least one second. The events are not
    // cleared between waits, which works because each side waits for any one event type only once.
    for (int i = 0; i < 500 && !done(); ++i) {
      server.Poll(serverEvents);
      client.Poll(clientEvents);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };

  const LinkId link = client.Open(server.localEndpoint());
  ASSERT_TRUE(pollUntil(
      [&] { return Find(clientEvents, LinkEventType::Opened) && Find(serverEvents, LinkEventType::Opened); }));
  // Copied out at once, since later polls add to the vector and can invalidate the pointer from
  // Find.
  const LinkId serverLink = Find(serverEvents, LinkEventType::Opened)->link;

  ASSERT_TRUE(client.Send(link, Pattern(client.maxPayload())));
  ASSERT_TRUE(pollUntil([&] { return Find(serverEvents, LinkEventType::Received) != nullptr; }));
  EXPECT_EQ(Find(serverEvents, LinkEventType::Received)->data, Pattern(client.maxPayload()));
  ASSERT_TRUE(server.Send(serverLink, Pattern(8)));
  ASSERT_TRUE(pollUntil([&] { return Find(clientEvents, LinkEventType::Received) != nullptr; }));
  EXPECT_EQ(Find(clientEvents, LinkEventType::Received)->data, Pattern(8));

  client.Close(link);
  ASSERT_TRUE(pollUntil([&] { return Find(serverEvents, LinkEventType::Closed) != nullptr; }));
  EXPECT_EQ(Find(serverEvents, LinkEventType::Closed)->reason, DisconnectReason::ClosedByRemote);
  EXPECT_EQ(server.sessionCount(), 0u);
}

}  // namespace
}  // namespace transport_test
