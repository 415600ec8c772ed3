// WebSocket links on real loopback sockets: plain and TLS, both roles, and what hostile or broken peers
// can (not) do to a server.

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/WebSocketInterface.h"
#include "support/TestCertificates.h"

namespace transport_test {
namespace {

using namespace std::chrono_literals;
using namespace engine::transport;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Upper bound on polls spent waiting for loopback traffic; with the pause between polls this is far
// more than any exchange needs, so only a hang runs out.
constexpr int kMaxPolls = 5000;
constexpr auto kPollPause = 1ms;

using Bytes = std::vector<uint8_t>;

// Byte i is seed + 7i modulo 256, so Pattern(3, 1) is 1, 8, 15. Since 7 is odd the bytes repeat
// only after 256, and two seeds that differ give different bytes at every index. That way a
// message that is cut, shifted or swapped with another fails the comparison.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// One interface and everything it reported so far.
struct Node {
  // May be null: a test resets it to make an interface go away, and PumpUntil then skips the node
  // while its events stay readable.
  std::unique_ptr<WebSocketInterface> net;
  std::vector<LinkEvent> events;

  // Passing kNoLink counts the event on every link. A real id narrows the count to that link.
  size_t Count(LinkEventType type, LinkId link = kNoLink) const {
    size_t count = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (const auto& event : events) count += event.type == type && (link == kNoLink || event.link == link);
    return count;
  }
  // The pointer leads into `events`, so it is good only until the next poll appends to that
  // vector. Callers read it right after a wait has ended.
  const LinkEvent* First(LinkEventType type, LinkId link = kNoLink) const {
    for (const auto& event : events) {
      if (event.type == type && (link == kNoLink || event.link == link)) return &event;
    }
    return nullptr;
  }
  // Ids come in the order the links opened, so back() is the newest. Links that have closed since
  // are still listed.
  std::vector<LinkId> OpenedLinks() const {
    std::vector<LinkId> links;
    for (const auto& event : events) {
      if (event.type == LinkEventType::Opened) links.push_back(event.link);
    }
    return links;
  }
  std::vector<Bytes> Messages(LinkId link) const {
    std::vector<Bytes> messages;
    for (const auto& event : events) {
      if (event.type == LinkEventType::Received && event.link == link) messages.push_back(event.data);
    }
    return messages;
  }
};

// A bare TCP connection to the server, for bytes no WebSocket peer would send; `from` is the loopback
// address it comes from (any 127.x.y.z), so tests can play several peers.
class RawConnection {
 public:
  // Connecting blocks; the socket becomes non-blocking only afterwards, so that ClosedByServer can
  // look for data without stalling the single thread that also polls the server. Binding to port 0
  // fixes the source address and leaves the choice of port to the system.
  explicit RawConnection(uint16_t port, uint32_t from = 0x7F000001) : socket_(io_) {
    socket_.open(tcp::v4());
    socket_.bind(tcp::endpoint(asio::ip::address_v4(from), 0));
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    socket_.non_blocking(true);
  }
  // Throws on a socket error, which fails the test that called it.
  void Write(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Reads what the server sent so far; true once it has closed the connection.
  bool ClosedByServer() {
    char discard[1024];
    for (;;) {
      boost::system::error_code ec;
      // On an error `read` is 0, so the append below adds nothing. Would-block means the server is
      // merely quiet, while any other error, an orderly end as well as a reset, counts as closed.
      // Asking again after that still gives true, so waits may call this repeatedly.
      const size_t read = socket_.read_some(asio::buffer(discard), ec);
      received_.append(discard, read);
      if (ec == asio::error::would_block) return false;
      if (ec) return true;
    }
  }
  // Holds only what earlier ClosedByServer calls have read, so a test must call that first, even
  // when it does not care about the result.
  const std::string& received() const { return received_; }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  std::string received_;
};

// A client frame as a WebSocket peer writes it: FIN set, masked with a fixed key unless `masked` is false.
std::string Frame(uint8_t opcode, const std::string& payload, bool masked = true) {
  const uint8_t mask[4] = {0x11, 0x22, 0x33, 0x44};
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);
  frame += static_cast<char>((masked ? 0x80 : 0) | payload.size());  // payloads here stay below 126
  if (masked) frame.append(reinterpret_cast<const char*>(mask), 4);
  for (size_t i = 0; i < payload.size(); ++i) {
    frame += masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i];
  }
  return frame;
}

// A complete, valid upgrade; the empty line at its end finishes the request head. A raw connection
// that sends it becomes an open link on a plain server, after which the test can write any frame
// by hand.
constexpr const char* kUpgradeRequest =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

class WebSocketInterfaceTest : public ::testing::Test {
 protected:
  // Made on first use, so plain tests never pay for generating keys. It is then kept for the whole
  // test, because servers and clients must share one CA to accept each other.
  const test_support::TestPki& pki() {
    if (pki_.caPem.empty()) pki_ = test_support::MakeTestPki({"localhost"}, {"127.0.0.1"});
    return pki_;
  }

