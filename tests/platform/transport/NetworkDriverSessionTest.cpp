// Session tokens, replacing sessions, amplification and hostile input, with packets forged on the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/transport/PacketFormat.h"
#include "support/TransportFixture.h"

namespace engine::transport {
namespace {

using test_support::StandardPipelines;
using test_support::TransportPeer;
using test_support::TransportTest;
using Bytes = std::vector<uint8_t>;

constexpr auto kind = [](PacketKind k) { return static_cast<uint8_t>(k); };

// Forges the start of a packet: kind, token, number, and for Data and Ack the pipeline id as a
// tenth byte. For other kinds the pipeline argument is dropped, so a caller adds any further
// fields right behind the packet number.
Bytes Header(PacketKind k, uint32_t token, uint32_t number, uint8_t pipeline = 0) {
  Bytes bytes;
  PutHeader(bytes, k, token, number);
  if (k == PacketKind::Data || k == PacketKind::Ack) bytes.push_back(pipeline);
  return bytes;
}

Bytes Request(uint32_t token, uint32_t number) {
  Bytes bytes = Header(PacketKind::ConnectRequest, token, number);
  PutU32(bytes, kProtocolId);
  bytes.resize(kConnectRequestSize, 0);
  return bytes;
}

Bytes Fragment(uint32_t token, uint32_t number, FragmentHeader header, size_t pieceSize) {
  Bytes bytes = Header(PacketKind::Data, token, number, StandardPipelines::kFragmented);
  PutFragmentHeader(bytes, header);
  bytes.resize(bytes.size() + pieceSize, 0x5A);
  return bytes;
}

// A client connected to the server, its token and endpoint known, as an on-path observer would know them.
class DriverSessionTest : public TransportTest {
 protected:
  // Builds a new network, server and client and connects them, so a table-driven test can call it
  // once per case and start each from a first session. Pointers and handles from the previous case
  // are void afterwards. sent has to be emptied before connecting, or the token could be read from
  // an earlier case's request.
  void Establish() {
    peers.clear();
    sent.clear();
    UseNetwork({});
    AddServer();
    client = &AddClient();
    connection = ConnectClient(*client);
    clientEndpoint = client->driver->localEndpoint();
    token = GetU32(SentFrom(clientEndpoint, kind(PacketKind::ConnectRequest)).at(0).data, 1);
    remote = server->accepted.at(0);
  }

  // Sends as the client's endpoint without going through its driver. The driver's own packet
  // numbers don't move on, so forged packets use numbers the client has not reached, such as 150,
  // unless a replay is wanted.
  void InjectToServer(const Bytes& bytes) { InjectToServer(bytes, clientEndpoint); }
  void InjectToServer(const Bytes& bytes, const Endpoint& from) {
    network->Inject(from, server->driver->localEndpoint(), bytes);
  }

  // The packets of `kind` the server sent to `to`.
  size_t ServerSent(const Endpoint& to, PacketKind k) const {
    size_t count = 0;
    for (const auto& s : SentFrom(server->driver->localEndpoint(), kind(k))) count += s.to == to ? 1 : 0;
    return count;
  }

  // A message each way on `pipeline` still gets through.
  void ExpectStillWorks(uint8_t pipeline, const std::string& what) {
    // Counts taken before sending keep messages from earlier in the test from satisfying the wait.
    // The ASSERTs return from this helper only, so the calling test goes on to its next check even
    // after a failed send.
    const size_t serverHad = server->Messages(pipeline).size();
    const size_t clientHad = client->Messages(pipeline).size();
    ASSERT_GT(Send(*client, pipeline, connection, Pattern(30, 1)), 0) << what;
    ASSERT_GT(Send(*server, pipeline, remote, Pattern(30, 2)), 0) << what;
    EXPECT_TRUE(RunUntil(
        [&] { return server->Messages(pipeline).size() > serverHad && client->Messages(pipeline).size() > clientHad; },
        100))
        << what;
  }

