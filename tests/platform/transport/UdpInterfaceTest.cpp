/*
 * Exercises the UDP interface with real sockets on loopback. A fixture provides a bound, listening
 * server and an unbound client; tests open links, send datagrams and then poll for the events that
 * should follow. They cover delivery both ways, the size limit, refused ports, closed links and a
 * port already in use. Since sockets deliver in their own time, the tests wait through a bounded
 * polling helper.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/services/LogCapture.h"
#include "platform/transport/UdpInterface.h"

namespace transport_test {
namespace {

using engine::transport::DatagramLink;
using engine::transport::Endpoint;
using engine::transport::LinkEvent;
using engine::transport::LinkEventType;
using engine::transport::LinkId;
using engine::transport::NetworkSettings;
using engine::transport::UdpInterface;

// Polls every interface until one reports an event of `type`; bounded so a lost datagram fails the test.
std::optional<LinkEvent> PollFor(LinkEventType type, std::vector<UdpInterface*> interfaces) {
  // 500 rounds with a 2 ms pause give a datagram at least one second to arrive.
  for (int i = 0; i < 500; ++i) {
    for (UdpInterface* udp : interfaces) {
      // Events of other types, and those behind the match in the same batch, are dropped. A test
      // must therefore wait for events in the order they occur and cannot come back for one it
      // skipped.
      std::vector<LinkEvent> events;
      udp->Poll(events);
      for (auto& e : events) {
        if (e.type == type) return std::move(e);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

// Values count up from the seed and wrap at 256, so with seed 1 the byte at index 255 is 0.
// Different seeds tell a reply from a request.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i);
  return v;
}

// A port nobody listens on: bound once to learn a free port, then closed.
uint16_t ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000001u);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // getsockname reads this as the room available and writes back the size it used, so it must be
  // set before the call.
  socklen_t length = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(s);
  // The socket address holds the port in network byte order, while Endpoint takes it in host
  // order.
  return ntohs(a.sin_port);
}

class UdpInterfaceTest : public ::testing::Test {
 protected:
  // The system picks the port, so the real one is known only after Bind. A failed assertion here
  // keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(server.Bind(Endpoint::Loopback(0)));
    ASSERT_TRUE(server.Listen());
    serverEndpoint = server.localEndpoint();
    ASSERT_NE(serverEndpoint.port, 0);
  }

  // Must stay above the two interfaces: members are initialised in declaration order, and both are
  // built from it.
  NetworkSettings settings;
  UdpInterface server{settings};
  UdpInterface client{settings};
  Endpoint serverEndpoint;
};

TEST_F(UdpInterfaceTest, DatagramsTravelBothWaysBetweenClientAndBoundServer) {
  const LinkId link = client.Open(serverEndpoint);
  // The link id can be computed from the remote endpoint alone. That lets the server answer a
  // sender for which it never called Open.
  EXPECT_EQ(link, DatagramLink(serverEndpoint));
  const auto opened = PollFor(LinkEventType::Opened, {&client});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->link, link);

  const auto request = Bytes(100);
  ASSERT_TRUE(client.Send(link, request));
  const auto atServer = PollFor(LinkEventType::Received, {&server});
  ASSERT_TRUE(atServer);
  EXPECT_EQ(atServer->data, request);
  EXPECT_EQ(atServer->remote, client.localEndpoint());
  EXPECT_EQ(atServer->link, DatagramLink(atServer->remote));

  // The server answers the stateless link it was given.
  const auto reply = Bytes(settings.maxMessageSize, 7);
  ASSERT_TRUE(server.Send(atServer->link, reply));
  const auto atClient = PollFor(LinkEventType::Received, {&client});
  ASSERT_TRUE(atClient);
  EXPECT_EQ(atClient->link, link);
  EXPECT_EQ(atClient->data, reply);
}

TEST_F(UdpInterfaceTest, OversizedDatagramsAreDroppedAndCounted) {
  // A sender with a larger limit stands in for a peer that ignores ours.
  NetworkSettings large;
  // Allows sending both one byte over the server's limit and 200 over, the sender's own maximum.
  large.maxMessageSize = settings.maxMessageSize + 200;
  UdpInterface sender(large);
  const LinkId link = sender.Open(serverEndpoint);
  ASSERT_TRUE(PollFor(LinkEventType::Opened, {&sender}));

  for (const size_t size : {size_t(settings.maxMessageSize + 1), size_t(settings.maxMessageSize + 200)}) {
    ASSERT_TRUE(sender.Send(link, Bytes(size)));
  }
  // Sent last as a marker: once it has been received, the two oversized datagrams before it should
  // have been dealt with, so the drop counter can be checked.
  ASSERT_TRUE(sender.Send(link, Bytes(3)));
  const auto received = PollFor(LinkEventType::Received, {&server});
  ASSERT_TRUE(received);
  EXPECT_EQ(received->data, Bytes(3)) << "only the datagram within the limit arrives";
  EXPECT_EQ(server.counters().datagramsDropped, 2u);

  // Our own oversized sends are refused before they reach the wire.
  const LinkId own = client.Open(serverEndpoint);
  EXPECT_FALSE(client.Send(own, Bytes(settings.maxMessageSize + 1)));
  EXPECT_EQ(client.counters().sendFailures, 1u);
}

TEST_F(UdpInterfaceTest, RefusedPortFailsTheLinkAsRetryable) {
  engine::LogCapture capture;
  const Endpoint closed = Endpoint::Loopback(ClosedPort());
  const LinkId link = client.Open(closed);
  ASSERT_TRUE(PollFor(LinkEventType::Opened, {&client}));
  // Sending succeeds because UDP gets no answer at that point. The refusal comes back afterwards
  // as an ICMP error and surfaces as a Failed event from a poll.
  ASSERT_TRUE(client.Send(link, Bytes(20)));

  const auto failed = PollFor(LinkEventType::Failed, {&client});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->link, link);
  EXPECT_TRUE(failed->retryable);
  EXPECT_FALSE(client.Send(link, Bytes(20))) << "a failed link is gone";

  // Opening again works and reaches a live server as usual.
  const LinkId again = client.Open(serverEndpoint);
  ASSERT_TRUE(PollFor(LinkEventType::Opened, {&client}));
  ASSERT_TRUE(client.Send(again, Bytes(5)));
  EXPECT_TRUE(PollFor(LinkEventType::Received, {&server}));
}

TEST_F(UdpInterfaceTest, ClosedLinkReportsNothingMore) {
  const LinkId link = client.Open(serverEndpoint);
  // Closed before the first poll, while the Opened event is still waiting to be reported.
  client.Close(link);
  std::vector<LinkEvent> events;
  client.Poll(events);
  EXPECT_TRUE(events.empty()) << "the pending Opened of a closed link is withdrawn";
  EXPECT_FALSE(client.Send(link, Bytes(4)));
}

TEST(UdpInterfaceBindTest, SecondBindToTheSamePortFails) {
  engine::LogCapture capture;
  UdpInterface first;
  ASSERT_TRUE(first.Bind(Endpoint::Loopback(0)));
  UdpInterface second;
  // Uses the exact address and port that the first interface still holds. The failure must be
  // logged, and Listen must then fail too because nothing is bound.
  EXPECT_FALSE(second.Bind(first.localEndpoint()));
  EXPECT_TRUE(capture.Contains("cannot bind"));
  EXPECT_FALSE(second.Listen());
}

}  // namespace
}  // namespace transport_test