  // Binding to port 0 lets the system pick a free port, so tests do not collide. Clients therefore
  // have to ask localEndpoint() where to connect.
  Node& Server(bool secure, NetworkSettings s = {}) {
    auto net = secure ? std::make_unique<WebSocketInterface>(
                            s, SecureServerSettings{pki().serverChainPem, pki().serverKeyPem}, &clock)
                      : std::make_unique<WebSocketInterface>(s, &clock);
    EXPECT_TRUE(net->Bind(Endpoint::Loopback(0)));
    EXPECT_TRUE(net->Listen());
    EXPECT_NE(net->localEndpoint().port, 0);
    return Add(std::move(net));
  }

  // A secure client trusts the test CA and expects the name "localhost", which is one of the names
  // the server's certificate is made for.
  Node& Client(bool secure, NetworkSettings s = {}) {
    if (!secure) return Add(std::make_unique<WebSocketInterface>(s, &clock));
    return SecureClient(SecureClientSettings{pki().caPem, "localhost"}, s);
  }

  Node& SecureClient(const SecureClientSettings& secure, NetworkSettings s = {}) {
    return Add(std::make_unique<WebSocketInterface>(s, secure, &clock));
  }

  Node& Add(std::unique_ptr<WebSocketInterface> net) {
    nodes_.push_back(Node{std::move(net), {}});
    return nodes_.back();
  }

  // Polls every node until `done` holds; false when the polls ran out.
  bool PumpUntil(const std::function<bool()>& done) {
    // Every node is polled before `done` is asked, so even a condition that already holds costs
    // one round. All interfaces run on this one thread and see each other's traffic only through
    // these rounds. The manual clock does not move here, so a test that waits for a timeout must
    // advance it itself.
    for (int poll = 0; poll < kMaxPolls; ++poll) {
      for (auto& node : nodes_) {
        if (node.net) node.net->Poll(node.events);
      }
      if (done()) return true;
      std::this_thread::sleep_for(kPollPause);
    }
    return false;
  }

  // The two ends number their links on their own, so the same connection has one id at the client
  // and another at the server.
  struct Pair {
    LinkId client = kNoLink;
    LinkId server = kNoLink;
  };
  // Opens a link from `client` to `server` and waits until both ends report it.
  Pair Connect(Node& client, Node& server) {
    // The server may already have links, so success is one more than before rather than a fixed
    // count. The newest opened link is then taken as this client's, which holds only while no
    // other peer is connecting to the same server.
    const size_t serverOpened = server.Count(LinkEventType::Opened);
    Pair pair;
    pair.client = client.net->Open(server.net->localEndpoint());
    EXPECT_NE(pair.client, kNoLink);
    EXPECT_TRUE(PumpUntil([&] {
      return client.Count(LinkEventType::Opened, pair.client) == 1 &&
             server.Count(LinkEventType::Opened) == serverOpened + 1;
    }));
    if (server.Count(LinkEventType::Opened) > serverOpened) pair.server = server.OpenedLinks().back();
    return pair;
  }

