// The hello as the client's own ClientState::WriteHello writes it parses back to the same fields, and
// every malformed hello is rejected with its reason.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/transport/PacketWriter.h"
#include "replication/ClientState.h"
#include "server/HelloPacket.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using devserver::HelloPacket;
using devserver::PacketRejection;
using Bytes = std::vector<uint8_t>;

// 10.0.0.7 in the high half, as an issuing server writes it.
constexpr uint64_t kServerPart = 0x0A000007ull << 32;

// Gives each test cleared client statics and a preferences database in a temporary directory of
// its own. The destructor body runs before dir is destroyed, so the database is closed while its
// directory object still exists.
class HelloPacketTest : public test_support::EngineTest {
 protected:
  HelloPacketTest() {
    ClientState::ResetStatics();
    engine::Application::SetPersistentDataPath(dir.path());
    engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
  }
  ~HelloPacketTest() override {
    engine::PlayerPrefs::Close();
    ClientState::ResetStatics();
  }

  // The hello must fit into 2,048 bytes; the check on failed writes catches parameters that do
  // not. The written part is copied out because the buffer ends with this call.
  static Bytes Hello(ClientState& state, const ClientState::HelloParameters& parameters) {
    std::array<uint8_t, 2048> buffer{};
    PacketWriter writer(buffer);
    state.WriteHello(writer, parameters);
    EXPECT_FALSE(writer.HasFailedWrites());
    return {writer.Written().begin(), writer.Written().end()};
  }

  // A hello with an identity and two parameters.
  Bytes FullHello() {
    // The malformed cases below patch this hello at fixed offsets and rely on it having exactly
    // two parameters, so a change here has to be matched there.
    ClientState state;
    state.SetPlayerID(kServerPart | 42);
    return Hello(state, {{"Platform", "LinuxPlayer"}, {"Nickname", "Ann"}});
  }

  test_support::TempDir dir;
};

TEST_F(HelloPacketTest, ClientHellosParseBackToTheirFields) {
  struct Case {
    bool disconnect, restart;
    uint8_t joinAs;
    uint64_t playerID;
    int16_t request;
    uint64_t parsedPlayerID;  // a server part without a player number is not sent
  };
  // The rows cover every combination of the two flags. A disconnect gives request -1 and a restart
  // -2; with both set, as in the last row, the disconnect wins.
  const Case cases[] = {
      {false, false, ClientState::JoinFlag_RequestPlayer, 0, 0, 0},
      {false, true, ClientState::JoinFlag_RequestSpectator, kServerPart | 42, -2, kServerPart | 42},
      {true, false, ClientState::JoinFlag_RequestReplay, kServerPart, -1, 0},
      {true, true, ClientState::JoinFlag_RequestHighlights, 0xFFFFFFFFFFFFFFFFull, -1, 0xFFFFFFFFFFFFFFFFull},
  };
  const ClientState::HelloParameters parameters = {
      {"Platform", "LinuxPlayer"}, {"OS", ""}, {"Nickname", std::string(300, 'n')}, {"MegaPixels", "2.1"}};
  for (const Case& c : cases) {
    ClientState state;
    state.disconnectRequest = c.disconnect;
    state.restartHandshakeRequest = c.restart;
    ClientState::globalClientJoinAs = c.joinAs;
    // Zero stands for a client that was never given an identity, so the setter is not called at
    // all.
    if (c.playerID != 0) state.SetPlayerID(c.playerID);
    HelloPacket hello;
    ASSERT_EQ(devserver::ParseHello(Hello(state, parameters), hello), PacketRejection::None) << c.request;
    EXPECT_EQ(hello.request, c.request);
    EXPECT_EQ(hello.disconnectRequest(), c.request == -1);
    EXPECT_EQ(hello.restartHandshakeRequest(), c.request == -2);
    EXPECT_EQ(hello.appVersion, ClientState::GetAppVersion());
    EXPECT_EQ(hello.joinRequest, c.joinAs);
    EXPECT_EQ(hello.playerID, c.parsedPlayerID);
    ASSERT_EQ(hello.parameters.size(), parameters.size());
    // Only the keys are compared in the loop, because the values need not come back unchanged: the
    // 300-character nickname returns with 255.
    for (size_t i = 0; i < parameters.size(); ++i) {
      EXPECT_EQ(hello.parameters[i].first, parameters[i].first);
    }
    EXPECT_EQ(hello.parameters[1].second, "");
    EXPECT_EQ(*hello.Parameter("Nickname"), std::string(255, 'n'));  // the client cuts at 255 bytes
    EXPECT_EQ(*hello.Parameter("MegaPixels"), "2.1");
    // A missing key gives a null pointer, whereas a key sent with an empty value, such as "OS"
    // above, gives an empty string.
    EXPECT_EQ(hello.Parameter("Missing"), nullptr);
  }
}