  // Set by Establish and null until then. Of the handles below, connection is the client's and
  // remote the server's for one and the same session, and each is passed only to its own side's
  // driver.
  TransportPeer* client = nullptr;
  NetworkConnection connection;
  NetworkConnection remote;
  Endpoint clientEndpoint;
  uint32_t token = 0;
};

TEST_F(DriverSessionTest, ConnectRequestsFromAKnownPeer) {
  struct Case {
    const char* what;
    std::vector<std::pair<bool, uint32_t>> requests;  // (new token?, packet number), each confirmed if new
    size_t acceptsSent;
    size_t connectionsAccepted;
    bool oldSessionEnds;
  };
  // Establish has already used up one request, one accept and one accepted connection. acceptsSent
  // counts only what comes after it, while connectionsAccepted includes it, so a replacement gives
  // 1 and 2. Number 0 under the old token was spent by the client's first request and draws
  // nothing; number 50 is new and draws the accept again.
  const Case cases[] = {
      {"lost accept: same token again", {{false, 50}}, 1, 1, false},
      {"replayed request", {{false, 0}}, 0, 1, false},
      {"new token replaces the session at once", {{true, 0}}, 1, 2, true},
      {"old token after the replacement is ignored", {{true, 0}, {false, 60}}, 1, 2, true},
  };
  for (const auto& c : cases) {
    Establish();
    const uint32_t newToken = token ^ 0x5A5A5A5Au;
    const size_t acceptsBefore = ServerSent(clientEndpoint, PacketKind::ConnectAccept);
    for (const auto& [fresh, number] : c.requests) {
      InjectToServer(Request(fresh ? newToken : token, number));
      // The accept alone doesn't hand the application a connection; a further packet with the new
      // token confirms it. The heartbeat takes the next number, since the request has used up its
      // own under this token.
      if (fresh) InjectToServer(Header(PacketKind::Heartbeat, newToken, number + 1));
      Step(3);
    }
    EXPECT_EQ(ServerSent(clientEndpoint, PacketKind::ConnectAccept) - acceptsBefore, c.acceptsSent) << c.what;
    EXPECT_EQ(server->accepted.size(), c.connectionsAccepted) << c.what;
    EXPECT_EQ(server->DisconnectReason().has_value(), c.oldSessionEnds) << c.what;
    if (c.oldSessionEnds) {
      EXPECT_EQ(*server->DisconnectReason(), static_cast<uint8_t>(DisconnectReason::ClosedByRemote)) << c.what;
      EXPECT_EQ(server->events.back().connection, remote) << c.what;
      EXPECT_EQ(server->driver->GetConnectionState(server->accepted.back()), ConnectionState::Connected) << c.what;
    } else {
      EXPECT_EQ(server->driver->GetConnectionState(remote), ConnectionState::Connected) << c.what;
    }
  }
}

// Whatever a stranger sends, the server never answers with more bytes than it got, and a spoofed
// request draws nothing later (no heartbeats, no goodbye) because its session is never confirmed.
TEST_F(DriverSessionTest, RepliesToStrangersAreNeverLargerThanWhatTheySent) {
  Establish();
  Bytes wrongProtocol = Request(77, 0);
  wrongProtocol[kCommonHeaderSize] ^= 0xFF;
  Bytes shortRequest = Request(78, 0);
  shortRequest.pop_back();
  Bytes garbage = Pattern(1400, 9);
  garbage[0] = 0xEE;
  // Each list goes out from a port of its own, 2000 for the first and 2001 for the second, so
  // replies can be set against the bytes that drew them. The heartbeat bears the live token but
  // comes from the wrong endpoint, which must not be enough to draw a reply.
  const std::vector<std::vector<Bytes>> inputs = {
      {Request(0x1234, 0)},
      {Request(0x1235, 0), Request(0x1235, 1), Request(0x1235, 2), Request(0x1235, 2)},
      {wrongProtocol},
      {shortRequest},
      {Request(0, 0)},
      {Header(PacketKind::Heartbeat, token, 900)},
      {Header(PacketKind::Disconnect, 5, 0)},
      {garbage},
      {Bytes{1}},
  };
  std::map<uint16_t, size_t> received;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Endpoint stranger{0x0A090000u, static_cast<uint16_t>(2000 + i)};
    for (const Bytes& bytes : inputs[i]) {
      InjectToServer(bytes, stranger);
      received[stranger.port] += bytes.size();
      Step();
    }
  }
  Step(500, 0.1);  // past heartbeat and disconnect time-outs
  std::map<uint16_t, size_t> answered;
  std::map<uint16_t, size_t> packets;
  for (const auto& s : sent) {
    if (s.from == server->driver->localEndpoint() && s.to.address == 0x0A090000u) {
      answered[s.to.port] += s.data.size();
      ++packets[s.to.port];
      EXPECT_EQ(s.data[0], kind(PacketKind::ConnectAccept)) << s.to.ToString();
    }
  }
  for (const auto& [port, bytes] : answered) EXPECT_LE(bytes, received[port]) << port;
  EXPECT_EQ(packets[2000], 1u);
  EXPECT_EQ(packets[2001], 3u);  // one accept per request; the replayed one gets none
  // Two of the nine ports were answered. answered gains an entry only when a reply was sent, so
  // this shows that the other seven inputs drew silence.
  EXPECT_EQ(answered.size(), 2u);
  EXPECT_TRUE(server->accepted.size() == 1);  // unconfirmed sessions are never offered
}

// Requests from 20,000 forged endpoints: the server keeps only the newest unconfirmed sessions, up to
// the cap, and only for a client's connect span; the real client carries on and a newest one can
// still confirm.
TEST_F(DriverSessionTest, AFloodOfRequestsCostsABoundedNumberOfShortLivedSessions) {
  constexpr uint32_t kFlood = 20000;
  constexpr uint32_t kFirstToken = 0x100000;
  Establish();
  const auto forged = [](uint32_t i) { return Endpoint{0x0B000000u + i, 4000}; };
  const size_t cap = static_cast<size_t>(settings.maxUnconfirmedSessions);
  size_t most = 0;
  for (uint32_t i = 0; i < kFlood; ++i) {
    InjectToServer(Request(kFirstToken + i, 0), forged(i));
    if (i % 500 == 499) {
      Step();
      most = std::max(most, server->driver->sessionCount());
    }
  }
  EXPECT_EQ(most, cap + 1);  // the real client's session and the newest unconfirmed ones

  // Both heartbeats are numbered 1, following request 0 of their sessions. The first forged
  // session has been pushed out by later ones, so its heartbeat finds nothing to confirm; the last
  // one is still held, which makes two accepted connections with the real client.
  InjectToServer(Header(PacketKind::Heartbeat, kFirstToken, 1), forged(0));
  InjectToServer(Header(PacketKind::Heartbeat, kFirstToken + kFlood - 1, 1), forged(kFlood - 1));
  Step();
  EXPECT_EQ(server->accepted.size(), 2u) << "the oldest was forgotten, the newest confirms";
  ExpectStillWorks(StandardPipelines::kReliable, "after the flood");

  // Seconds a client would keep trying: the time-out of one attempt times the number of attempts.
  // The division by 1000.0 keeps fractions, and the extra step below makes up for the cast
  // rounding down.
  const double unconfirmedLife = settings.connectTimeoutMS / 1000.0 * settings.maxConnectAttempts;
  Step(static_cast<int>(unconfirmedLife / kStep) + 1);
  EXPECT_EQ(server->driver->sessionCount(), 2u);
}

// Each hostile datagram is dropped and counted; the live connection carries on as if nothing happened.
TEST_F(DriverSessionTest, HostileDatagramsAreDroppedAndCounted) {
  struct Case {
    const char* what;
    // Gets one genuine packet of each sort, captured from the client in this case's session, to
    // alter or repeat. Cases that forge from nothing read token through this when called, after
    // Establish has set it.
    std::function<Bytes(const Bytes& unreliable, const Bytes& reliable)> make;
    bool fromStranger = false;
  };
  // A cut at 7 bytes falls inside the 9-byte common header, and one at 13 leaves 3 of the 8 bytes
  // of the reliable header after the 10-byte data header.
  const Case cases[] = {
      {"garbage",
       [](const Bytes&, const Bytes&) {
         Bytes b = Pattern(60, 3);
         b[0] = 0xEE;
         return b;
       }},
      {"empty", [](const Bytes&, const Bytes&) { return Bytes{}; }},
      {"truncated header", [](const Bytes& u, const Bytes&) { return Bytes(u.begin(), u.begin() + 7); }},
      {"truncated reliable header", [](const Bytes&, const Bytes& r) { return Bytes(r.begin(), r.begin() + 13); }},
      {"wrong token",
       [](const Bytes& u, const Bytes&) {
         Bytes b = u;
         b[2] ^= 0x40;
         return b;
       }},
      {"replayed unreliable", [](const Bytes& u, const Bytes&) { return u; }},
      {"replayed reliable", [](const Bytes&, const Bytes& r) { return r; }},
      {"oversized",
       [](const Bytes& u, const Bytes&) {
         Bytes b = u;
         b.resize(1401, 0);
         // Overwrites the low byte of the packet number, so the packet isn't a replay and its size
         // is left as the reason to drop it.
         b[5] = 200;
         return b;
       }},
      {"unknown pipeline", [this](const Bytes&, const Bytes&) { return Header(PacketKind::Data, token, 150, 9); }},
      {"ack on an unreliable pipeline",
       [this](const Bytes&, const Bytes&) {
         Bytes b = Header(PacketKind::Ack, token, 151, StandardPipelines::kUnpipelined);
         PutAckState(b, {});
         return b;
       }},
      {"data from a stranger", [](const Bytes& u, const Bytes&) { return u; }, true},
  };
  for (const auto& c : cases) {
    Establish();
    // A frame apart, so that each goes out as a packet of its own rather than in one batch.
    ASSERT_GT(Send(*client, StandardPipelines::kUnpipelined, connection, Pattern(20, 5)), 0);
    Step();
    ASSERT_GT(Send(*client, StandardPipelines::kReliable, connection, Pattern(20, 6)), 0);
    ASSERT_TRUE(RunUntil([&] { return server->Messages(StandardPipelines::kReliable).size() == 1; }));
    Bytes unreliable;
    Bytes reliable;
    // Sorts the captured packets by pipeline id, the byte after the common header. Only the kind
    // Data is looked at, so two messages sharing a batch would leave both buffers empty and stop
    // the test below.
    for (const auto& s : SentFrom(clientEndpoint, kind(PacketKind::Data))) {
      (s.data[kCommonHeaderSize] == StandardPipelines::kReliable ? reliable : unreliable) = s.data;
    }
    ASSERT_FALSE(unreliable.empty() || reliable.empty());
    const size_t eventsBefore = server->events.size();
    const uint64_t droppedBefore = server->driver->counters().packetsDropped;

    InjectToServer(c.make(unreliable, reliable), c.fromStranger ? Endpoint{0x0A0900FFu, 5} : clientEndpoint);
    Step();
    // Exactly one, so a datagram is neither passed over in silence nor counted twice. The
    // unchanged event count below also shows that a replayed reliable message isn't delivered
    // again.
    EXPECT_EQ(server->driver->counters().packetsDropped - droppedBefore, 1u) << c.what;
    EXPECT_EQ(server->events.size(), eventsBefore) << c.what;
    EXPECT_EQ(server->driver->GetConnectionState(remote), ConnectionState::Connected) << c.what;
    ExpectStillWorks(StandardPipelines::kUnpipelined, c.what);
    ExpectStillWorks(StandardPipelines::kFragmentedReliable, c.what);
  }
}

// A batch is taken whole or not at all: one entry that would be dropped alone drops the batch, the sound
// entries before it included, and the connection carries on.
TEST_F(DriverSessionTest, BatchWithABadEntryIsDroppedWhole) {
  auto entry = [](PacketKind k, uint8_t pipeline, const Bytes& rest) {
    Bytes out;
    // The length counts the pipeline id and what follows, not the kind byte: {0xAB, 0xCD} gives
    // length 3, then kind, pipeline and the two bytes.
    PutU16(out, static_cast<uint16_t>(1 + rest.size()));
    out.push_back(kind(k));
    out.push_back(pipeline);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  };
  Bytes reliable;  // sequence 0 of the client's reliable pipeline, nothing received yet
  PutReliableHeader(reliable, {0, {}});
  reliable.push_back(0x33);
  Bytes cutLength = entry(PacketKind::Data, StandardPipelines::kUnpipelined, {1, 2});
  // The length still says 3 while only the pipeline id and one byte remain.
  cutLength.pop_back();
  struct Case {
    const char* what;
    Bytes second;
    bool delivered;
  };
  const Case cases[] = {
      {"sound entries (the control)", entry(PacketKind::Data, StandardPipelines::kReliable, reliable), true},
      {"unknown pipeline", entry(PacketKind::Data, 9, {1}), false},
      {"ack on an unreliable pipeline", entry(PacketKind::Ack, StandardPipelines::kUnpipelined, Bytes(6, 0)), false},
      {"truncated reliable header", entry(PacketKind::Data, StandardPipelines::kReliable, {0, 0, 0}), false},
      {"truncated fragment header", entry(PacketKind::Data, StandardPipelines::kFragmented, {0, 0}), false},
      {"length past the end", cutLength, false},
      {"heartbeat as an entry", entry(PacketKind::Heartbeat, 0, {}), false},
  };
  for (const auto& c : cases) {
    Establish();
    Bytes batch = Header(PacketKind::Batch, token, 150);
    // Sound in every case and placed first, so a server that delivered entries as it went would be
    // caught by the check on kUnpipelined.
    const Bytes first = entry(PacketKind::Data, StandardPipelines::kUnpipelined, {0xAB, 0xCD});
    batch.insert(batch.end(), first.begin(), first.end());
    batch.insert(batch.end(), c.second.begin(), c.second.end());
    const uint64_t droppedBefore = server->driver->counters().packetsDropped;
    InjectToServer(batch);
    Step();
    EXPECT_EQ(server->driver->counters().packetsDropped - droppedBefore, c.delivered ? 0u : 1u) << c.what;
    EXPECT_EQ(server->Messages(StandardPipelines::kUnpipelined).size(), c.delivered ? 1u : 0u) << c.what;
    EXPECT_EQ(server->Messages(StandardPipelines::kReliable).size(), c.delivered ? 1u : 0u) << c.what;
    EXPECT_EQ(server->driver->GetConnectionState(remote), ConnectionState::Connected) << c.what;
    // Left out for the control, where the forged entry has used up reliable sequence 0. The client
    // knows nothing of that and would send its own first message under the same sequence, which
    // the server would take for a duplicate.
    if (!c.delivered) ExpectStillWorks(StandardPipelines::kReliable, c.what);
  }
}

// Only a broken reassembly or a violated reliable window ends the peer's connection, with
// ProtocolError here and a goodbye that the peer sees as ClosedByRemote.
TEST_F(DriverSessionTest, ProtocolViolationsEndTheConnection) {
  struct Case {
    const char* what;
    std::function<std::vector<Bytes>(uint32_t token)> make;
  };
  const Case cases[] = {
      {"reliable sequence beyond the window",
       [](uint32_t t) {
         Bytes b = Header(PacketKind::Data, t, 150, StandardPipelines::kReliable);
         // The client has sent nothing reliable yet, so sequence 0 is due and 32 lies too far
         // ahead.
         PutReliableHeader(b, {32, {}});
         b.push_back(1);
         return std::vector<Bytes>{b};
       }},
      {"ack for messages never sent",
       [](uint32_t t) {
         Bytes b = Header(PacketKind::Ack, t, 150, StandardPipelines::kReliable);
         // The server has sent no reliable message in this session, so there is nothing numbered
         // 10 to acknowledge.
         PutAckState(b, {10, 0});
         return std::vector<Bytes>{b};
       }},
      {"fragment counts disagree",
       [](uint32_t t) {
         return std::vector<Bytes>{Fragment(t, 150, {9, 0, 3}, 10), Fragment(t, 151, {9, 1, 4}, 10)};
       }},
      {"reassembly over capacity",
       [](uint32_t t) {
         std::vector<Bytes> fragments;
         // Thirteen pieces of 1380 bytes come to 17,940 while 7 of the 20 fragments are still to
         // come, so the limit is passed before the message is whole.
         for (uint8_t i = 0; i < 13; ++i) fragments.push_back(Fragment(t, 150u + i, {9, i, 20}, 1380));
         return fragments;
       }},
      {"ordered fragments out of order",
       [](uint32_t t) {
         Bytes b = Header(PacketKind::Data, t, 150, StandardPipelines::kFragmentedReliable);
         PutReliableHeader(b, {0, {}});
         // Index 1 of 2 arrives under the first reliable sequence. The reliable stage hands
         // messages on in order, so a missing index 0 can't turn up later.
         PutFragmentHeader(b, {0, 1, 2});
         b.push_back(1);
         return std::vector<Bytes>{b};
       }},
  };
  for (const auto& c : cases) {
    Establish();
    // Warnings of earlier cases could name the same endpoint and satisfy the log check below.
    log.Clear();
    for (const Bytes& bytes : c.make(token)) InjectToServer(bytes);
    ASSERT_TRUE(RunUntil([&] { return server->DisconnectReason().has_value(); }, 10)) << c.what;
    EXPECT_EQ(*server->DisconnectReason(), static_cast<uint8_t>(DisconnectReason::ProtocolError)) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, clientEndpoint.ToString())) << c.what;
    ASSERT_TRUE(RunUntil([&] { return client->DisconnectReason().has_value(); }, 10)) << c.what;
    EXPECT_EQ(*client->DisconnectReason(), static_cast<uint8_t>(DisconnectReason::ClosedByRemote)) << c.what;
  }
}

}  // namespace
}  // namespace engine::transport