  // A message each way on an established pair.
  void ExpectRoundTrip(Node& client, Node& server, Pair pair) {
    const size_t atServer = server.Messages(pair.server).size();
    const size_t atClient = client.Messages(pair.client).size();
    ASSERT_TRUE(client.net->Send(pair.client, Pattern(10, 1)));
    ASSERT_TRUE(server.net->Send(pair.server, Pattern(20, 2)));
    ASSERT_TRUE(PumpUntil([&] {
      return server.Messages(pair.server).size() == atServer + 1 && client.Messages(pair.client).size() == atClient + 1;
    }));
    EXPECT_EQ(server.Messages(pair.server).back(), Pattern(10, 1));
    EXPECT_EQ(client.Messages(pair.client).back(), Pattern(20, 2));
  }

  // Declared before nodes_ and so destroyed after it, because every interface holds a pointer to
  // this clock.
  engine::ManualClock clock;
  engine::LogCapture log;
  std::deque<Node> nodes_;  // a deque keeps references to earlier nodes valid

 private:
  test_support::TestPki pki_;
};

// --- plain and TLS alike ---

class WebSocketBothKindsTest : public WebSocketInterfaceTest, public ::testing::WithParamInterface<bool> {};

// Runs each TEST_P twice, with false for plain and true for TLS, and names the runs Plain and Tls
// in the test output.
INSTANTIATE_TEST_SUITE_P(PlainAndTls, WebSocketBothKindsTest, ::testing::Values(false, true),
                         [](const auto& kind) { return kind.param ? std::string("Tls") : std::string("Plain"); });

TEST_P(WebSocketBothKindsTest, MessagesFlowBothWaysWholeAndInOrder) {
  Node& server = Server(GetParam());
  Node& client = Client(GetParam());
  EXPECT_TRUE(client.net->isReliable());
  EXPECT_EQ(client.net->maxPayload(), 1400u);

  const Pair pair = Connect(client, server);
  ASSERT_NE(pair.server, kNoLink);
  // Only the address is compared here, since the client's port is picked by the system. The
  // client, in contrast, must report the exact endpoint it was told to open.
  EXPECT_EQ(server.First(LinkEventType::Opened)->remote.address, Endpoint::Loopback(0).address);
  EXPECT_EQ(client.First(LinkEventType::Opened)->remote, server.net->localEndpoint());

  // Sizes up to the largest message, sent without polling in between so writes queue up.
  const std::vector<size_t> sizes = {1, 2, 125, 126, 127, 1000, 1399, 1400};
  // 125, 126 and 127 straddle the point where a WebSocket frame switches from a one-byte length to
  // a longer form. Client seeds start at 0 and server seeds at 100, so no message can pass for one
  // of the other direction. All eight sends per side must fit in the default send queue.
  for (size_t i = 0; i < sizes.size(); ++i) {
    ASSERT_TRUE(client.net->Send(pair.client, Pattern(sizes[i], static_cast<uint8_t>(i))));
    ASSERT_TRUE(server.net->Send(pair.server, Pattern(sizes[i], static_cast<uint8_t>(100 + i))));
  }
  ASSERT_TRUE(PumpUntil([&] {
    return server.Messages(pair.server).size() == sizes.size() && client.Messages(pair.client).size() == sizes.size();
  }));
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(server.Messages(pair.server)[i], Pattern(sizes[i], static_cast<uint8_t>(i))) << i;
    EXPECT_EQ(client.Messages(pair.client)[i], Pattern(sizes[i], static_cast<uint8_t>(100 + i))) << i;
  }
  EXPECT_EQ(server.First(LinkEventType::Received)->remote.address, Endpoint::Loopback(0).address);
  EXPECT_EQ(server.net->counters().datagramsDropped, 0u);
  EXPECT_EQ(client.Count(LinkEventType::Closed) + server.Count(LinkEventType::Closed), 0u);
}