TEST_F(HelloPacketTest, TextCutInsideACharacterReadsAsReplacement) {
  ClientState state;
  // 127 two-byte characters and one more: the client's cut at 255 bytes splits the last one.
  std::string nickname;
  for (int i = 0; i < 128; ++i) nickname += "\xC3\xA9";
  HelloPacket hello;
  ASSERT_EQ(devserver::ParseHello(Hello(state, {{"Nickname", nickname}}), hello), PacketRejection::None);
  // The first 127 characters fill 254 bytes, so byte 255 is a lone C3 without its second half. The
  // parser replaces it with the three-byte replacement character instead of rejecting the hello.
  EXPECT_EQ(*hello.Parameter("Nickname"), nickname.substr(0, 254) + "\xEF\xBF\xBD");
}

TEST_F(HelloPacketTest, MalformedHellosAreRejectedWithTheirReason) {
  const Bytes good = FullHello();
  HelloPacket hello;
  ASSERT_EQ(devserver::ParseHello(good, hello), PacketRejection::None);

  // Every shorter length is tried, zero included, so the end of the packet falls once inside or
  // just before each field.
  for (size_t length = 0; length < good.size(); ++length) {
    const Bytes cut(good.begin(), good.begin() + static_cast<long>(length));
    EXPECT_EQ(devserver::ParseHello(cut, hello), PacketRejection::TooShort) << "length " << length;
  }

  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    PacketRejection reason;
  };
  // Each row changes one byte of a valid hello. The request takes bytes 0 and 1, low byte first,
  // so FD with a zero high byte reads as 253, not as -3. A parameter count of 3 makes the parser
  // look for a pair past the end, while 1 leaves the second pair over as trailing bytes.
  const Case cases[] = {
      {"magic", 2, 'X', PacketRejection::BadMagic},
      {"magic last byte", 5, 'r', PacketRejection::BadMagic},
      {"request 1", 0, 1, PacketRejection::BadRequest},
      {"request 253", 0, 0xFD, PacketRejection::BadRequest},
      {"join request 4", 10, 4, PacketRejection::BadJoinRequest},
      {"join request 255", 10, 255, PacketRejection::BadJoinRequest},
      {"parameter count beyond the packet", 19, 3, PacketRejection::TooShort},
      {"parameter count below the packet", 19, 1, PacketRejection::TrailingBytes},
      {"key length beyond the packet", 20, 200, PacketRejection::TooShort},
  };
  for (const Case& c : cases) {
    // Works on a fresh copy, so that no row inherits the damage of the row before.
    Bytes bad = good;
    bad[c.at] = c.value;
    EXPECT_EQ(devserver::ParseHello(bad, hello), c.reason) << c.what;
  }

  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_EQ(devserver::ParseHello(trailing, hello), PacketRejection::TrailingBytes);

  // Garbage never parses and never reads outside the packet (the sanitizers watch the reads).
  std::mt19937 random(7);
  // The fixed seed makes each run try the same 2,000 buffers of 0 to 63 bytes. To parse, one would
  // have to contain the four magic bytes at offsets 2 to 5, among other conditions.
  for (int i = 0; i < 2000; ++i) {
    Bytes noise(random() % 64);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    EXPECT_NE(devserver::ParseHello(noise, hello), PacketRejection::None);
  }
}

TEST(RejectionCountersTest, CountsPerReasonAndInTotal) {
  devserver::RejectionCounters counters;
  EXPECT_EQ(counters.Total(), 0u);
  EXPECT_EQ(counters.Summary(), "");
  counters.Add(PacketRejection::TooShort);
  counters.Add(PacketRejection::TooShort);
  counters.Add(PacketRejection::TooManyEvents);
  counters.Add(PacketRejection::None);   // a parsed packet is no rejection
  counters.Add(PacketRejection::Count);  // nor is a value past the reasons
  EXPECT_EQ(counters.Count(PacketRejection::TooShort), 2u);
  EXPECT_EQ(counters.Count(PacketRejection::BadMagic), 0u);
  EXPECT_EQ(counters.Total(), 3u);
  // Reasons with a zero count are left out, which is also why the summary of fresh counters is
  // empty.
  EXPECT_EQ(counters.Summary(), "TooShort=2 TooManyEvents=1");

  // The set merges equal names, so its size matches the number of reasons only if each one, None
  // included, has a name of its own. A new reason that shares a name with another fails here.
  std::set<std::string> names;
  for (int i = 0; i < static_cast<int>(PacketRejection::Count); ++i) {
    names.insert(devserver::ToString(static_cast<PacketRejection>(i)));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(PacketRejection::Count));
}

}  // namespace