// Covers the three ways a link can end from the view of the side that did not end it. All three
// report ClosedByRemote, so `retryable` is what tells a deliberate close from a lost server.
TEST_P(WebSocketBothKindsTest, EndingALinkReachesThePeerAfterWhatWasQueued) {
  enum class Ending { ServerCloses, ClientCloses, ServerDestroyed };
  struct Case {
    const char* name;
    Ending ending;
    bool retryable;  // a close is final; a stream that just broke may be re-established
  };
  const Case cases[] = {
      {"server closes", Ending::ServerCloses, false},
      {"client closes", Ending::ClientCloses, false},
      {"server goes away", Ending::ServerDestroyed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroys the interfaces of the previous case, so event counts start from zero. References to
    // the old nodes dangle from here on, which is why each pass makes its own.
    nodes_.clear();
    Node& server = Server(GetParam());
    Node& client = Client(GetParam());
    const Pair pair = Connect(client, server);
    ASSERT_NE(pair.server, kNoLink);

    Node& closer = c.ending == Ending::ClientCloses ? client : server;
    Node& peer = c.ending == Ending::ClientCloses ? server : client;
    const LinkId closerLink = c.ending == Ending::ClientCloses ? pair.client : pair.server;
    const LinkId peerLink = c.ending == Ending::ClientCloses ? pair.server : pair.client;

    if (c.ending == Ending::ServerDestroyed) {
      // The node itself stays in nodes_ with a null interface, so `server` and `closer` remain
      // valid references.
      server.net.reset();
    } else {
      // Still queued when Close comes: the driver's goodbye is among the last messages.
      ASSERT_TRUE(closer.net->Send(closerLink, Pattern(300, 8)));
      ASSERT_TRUE(closer.net->Send(closerLink, Pattern(300, 9)));
      // Nothing is polled between the two sends and this call, so both messages are still waiting.
      // Close must deliver them first, yet refuse new ones at once, as the next line checks.
      closer.net->Close(closerLink);
      EXPECT_FALSE(closer.net->Send(closerLink, Pattern(3, 1)));
    }
    ASSERT_TRUE(PumpUntil([&] { return peer.Count(LinkEventType::Closed, peerLink) == 1; }));
    const LinkEvent& closed = *peer.First(LinkEventType::Closed, peerLink);
    EXPECT_EQ(closed.reason, DisconnectReason::ClosedByRemote);
    EXPECT_EQ(closed.retryable, c.retryable);
    if (c.ending != Ending::ServerDestroyed) {
      // Comparing the whole list shows that both messages arrived in order and that the refused
      // third one did not.
      EXPECT_EQ(peer.Messages(peerLink), (std::vector<Bytes>{Pattern(300, 8), Pattern(300, 9)}));
      EXPECT_EQ(closer.Count(LinkEventType::Closed), 0u);  // no event for a link closed locally
    }
  }
}

// --- one server, many peers ---

TEST_F(WebSocketInterfaceTest, ManyClientsEachGetTheirOwnLink) {
  constexpr int kClients = 8;
  Node& server = Server(false);
  std::vector<Node*> clients;
  std::vector<Pair> pairs;
  for (int i = 0; i < kClients; ++i) {
    // The pointer survives later additions because nodes_ is a deque. With a vector, growing would
    // leave the earlier ones dangling.
    clients.push_back(&Client(false));
    // Clients connect one after the other, since Connect takes the server's newest link to be the
    // one it has just opened.
    pairs.push_back(Connect(*clients.back(), server));
    ASSERT_NE(pairs.back().server, kNoLink);
  }
  for (int i = 0; i < kClients; ++i)
    ASSERT_TRUE(clients[i]->net->Send(pairs[i].client, Bytes{static_cast<uint8_t>(i)}));
  ASSERT_TRUE(PumpUntil([&] { return server.Count(LinkEventType::Received) == kClients; }));
  // Each server link answers with what it heard, so a mix-up of links shows at the client.
  for (const auto& pair : pairs) {
    // Client i sent the single byte i, so the size check below also catches two messages landing
    // on one link while the total of eight still adds up.
    const auto heard = server.Messages(pair.server);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(server.net->Send(pair.server, heard[0]));
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (int i = 0; i < kClients; ++i) {
      if (clients[i]->Messages(pairs[i].client).empty()) return false;
    }
    return true;
  }));
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(clients[i]->Messages(pairs[i].client), std::vector<Bytes>{Bytes{static_cast<uint8_t>(i)}}) << i;
  }
}

// --- TLS checks ---

TEST_F(WebSocketInterfaceTest, ServerCertificateMustChainToTheGivenCaAndCarryTheName) {
  struct Case {
    const char* name;  // the server name the client checks
    bool otherCa;
    bool opens;
  };
  const Case cases[] = {
      {"localhost", false, true},
      {"127.0.0.1", false, true},
      {"elsewhere.example", false, false},
      {"127.0.0.2", false, false},
      {"localhost", true, false},
      {"LOCALHOST", false, true},  // DNS names compare without case
      {"host", false, false},      // a prefix of the certificate's name is not that name
  };
  Node& server = Server(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.otherCa ? " (other CA)" : ""));
    Node& client = SecureClient({c.otherCa ? pki().otherCaPem : pki().caPem, c.name});
    const LinkId link = client.net->Open(server.net->localEndpoint());
    // Waits for either outcome, so a case that goes the wrong way fails on the checks below at
    // once instead of running out of polls.
    ASSERT_TRUE(
        PumpUntil([&] { return client.Count(LinkEventType::Opened) + client.Count(LinkEventType::Failed) > 0; }));
    if (c.opens) {
      EXPECT_EQ(client.Count(LinkEventType::Opened, link), 1u);
      continue;
    }
    // A certificate that does not fit will not fit next time either, so the failure is reported as
    // final, unlike a refused connection.
    const LinkEvent* failed = client.First(LinkEventType::Failed, link);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->reason, DisconnectReason::AuthenticationFailure);
    EXPECT_FALSE(failed->retryable);
  }
  // The server only ever saw the peers that passed.
  EXPECT_TRUE(PumpUntil([&] { return server.Count(LinkEventType::Opened) == 3; }));
}

TEST_F(WebSocketInterfaceTest, UnusableTlsSettingsRefuseEveryAttempt) {
  struct Case {
    const char* what;
    SecureClientSettings secure;
  };
  // The explicit length of 15 covers the 9 letters of localhost, the NUL and the 5 characters
  // after it. Without it the string would end at the NUL and become the valid name "localhost".
  const Case cases[] = {
      {"empty server name", {pki().caPem, ""}},
      {"name with a NUL", {pki().caPem, std::string("localhost\0.evil", 15)}},
      {"CA that is not PEM", {"not a certificate", "localhost"}},
      {"no CA", {"", "localhost"}},
  };
  Node& server = Server(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    Node& client = SecureClient(c.secure);
    // Exactly one error is logged by constructing the client, before any attempt is made, hence
    // the Clear above it in each pass.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "WebSocket TLS client"), 1u);
    // Open still hands out a link id with unusable settings. The refusal comes as a Failed event
    // from a later poll, so callers handle it like any other failed attempt.
    const LinkId link = client.net->Open(server.net->localEndpoint());
    ASSERT_TRUE(PumpUntil([&] { return client.Count(LinkEventType::Failed, link) == 1; }));
    EXPECT_EQ(client.First(LinkEventType::Failed, link)->reason, DisconnectReason::AuthenticationFailure);
    EXPECT_FALSE(client.First(LinkEventType::Failed, link)->retryable);
  }
  EXPECT_EQ(server.Count(LinkEventType::Opened), 0u);

  // A server whose key does not belong to its certificate cannot listen.
  const auto other = test_support::MakeTestPki({"localhost"}, {});
  WebSocketInterface badServer({}, SecureServerSettings{pki().serverChainPem, other.serverKeyPem}, &clock);
  // Bind is where the mismatch shows, so such a server never gets as far as listening.
  EXPECT_FALSE(badServer.Bind(Endpoint::Loopback(0)));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "WebSocket TLS server could not load"));
}

TEST_F(WebSocketInterfaceTest, TlsClientAgainstPlainServerFailsAsRetryableAttempt) {
  Node& server = Server(false);
  Node& client = Client(true);
  const LinkId link = client.net->Open(server.net->localEndpoint());
  ASSERT_TRUE(PumpUntil([&] { return client.Count(LinkEventType::Failed, link) == 1; }));
  // The peer gave no certificate to reject, so unlike the failures of authentication this attempt
  // may be repeated.
  EXPECT_TRUE(client.First(LinkEventType::Failed, link)->retryable);
  EXPECT_EQ(server.Count(LinkEventType::Opened), 0u);
}

// --- failed attempts ---

TEST_F(WebSocketInterfaceTest, RefusedConnectIsARetryableFailedAttempt) {
  uint16_t closedPort = 0;
  {
    asio::io_context io;
    // Port 0 makes the system choose a free port, which has to be read while the acceptor is
    // alive. Leaving the block closes it, so a connect to that port is refused.
    tcp::acceptor probe(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    closedPort = probe.local_endpoint().port();
  }  // nothing listens there any more
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "tls" : "plain");
    Node& client = Client(secure);
    const LinkId link = client.net->Open(Endpoint::Loopback(closedPort));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(LinkEventType::Failed, link) == 1; }));
    EXPECT_TRUE(client.First(LinkEventType::Failed, link)->retryable);
    EXPECT_EQ(client.Count(LinkEventType::Opened), 0u);
  }
}

// --- sending ---

TEST_F(WebSocketInterfaceTest, SendRefusesWhatCannotBeQueued) {
  NetworkSettings small;
  small.sendQueueCapacity = 4;
  Node& server = Server(false, small);
  Node& client = Client(false, small);
  const Pair pair = Connect(client, server);
  ASSERT_NE(pair.server, kNoLink);

  EXPECT_FALSE(client.net->Send(pair.client, Pattern(1401, 0)));      // larger than a message may be
  EXPECT_FALSE(client.net->Send(pair.client + 1000, Pattern(5, 0)));  // no such link
  // Nothing is polled in this loop, so no message leaves the queue. With a capacity of 4 the sends
  // 0 to 3 are taken and the next one is refused.
  for (int i = 0; i < small.sendQueueCapacity; ++i) {
    EXPECT_TRUE(client.net->Send(pair.client, Pattern(100, static_cast<uint8_t>(i)))) << i;
  }
  EXPECT_FALSE(client.net->Send(pair.client, Pattern(100, 50)));  // the queue is full
  // The three are the oversized message, the unknown link and the full queue; each kind of refusal
  // counts once.
  EXPECT_EQ(client.net->counters().sendFailures, 3u);

  // What was queued arrives and the queue takes messages again.
  ASSERT_TRUE(PumpUntil([&] { return server.Messages(pair.server).size() == 4; }));
  EXPECT_EQ(server.Messages(pair.server)[3], Pattern(100, 3));
  ExpectRoundTrip(client, server, pair);

  // A link still opening takes nothing yet.
  Node& late = Client(false, small);
  // No poll follows, so the connection cannot have finished opening when Send is tried.
  const LinkId opening = late.net->Open(server.net->localEndpoint());
  EXPECT_FALSE(late.net->Send(opening, Pattern(5, 0)));
}

// --- hostile and broken peers ---

TEST_F(WebSocketInterfaceTest, OversizedMessageClosesOnlyThatLink) {
  NetworkSettings roomy;
  // Only the offender's limit is raised. Its own Send then accepts 1401 bytes, one more than the
  // server's default of 1400, so it is the receiving side that has to object.
  roomy.maxMessageSize = 4000;
  Node& server = Server(false);
  Node& offender = Client(false, roomy);
  Node& bystander = Client(false);
  const Pair bad = Connect(offender, server);
  const Pair good = Connect(bystander, server);
  ASSERT_NE(bad.server, kNoLink);
  ASSERT_NE(good.server, kNoLink);

  ASSERT_TRUE(offender.net->Send(bad.client, Pattern(1401, 0)));
  ASSERT_TRUE(PumpUntil([&] {
    return server.Count(LinkEventType::Closed, bad.server) == 1 && offender.Count(LinkEventType::Closed) == 1;
  }));
  // The side that found the fault reports ProtocolError, while the offender only learns that the
  // other end closed.
  EXPECT_EQ(server.First(LinkEventType::Closed, bad.server)->reason, DisconnectReason::ProtocolError);
  EXPECT_EQ(offender.First(LinkEventType::Closed)->reason, DisconnectReason::ClosedByRemote);
  EXPECT_TRUE(server.Messages(bad.server).empty());

  ExpectRoundTrip(bystander, server, good);
  EXPECT_EQ(server.Count(LinkEventType::Closed), 1u);
}

TEST_F(WebSocketInterfaceTest, GarbageOnThePortClosesOnlyThatConnection) {
  std::string noise;
  for (int i = 0; i < 256; ++i) noise += static_cast<char>(255 - i);
  // Each entry ends with an empty line, which is where an HTTP request head ends. The TLS bytes
  // contain zeros, so their length of 11 is given; otherwise the string would stop at the first of
  // them.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"binary noise", noise + "\r\n\r\n"},
      {"HTTP request without upgrade", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
      {"TLS hello on the plain port", std::string("\x16\x03\x01\x00\x2f\x01\x00\x00\x2b\x03\x03", 11) + "\r\n\r\n"},
      {"upgrade of another version",
       "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n"},
  };
  Node& server = Server(false);
  Node& client = Client(false);
  const Pair pair = Connect(client, server);
  ASSERT_NE(pair.server, kNoLink);

  // Each refused connection raises the server's drop counter by exactly one, so it must read 1, 2,
  // 3 and 4 after the four cases.
  uint64_t dropped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection raw(server.net->localEndpoint().port);
    raw.Write(c.bytes);
    ASSERT_TRUE(PumpUntil([&] { return raw.ClosedByServer(); }));
    EXPECT_EQ(server.net->counters().datagramsDropped, ++dropped);
    EXPECT_EQ(raw.received().find("101 Switching"), std::string::npos);
    ExpectRoundTrip(client, server, pair);
  }
  // The one opened link belongs to the proper client. Connections that never finish the handshake
  // produce neither Opened nor Closed events.
  EXPECT_EQ(server.OpenedLinks().size(), 1u);
  EXPECT_EQ(server.Count(LinkEventType::Closed) + client.Count(LinkEventType::Closed), 0u);
}

TEST_F(WebSocketInterfaceTest, FramesARealPeerWouldNotSend) {
  struct Case {
    const char* what;
    std::string frame;
    bool linkSurvives;
  };
  const Case cases[] = {
      {"text message", Frame(0x1, "hello"), true},
      {"unmasked client frame", Frame(0x2, "abc", false), false},
      {"reserved opcode", Frame(0x3, "abc"), false},
      {"continuation without a start", Frame(0x0, "abc"), false},
  };
  Node& server = Server(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t opened = server.Count(LinkEventType::Opened);
    RawConnection raw(server.net->localEndpoint().port);
    raw.Write(kUpgradeRequest);
    ASSERT_TRUE(PumpUntil([&] { return server.Count(LinkEventType::Opened) == opened + 1; }));
    const LinkId link = server.OpenedLinks().back();
    const uint64_t droppedBefore = server.net->counters().datagramsDropped;

    // Sent in one write, so the valid frame is already there when the odd one is handled. It
    // arrives as a message if the link goes on and must be ignored if the link is being closed.
    raw.Write(c.frame + Frame(0x2, "after"));
    if (c.linkSurvives) {
      ASSERT_TRUE(PumpUntil([&] { return server.Messages(link).size() == 1; }));
      EXPECT_EQ(server.Messages(link)[0], (Bytes{'a', 'f', 't', 'e', 'r'}));
      // Text is not delivered but counted as dropped, and the link carries on with the next binary
      // frame.
      EXPECT_EQ(server.net->counters().datagramsDropped, droppedBefore + 1);
      EXPECT_EQ(server.Count(LinkEventType::Closed, link), 0u);
    } else {
      // The server answers with a close frame and waits for the peer to hang up; this one never does.
      ASSERT_TRUE(PumpUntil([&] {
        // Called only for its reading, which fills received(). The byte 0x88 is the start of a
        // close frame, FIN plus opcode 8, and cannot come from the HTTP reply before it, which is
        // ASCII.
        raw.ClosedByServer();
        return raw.received().find('\x88') != std::string::npos;
      }));
      EXPECT_EQ(server.Count(LinkEventType::Closed, link), 0u);
      // Advancing by exactly the timeout must be enough, so the limit counts as reached at that
      // moment and not only once it has passed.
      clock.Advance(WebSocketInterface::kCloseTimeoutSeconds);
      ASSERT_TRUE(PumpUntil([&] { return server.Count(LinkEventType::Closed, link) == 1; }));
      EXPECT_EQ(server.First(LinkEventType::Closed, link)->reason, DisconnectReason::ProtocolError);
      EXPECT_TRUE(server.Messages(link).empty());
    }
  }
}

TEST_F(WebSocketInterfaceTest, ClosedLinkLetsGoOfAPeerThatNeverAnswers) {
  Node& server = Server(false);
  RawConnection raw(server.net->localEndpoint().port);
  raw.Write(kUpgradeRequest);
  ASSERT_TRUE(PumpUntil([&] { return server.Count(LinkEventType::Opened) == 1; }));
  server.net->Close(server.OpenedLinks().back());
  ASSERT_TRUE(PumpUntil([&] {
    raw.ClosedByServer();
    return raw.received().find('\x88') != std::string::npos;
  }));
  // The close frame is out, but the TCP connection stays up to give the peer its chance to answer.
  // Only the timeout below ends it.
  EXPECT_FALSE(raw.ClosedByServer());
  clock.Advance(WebSocketInterface::kCloseTimeoutSeconds);
  ASSERT_TRUE(PumpUntil([&] { return raw.ClosedByServer(); }));
  // The server closed this link itself, so even the timeout brings no Closed event.
  EXPECT_EQ(server.Count(LinkEventType::Closed), 0u);
}

// Whoever holds idle connections open only pushes out its own oldest ones: a real client from the same
// address gets in at once, a handshake under way from another address is never touched, and when many
// addresses fill every place the oldest of all goes.
TEST_F(WebSocketInterfaceTest, IdleConnectionsPushOutOnlyTheOldestPendingHandshakes) {
  constexpr uint32_t kAttacker = 0x7F000001;  // 127.0.0.1, where the real client comes from too
  constexpr uint32_t kNeighbour = 0x7F000002;
  constexpr size_t kIdle = 200;
  Node& server = Server(false);
  const uint16_t port = server.net->localEndpoint().port;
  // Connects before all the idle ones and so is the oldest handshake of all. That it survives
  // shows the limit is applied per address and not by age alone.
  RawConnection neighbour(port, kNeighbour);
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (size_t i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<RawConnection>(port, kAttacker));
  const size_t kept = WebSocketInterface::kMaxPendingHandshakesPerAddress;
  // The newest `kept` connections stay and the rest are dropped. If the limit were 32, for
  // instance, 168 would go: indexes 0 to 167.
  ASSERT_TRUE(PumpUntil([&] { return server.net->counters().datagramsDropped == kIdle - kept; }));
  // The counter moves on the server before the closing reaches the other end. Waiting for the last
  // one pushed out makes the exact check of all 200 below reliable.
  ASSERT_TRUE(PumpUntil([&] { return idle[kIdle - kept - 1]->ClosedByServer(); }));
  for (size_t i = 0; i < kIdle; ++i) EXPECT_EQ(idle[i]->ClosedByServer(), i < kIdle - kept) << i;
  EXPECT_FALSE(neighbour.ClosedByServer());

  Node& client = Client(false);
  const Pair pair = Connect(client, server);
  ASSERT_NE(pair.server, kNoLink);
  ExpectRoundTrip(client, server, pair);
  neighbour.Write(kUpgradeRequest);
  // The two are the real client and the neighbour, whose handshake could still be completed after
  // the flood.
  ASSERT_TRUE(PumpUntil([&] { return server.Count(LinkEventType::Opened) == 2; }));

  // One address each, as many as there are places plus one: the oldest of all go, which are the idle
  // ones still waiting from before, then the first of these.
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (uint32_t i = 0; i < WebSocketInterface::kMaxPendingHandshakes + 1; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(port, 0x7F000100 + i));
  }
  ASSERT_TRUE(PumpUntil([&] { return crowd.front()->ClosedByServer(); }));
  for (size_t i = 0; i < kIdle; ++i) EXPECT_TRUE(idle[i]->ClosedByServer()) << i;
  for (size_t i = 1; i < crowd.size(); ++i) EXPECT_FALSE(crowd[i]->ClosedByServer()) << i;

  // Still idle when their time is up: every one is closed.
  clock.Advance(WebSocketInterface::kHandshakeTimeoutSeconds);
  // The manual clock stood still while the crowd connected, so all of them reach the timeout
  // together with a single advance. Connections skipped by the early return are read in a later
  // round.
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& raw : crowd) {
      if (!raw->ClosedByServer()) return false;
    }
    return true;
  }));
}

}  // namespace
}  // namespace transport_test
