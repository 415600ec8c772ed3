// The client's session state and its two packets, written into a plain PacketWriter: the hello, the
// per-frame state packet (numbering, time codes, flags, settings, camera, FOV/aspect until acknowledged,
// events), the version number and the player id forms and preferences.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "diagnostics/ClientStats.h"
#include "events/EventChatMessage.h"
#include "events/EventResetFrameCount.h"
#include "events/EventWorldSize.h"
#include "events/SceneEvent.h"
#include "events/VantrelSyncReceiver.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/transport/PacketWriter.h"
#include "replication/BitPacker.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace VantrelSync;

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets in the state packet before the optional blocks.
constexpr size_t kFlags = 4;
// The settings block, when sent, starts here and pushes the camera back by its 12 bytes; without
// it the camera itself starts here. Offsets built on this constant hold only when the test knows
// which of the two is present.
constexpr size_t kAfterFlags = 5;
// Header, lossy camera and an input block without optional bytes.
constexpr size_t kSmallestStatePacket = 5 + 12 + 4;
// A server address for identities: 192.168.0.1.
constexpr uint64_t kServer = 0xC0A80001ull << 32;

// Reads the low byte first. There is no bounds check, so the caller must know that at + 1 lies
// inside the packet; several tests assert the size first for that reason.
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
// The same 16 bits taken as signed, so FF FF reads as -1, the value that marks a disconnect
// request.
int16_t I16(const Bytes& b, size_t at) { return static_cast<int16_t>(U16(b, at)); }
// The upper half is widened before the shift; as a promoted int, a half such as 0xC0A8 would be
// shifted into the sign bit. The bytes 01 00 A8 C0 give 0x0001 and 0xC0A8, joined to 0xC0A80001.
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16); }
// Copies the bit pattern instead of casting a pointer, which would break the aliasing and
// alignment rules.
float F32(const Bytes& b, size_t at) {
  const uint32_t bits = U32(b, at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Gives each test a fresh ClientState, a private preferences file and reset process-wide statics.
// The State() and Hello() helpers run the real writers on a local buffer and hand back the written
// bytes, so tests check the wire format by offset. The members are built before the constructor
// body runs and destroyed after the destructor body, so the resets happen while state already, and
// still, exists.
class ClientStateTest : public test_support::EngineTest {
 protected:
  ClientStateTest() {
    // Comes before the path is set because ResetAll also resets Application, which holds that
    // path.
    ResetAll();
    engine::Application::SetPersistentDataPath(dir.path());
    engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
  }
  ~ClientStateTest() override {
    // The database has to be closed here: dir is destroyed only after this body, and the file must
    // not be open by then.
    engine::PlayerPrefs::Close();
    ResetAll();
  }

  // These statics outlive a test when several run in one process. Tests here change the join
  // flags, the global settings, the lossless camera switch and the world bounds, and rely on this
  // to undo it. A test that changes another class's statics needs that class added here.
  static void ResetAll() {
    ClientState::ResetStatics();
    ClientCore::ResetStatics();
    ClientStats::ResetStatics();
    SceneState::ResetStatics();
    EventWorldSize::ResetStatics();
    engine::Application::ResetStatics();
    engine::Screen::ResetStatics();
    engine::SystemInfo::ResetStatics();
  }

  // A camera whose values match what was last sent, so packets carry no FOV/aspect block.
  engine::Camera* AttachCamera(float fov = 60, float aspect = 1.5f) {
    engine::GameObject* go = engine::GameObject::Create("ClientCamera");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetFieldOfView(fov);
    camera->SetAspect(aspect);
    state.SetClientCamera(go);
    state.clientCamLastFOV = fov;
    state.clientCamLastAspect = aspect;
    return camera;
  }

  // Every call is a real send as far as state is concerned: it advances the packet number, moves
  // lastGameTimeSent and takes events off the queue. Call it once per packet meant, and keep the
  // result if several checks need it. The 512 bytes leave room for the largest packet built
  // through it, 21 + 1 + 255 = 277.
  Bytes State(bool allowSettings = false) {
    std::array<uint8_t, 512> buffer{};
    PacketWriter writer(buffer);
    state.WriteState(writer, allowSettings);
    EXPECT_FALSE(writer.HasFailedWrites());
    return {writer.Written().begin(), writer.Written().end()};
  }

  // Uses a larger buffer than State() because each parameter value may take up to 256 bytes with
  // its length. The bytes are copied out, as the buffer ends with the call.
  Bytes Hello(const ClientState::HelloParameters& parameters = {}) {
    std::array<uint8_t, 2048> buffer{};
    PacketWriter writer(buffer);
    state.WriteHello(writer, parameters);
    EXPECT_FALSE(writer.HasFailedWrites());
    return {writer.Written().begin(), writer.Written().end()};
  }

  test_support::TempDir dir;
  ClientState state;
};

// Major, minor and patch sit at bits 20, 10 and 0, so plain integer comparison orders versions as
// long as the lower parts stay below 1024.
TEST_F(ClientStateTest, VersionNumbers) {
  struct Case {
    const char* version;
    uint32_t number;
  };
  // Parts are combined with OR, not added: for 1.1024.0, 1024 << 10 is 1 << 20, the bit that major
  // 1 has already set, so the result stays 1 << 20 where a sum would give 2 << 20. Spaces around a
  // part and a leading plus sign are accepted.
  const Case cases[] = {
      {"1.2.3", (1u << 20) | (2u << 10) | 3u},
      {"2.5", (2u << 20) | (5u << 10)},
      {"", 0},
      {"7", 7u << 20},
      {"1.2.3.4", (1u << 20) | (2u << 10) | 3u},  // a fourth part is ignored
      {"1.x.3", (1u << 20) | 3u},                 // a part that is no number counts as 0
      {"1..3", (1u << 20) | 3u},
      {" 4 .+5.6", (4u << 20) | (5u << 10) | 6u},
      {"1.1024.0", 1u << 20},  // not masked: 1024 spills into the major field
      {"0.0.99999999999", 0},  // beyond 32 bits is no number
  };
  for (const Case& c : cases) EXPECT_EQ(ClientState::VersionToUInt(c.version), c.number) << c.version;
  // 1 << 20 is 1048576 and 2 << 10 is 2048; with the 3 that makes 1050627.
  EXPECT_TRUE(log.Contains("VersionToUInt: 1.2.3 => 1050627"));
}

TEST_F(ClientStateTest, PlayerIdTextForms) {
  struct Case {
    uint64_t id;
    const char* shortForm;
    const char* longForm;
  };
  // The upper 32 bits are the server's IPv4 address, highest byte first, and the lower 32 the
  // player number. Both halves print as unsigned, so all ones becomes 4294967295 and not -1; the
  // long form adds the whole 64-bit value.
  const Case cases[] = {
      {0, "0@0.0.0.0", "0@0.0.0.0 (0)"},
      {kServer | 42, "42@192.168.0.1", "42@192.168.0.1 (13882345855664521258)"},
      {0xFFFFFFFFFFFFFFFFull, "4294967295@255.255.255.255", "4294967295@255.255.255.255 (18446744073709551615)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClientState::PlayerIDToShortString(c.id), c.shortForm);
    EXPECT_EQ(ClientState::PlayerIDToLongString(c.id), c.longForm);
  }
}

TEST_F(ClientStateTest, PlayerIdSetterPersistsOnlyChanges) {
  state.SetPlayerID(kServer | 0xFFFFFFF0u);
  // Preferences hold signed 32-bit integers, so the id is stored as two keys and large halves turn
  // negative: 0xFFFFFFF0 is 4294967280 unsigned and -16 signed. Code that reads them back must
  // cast to unsigned before joining the halves.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerID"), -16);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ServerID"), static_cast<int32_t>(0xC0A80001u));
  EXPECT_TRUE(log.Contains("ConsoleMessage: PlayerID=4294967280@192.168.0.1 ("));

  // With the keys deleted but the id still held in state, a second set of the same id would
  // recreate them if it wrote at all. Their absence shows that the setter compares first.
  engine::PlayerPrefs::DeleteAll();
  state.SetPlayerID(kServer | 0xFFFFFFF0u);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerID"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("ServerID"));
}

// The default name exists only once a client number is assigned; -1 stands for none and gives an
// empty string. A chosen nickname wins for display but leaves the default untouched. Both follow
// the current fields, since one state object serves all the cases.
TEST_F(ClientStateTest, NicknameFallsBackToThePlayerNumber) {
  struct Case {
    int16_t clientID;
    const char* nickName;
    const char* defaultName;
    const char* display;
  };
  const Case cases[] = {
      {-1, "", "", ""},
      {-1, "Ann", "", "Ann"},
      {7, "", "Player 7", "Player 7"},
      {7, "Ann", "Player 7", "Ann"},
  };
  for (const Case& c : cases) {
    state.clientID = c.clientID;
    state.nickName = c.nickName;
    EXPECT_EQ(state.nickNameDefault(), c.defaultName);
    EXPECT_EQ(state.nickNameDisplay(), c.display);
  }
}

TEST_F(ClientStateTest, HelloHeaderWithAndWithoutIdentity) {
  struct Case {
    uint64_t playerID;
    size_t countAt;
  };
  // The layout is request (2 bytes), four letters, version (4), join flags (1), player number (4),
  // then the server address (4) only if the number is not zero. The parameter count therefore sits
  // at 15 or 19, and a reader must look at the number to know which.
  const Case cases[] = {
      {0, 15},        // no identity: one zero word
      {kServer, 15},  // server part without a player number is not sent either
      {kServer | 42, 19},
  };
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestReplay;
  for (const Case& c : cases) {
    // A new state for each case keeps the identity of the previous one out of the packet.
    ClientState fresh;
    if (c.playerID != 0) fresh.SetPlayerID(c.playerID);
    std::array<uint8_t, 64> buffer{};
    PacketWriter writer(buffer);
    fresh.WriteHello(writer, {{"k", "v"}});
    const Bytes b(writer.Written().begin(), writer.Written().end());

    // One count byte, then four for the single parameter: length 1, k, length 1, v.
    ASSERT_EQ(b.size(), c.countAt + 1 + 4);
    EXPECT_EQ(I16(b, 0), 0);
    EXPECT_EQ((Bytes{b[2], b[3], b[4], b[5]}), (Bytes{'V', 'N', 'T', 'R'}));
    EXPECT_EQ(U32(b, 6), ClientState::GetAppVersion());
    EXPECT_EQ(b[10], ClientState::JoinFlag_RequestReplay);
    // WriteHello takes the flags from the static globalClientJoinAs and also keeps them in this
    // object, so the session remembers what it asked for.
    EXPECT_EQ(fresh.joinFlags, ClientState::JoinFlag_RequestReplay);
    // The cast keeps the lower 32 bits. For kServer alone these are zero, which is why that id
    // goes out just like no identity.
    EXPECT_EQ(U32(b, 11), static_cast<uint32_t>(c.playerID));
    if (c.countAt == 19) {
      EXPECT_EQ(U32(b, 15), 0xC0A80001u);
    }
    EXPECT_EQ(b[c.countAt], 1);
    EXPECT_EQ((Bytes(b.begin() + static_cast<long>(c.countAt) + 1, b.end())), (Bytes{1, 'k', 1, 'v'}));
  }
}

TEST_F(ClientStateTest, HelloRequestField) {
  struct Case {
    bool disconnect, restart;
    int16_t request;
  };
  // Disconnecting outranks restarting when both are set. State packets carry their number, 1 to
  // 32767, in the same two bytes, so zero and the negative codes cannot be mistaken for one.
  const Case cases[] = {{false, false, 0}, {false, true, -2}, {true, false, -1}, {true, true, -1}};
  for (const Case& c : cases) {
    state.disconnectRequest = c.disconnect;
    state.restartHandshakeRequest = c.restart;
    EXPECT_EQ(I16(Hello(), 0), c.request);
  }
}

TEST_F(ClientStateTest, HelloCutsLongValuesAndLogsItsLength) {
  const std::string nickname(300, 'n');
  const Bytes b = Hello({{"Nickname", nickname}, {"Empty", ""}});
  // Without an identity the count is at 15. The key length follows at 16, the eight letters at 17
  // to 24, and the length of the value at 25, which is count + 10.
  const size_t count = 15;
  ASSERT_EQ(b[count], 2);
  EXPECT_EQ(b[count + 1], 8);
  EXPECT_EQ(b[count + 10], 255);
  // Nickname takes 1 + 8 bytes, its value 1 + 255 after the cut from 300, Empty 1 + 5, and the
  // empty value just its length byte: 288 in all. The length is a single byte, hence the limit of
  // 255.
  EXPECT_EQ(b.size(), count + 1 + 9 + 256 + 6 + 1);
  EXPECT_EQ(b.back(), 0);
  EXPECT_TRUE(log.Contains("dictClientHelloParameters.Count=2"));
  EXPECT_TRUE(log.Contains("Hello length=" + std::to_string(b.size()) + " HasFailedWrites=False"));
}

TEST_F(ClientStateTest, HelloOverflowIsReportedInTheLog) {
  // The header and count use 16 of the 20 bytes, so the nine bytes of the first key already do not
  // fit. The writer records the failure and WriteHello still reaches its log line.
  std::array<uint8_t, 20> buffer{};
  PacketWriter writer(buffer);
  state.WriteHello(writer, {{"Nickname", std::string(100, 'n')}});
  EXPECT_TRUE(writer.HasFailedWrites());
  EXPECT_TRUE(log.Contains("HasFailedWrites=True"));
}

TEST_F(ClientStateTest, HelloParametersInOrder) {
  engine::SystemInfo::SetOperatingSystem("Linux 6.1.0 (Debian GNU/Linux 12)");
  engine::Screen::SetResolution(1920, 1080);
  ClientStats::reconnectionAttempts = 3;
  state.restartHandshakeRequest = true;
  state.nickName = "Ann";
  NetworkClient client;
  client.lastConnectionAttemptNameInternal = "DTLS";

  // GenerateHelloParameters also changes state: it copies the client's last connection attempt
  // name into connectionType. The pending restart request is what makes HandshakeType come out as
  // B.
  const ClientState::HelloParameters parameters = state.GenerateHelloParameters(client);
  const std::vector<std::string> keys = {"Platform",          "DeviceType",     "OSFamily",     "OS",
                                         "DeviceModel",       "SystemLanguage", "CountryCode",  "ConnectionType",
                                         "ConnectionAttempt", "HandshakeType",  "MNO",          "NetworkType",
                                         "NetworkGen",        "DownstreamMbps", "UpstreamMbps", "GfxQualityLevel",
                                         "CPU-Mhz",           "CPU-RAM",        "GPU-Name",     "GPU-RAM",
                                         "MegaPixels",        "Nickname"};
  // Stops the test on a wrong count, as the checks below index up to 21. The order is part of what
  // is checked, so a new parameter shifts these indexes.
  ASSERT_EQ(parameters.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(parameters[i].first, keys[i]);
  EXPECT_EQ(parameters[3].second, "Linux 6.1.0");
  EXPECT_EQ(parameters[7].second, "DTLS");
  EXPECT_EQ(state.connectionType, "DTLS");
  EXPECT_EQ(parameters[8].second, "3");
  EXPECT_EQ(parameters[9].second, "B");
  // 1920 * 1080 is 2,073,600 pixels, or 2.0736 million, rounded to one decimal.
  EXPECT_EQ(parameters[20].second, "2.1");
  EXPECT_EQ(parameters[21].second, "Ann");
  EXPECT_EQ(parameters[6].second, state.countryCode);
}

TEST_F(ClientStateTest, HelloOperatingSystemDropsBracketedDetails) {
  struct Case {
    const char* description;
    const char* sent;
  };
  // The cut starts at the opening bracket and also takes the space before it. Text that is nothing
  // but a bracket leaves an empty value, and the parameter is still sent in its place.
  const Case cases[] = {
      {"Android OS 13 / API-33 (TQ3A/123)", "Android OS 13 / API-33"},
      {"Linux 6.1", "Linux 6.1"},
      {"(only details)", ""},
  };
  NetworkClient client;
  for (const Case& c : cases) {
    engine::SystemInfo::SetOperatingSystem(c.description);
    EXPECT_EQ(state.GenerateHelloParameters(client)[3].second, c.sent) << c.description;
  }
}

TEST_F(ClientStateTest, SmallestStatePacket) {
  AttachCamera();
  const Bytes b = State();
  ASSERT_EQ(b.size(), kSmallestStatePacket);
  EXPECT_EQ(I16(b, 0), 1);
  EXPECT_EQ(b[kFlags], 0);
  // A second packet of the same size shows that no optional block was merely waiting for a later
  // frame.
  EXPECT_EQ(State().size(), kSmallestStatePacket);
}

TEST_F(ClientStateTest, InterframeAndRoundTripCodes) {
  struct Case {
    double gap;
    float roundTrip;
    uint8_t gapCode;
    uint8_t roundTripCode;
  };
  // Each byte covers a fixed span: 0.1 s for the gap and 0.256 s for the round trip, with half of
  // it truncated to 127. The two treat excess differently: a gap above its span becomes 0, a round
  // trip stays at 255. Negative input gives 0 in both.
  const Case cases[] = {
      {0.15, 0.3f, 0, 255},  // a stall is sent as unknown; the round trip saturates
      {0.1, 0.256f, 255, 255}, {0.05, 0.128f, 127, 127},
      {0.0, 0.0f, 0, 0},       {-0.02, -1.0f, 0, 0},  // a clock set back by a resynchronisation
  };
  AttachCamera();
  for (const Case& c : cases) {
    // Set again for each case because State() moves lastGameTimeSent up to gameTime, which would
    // make the next gap relative to the previous case.
    state.lastGameTimeSent = 10.0;
    state.gameTime = 10.0 + c.gap;
    state.clientRoundTripTime = c.roundTrip;
    const Bytes b = State();
    EXPECT_EQ(b[2], c.gapCode) << c.gap;
    EXPECT_EQ(b[3], c.roundTripCode) << c.roundTrip;
    EXPECT_EQ(state.lastGameTimeSent, state.gameTime);
  }
}

TEST_F(ClientStateTest, PacketNumberWrapsToOneAndMovesThePendingAcknowledgement) {
  AttachCamera();
  // The next packet gets 32767, the largest signed 16-bit value, and the one after it must restart
  // at 1: zero means nothing pending and negative values are requests.
  state.packetNumber = ClientState::MaxPacketNumber - 1;
  state.lastPacketFOVAspectChanged = 32000;
  state.lastPacketDeltaRefresh = 32100;
  EXPECT_EQ(I16(State(), 0), 32767);

  const Bytes wrapped = State();
  EXPECT_EQ(I16(wrapped, 0), 1);
  // Numbers from before the wrap lie far above those now being sent, so both pending markers move
  // to 1, the packet that repeats the block and the flag. The next packet, 2, leaves them there.
  EXPECT_EQ(state.lastPacketFOVAspectChanged, 1);
  EXPECT_EQ(state.lastPacketDeltaRefresh, 1);
  EXPECT_EQ(wrapped[kFlags], ClientState::StateFlag_FOVAspect | ClientState::StateFlag_DeltaRefresh);
  EXPECT_EQ(I16(State(), 0), 2);
  EXPECT_EQ(state.lastPacketFOVAspectChanged, 1);
  EXPECT_EQ(state.lastPacketDeltaRefresh, 1);

  state.disconnectRequest = true;
  // The request replaces the number in the packet, but the counter still advances from 2 to 3.
  EXPECT_EQ(I16(State(), 0), -1);
  EXPECT_EQ(state.packetNumber, 3);
}

TEST_F(ClientStateTest, WrapLeavesAnAcknowledgedFOVAlone) {
  AttachCamera();
  // Zero in lastPacketFOVAspectChanged means nothing waits for an echo. If the wrap moved it to 1
  // as well, the block would be sent again without any change.
  state.packetNumber = ClientState::MaxPacketNumber;
  State();
  EXPECT_EQ(state.packetNumber, 1);
  EXPECT_EQ(state.lastPacketFOVAspectChanged, 0);
}

TEST_F(ClientStateTest, FOVAspectBlockRepeatsUntilAcknowledged) {
  engine::Camera* camera = AttachCamera(60, 1.5f);
  EXPECT_EQ(State()[kFlags] & ClientState::StateFlag_FOVAspect, 0);

  // Packet 1 went out above without the block, so the change is first carried by packet 2. The
  // marker keeps that number while packets 3 and 4 repeat the block.
  camera->SetFieldOfView(90);
  camera->SetAspect(2);
  for (int16_t number = 2; number <= 4; ++number) {
    const Bytes b = State();
    ASSERT_EQ(b.size(), kSmallestStatePacket + 4);
    EXPECT_EQ(b[kFlags] & ClientState::StateFlag_FOVAspect, ClientState::StateFlag_FOVAspect);
    // The block follows the 12 bytes of the lossy camera: field of view over 0 to 180, then aspect
    // over 0 to 8, 16 bits each. With the lossless camera it would start 12 bytes later.
    const size_t block = kAfterFlags + 12;
    EXPECT_EQ(U16(b, block), BitPacker::Pack16(90, 0, 180, ClientState::OO_MinMax_FOV));
    EXPECT_EQ(U16(b, block + 2), BitPacker::Pack16(2, 0, 8, ClientState::OO_MinMax_Aspect));
    // Half of 65535 is 32767.5, and packing truncates.
    EXPECT_EQ(U16(b, block), 32767);  // 90 degrees is mid-range
    EXPECT_EQ(state.lastPacketFOVAspectChanged, 2) << "the packet that carried the change";
  }

  // Moving the marker to 5 matters because an echo of packet 2 would only confirm the 90 degrees,
  // not the 45 now in use.
  camera->SetFieldOfView(45);  // a second change before the acknowledgement moves the number
  State();
  EXPECT_EQ(state.lastPacketFOVAspectChanged, 5);

  state.lastPacketFOVAspectChanged = 0;  // what the state decoder does when the server echoes it
  const Bytes acknowledged = State();
  EXPECT_EQ(acknowledged[kFlags] & ClientState::StateFlag_FOVAspect, 0);
  EXPECT_EQ(acknowledged.size(), kSmallestStatePacket);
}

// A lost request would leave entries decoding against stale codes until the next reason for one.
TEST_F(ClientStateTest, DeltaRefreshRepeatsUntilAcknowledged) {
  AttachCamera();
  // This is a one-shot request: WriteState clears it and stores the packet number in
  // lastPacketDeltaRefresh. From then on the non-zero number, not the request, keeps the flag set.
  state.compressionDeltaRefresh = true;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(State()[kFlags], ClientState::StateFlag_DeltaRefresh);
    EXPECT_FALSE(state.compressionDeltaRefresh);
    EXPECT_EQ(state.lastPacketDeltaRefresh, 1) << "the packet that carried the request";
  }

  state.compressionDeltaRefresh = true;  // a new reason before the acknowledgement moves the number
  State();
  EXPECT_EQ(state.lastPacketDeltaRefresh, 4);

  state.lastPacketDeltaRefresh = 0;  // what the state decoder does when the server echoes it
  EXPECT_EQ(State()[kFlags], 0);
}

TEST_F(ClientStateTest, SettingsBlockOnlyWhenAllowedAndChanged) {
  AttachCamera();
  EXPECT_EQ(State(false).size(), kSmallestStatePacket);
  // A packet that may not carry the settings must leave the changed mark alone, or the change
  // would be lost for later packets that may.
  EXPECT_TRUE(ClientState::globalSettingsChanged) << "kept for a build that sends it";

  const Bytes b = State(true);
  ASSERT_EQ(b.size(), kSmallestStatePacket + 12);
  EXPECT_EQ(b[kFlags], ClientState::StateFlag_Settings);
  // The settings come straight after the flags, ahead of the camera: three bytes, the clip
  // distance in 16 bits, three one-byte settings and a four-byte float.
  const size_t s = kAfterFlags;
  EXPECT_EQ((Bytes{b[s], b[s + 1], b[s + 2]}), (Bytes{0x69, 0x3B, 200}));
  EXPECT_EQ(U16(b, s + 3), 16399);  // 256 * 65535 / 1023 truncated
  EXPECT_EQ((Bytes{b[s + 5], b[s + 6], b[s + 7]}), (Bytes{10, 5, 1}));
  EXPECT_EQ(F32(b, s + 8), 32.0f);
  // Cleared by the write itself. Unlike the field of view, the settings do not wait for an
  // acknowledgement and are not repeated.
  EXPECT_FALSE(ClientState::globalSettingsChanged);
  EXPECT_EQ(State(true).size(), kSmallestStatePacket);
}

TEST_F(ClientStateTest, SettingsAreTruncatedWithinTheirFieldsAndNaNSendsTheStartUpValue) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;  // given to the clip distance and the three byte settings alike
    uint16_t clipCode;
    Bytes factors;  // farMaxDeltaFactor, CameraBackoffDistance, CameraNearDistance
  };
  // The clip distance is scaled by 65535 / 1023, about 64.06, and truncated: 0.7 gives 44.8, so
  // 44, and 2.9 gives 185.8, so 185. The other three are whole numbers from 0 to 255 without
  // scaling. Limits must apply before the conversion, since C++ does not define turning NaN or an
  // out-of-range float into an integer.
  const Case cases[] = {
      {kNaN, 16399, {10, 5, 1}},
      {kInf, 65535, {255, 255, 255}},
      {-kInf, 0, {0, 0, 0}},
      {1e30f, 65535, {255, 255, 255}},
      {-5, 0, {0, 0, 0}},
      {0.7f, 44, {0, 0, 0}},
      {2.9f, 185, {2, 2, 2}},
      {300, 19218, {255, 255, 255}},
      {511.5f, 32767, {255, 255, 255}},
      {1023, 65535, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ClientState::visibilityClipDistance = ClientState::farMaxDeltaFactor = ClientState::CameraBackoffDistance =
        ClientState::CameraNearDistance = c.value;
    // Exactly the size of the block, and the writer is called directly, so neither the changed
    // mark nor the rest of a state packet plays a part.
    std::array<uint8_t, 12> buffer{};
    PacketWriter writer(buffer);
    ClientState::SendGlobalSettings(writer);
    const Bytes b(writer.Written().begin(), writer.Written().end());
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(U16(b, 3), c.clipCode);
    EXPECT_EQ((Bytes{b[5], b[6], b[7]}), c.factors);
  }
}

TEST_F(ClientStateTest, SettingsSentOnlyFromTheDesktopInDeveloperMode) {
  using engine::RuntimePlatform;
  struct Case {
    bool devMode;
    RuntimePlatform platform;
    bool mobile;
    bool sends;
  };
  // Platform and mobile flag are independent inputs: a LinuxPlayer marked as mobile is refused,
  // and so is a desktop OSXPlayer. Developer mode is needed in addition to both.
  const Case cases[] = {
      {false, RuntimePlatform::LinuxPlayer, false, false},
      {true, RuntimePlatform::LinuxPlayer, false, true},
      {true, RuntimePlatform::LinuxEditor, false, true},
      {true, RuntimePlatform::LinuxPlayer, true, false},  // phones never send it
      {true, RuntimePlatform::Android, true, false},
      {true, RuntimePlatform::OSXPlayer, false, false},
  };
  for (const Case& c : cases) {
    engine::Application::SetPlatform(c.platform);
    engine::Application::SetMobilePlatform(c.mobile);
    EXPECT_EQ(ClientState::SendsGlobalSettings(c.devMode), c.sends) << static_cast<int>(c.platform) << " " << c.devMode;
  }
}

TEST_F(ClientStateTest, CameraBlockForms) {
  AttachCamera();
  engine::Transform* camera = state.objClientCamera->transform();
  camera->SetPosition({50, -100, 10});
  // w < 0: the rotation goes out negated so that its w is positive.
  camera->SetRotation(engine::Quaternion(0.5f, -0.5f, 0.5f, -0.5f));

  ClientState::SendCameraLossless = true;
  Bytes b = State();
  // Six 32-bit floats replace six 16-bit codes, 24 bytes instead of 12. A quaternion and its
  // negation describe the same rotation, so the sign can be flipped freely; with w known to be
  // positive, it need not be sent and can be rebuilt from x, y and z.
  ASSERT_EQ(b.size(), kSmallestStatePacket + 12);
  const std::array<float, 6> lossless = {50, -100, 10, -0.5f, 0.5f, -0.5f};
  for (size_t i = 0; i < lossless.size(); ++i) EXPECT_EQ(F32(b, kAfterFlags + 4 * i), lossless[i]) << i;

  ClientState::SendCameraLossless = false;
  b = State();
  ASSERT_EQ(b.size(), kSmallestStatePacket);
  // Without world bounds every axis has an empty range and its position is coded as 0. The
  // rotation codes match (v + 1) * 32767 truncated: -0.5 gives 16383.5, so 16383, and 0.5 gives
  // 49150.5, so 49150.
  const std::array<uint16_t, 6> noWorld = {0, 0, 0, 16383, 49150, 16383};
  for (size_t i = 0; i < noWorld.size(); ++i) EXPECT_EQ(U16(b, kAfterFlags + 2 * i), noWorld[i]) << i;

  EventWorldSize::worldMin = {-100, -100, 0};
  EventWorldSize::worldMax = {100, 100, 0};  // z still empty
  b = State();
  // Each axis is handled on its own: x lies three quarters along its range, y sits on its minimum
  // and gives 0, and z gives 0 because its range is still empty.
  EXPECT_EQ(U16(b, kAfterFlags), BitPacker::Pack16(50, -100, 100));
  EXPECT_EQ(U16(b, kAfterFlags + 2), 0);
  EXPECT_EQ(U16(b, kAfterFlags + 4), 0);
}

TEST_F(ClientStateTest, EventBlockCarriesTheQueueOnce) {
  AttachCamera();
  // Records of one byte each, so the block is easy to read back.
  state.AddClientEvent(std::make_unique<VantrelSync::EventResetFrameCount>(), false);
  // The second argument asks for reliable delivery. One such event is enough to set the mark for
  // the queue it shares with the unreliable one.
  state.AddClientEvent(std::make_unique<VantrelSync::EventResetFrameCount>(), true);
  EXPECT_TRUE(state.eventsRequiresReliable);

  const Bytes b = State();
  ASSERT_EQ(b.size(), kSmallestStatePacket + 3);
  EXPECT_EQ(b[kFlags], ClientState::StateFlag_Events);
  // The block closes the packet, behind the input block: the count, then the records in queue
  // order.
  EXPECT_EQ((Bytes(b.end() - 3, b.end())), (Bytes{2, 18, 18}));
  EXPECT_TRUE(state.clientEvents.empty());
  // Writing an event removes it, so a lost packet is not made good by the next one. That is why
  // the reliable mark matters.
  EXPECT_EQ(State().size(), kSmallestStatePacket);
}

// The count is one byte: a longer queue goes out 255 at a time, so every packet frames its records.
TEST_F(ClientStateTest, EventBlockOfALongQueueCarriesAtMost255) {
  AttachCamera();
  for (int i = 0; i < 300; ++i) state.AddClientEvent(std::make_unique<VantrelSync::EventResetFrameCount>(), false);

  // The buffer in State() has room for all 300 one-byte records, so here the count, not the space,
  // sets the limit.
  const Bytes first = State();
  ASSERT_EQ(first.size(), kSmallestStatePacket + 1 + 255);
  EXPECT_EQ(first[kSmallestStatePacket], 255);
  EXPECT_EQ(state.clientEvents.size(), 45u);

  const Bytes second = State();
  ASSERT_EQ(second.size(), kSmallestStatePacket + 1 + 45);
  EXPECT_EQ(second[kSmallestStatePacket], 45);
  EXPECT_TRUE(state.clientEvents.empty());
}

// A reliable message holds 1,382 bytes: a record cut short there would cost the server the whole
// packet, so the events that do not fit wait, whole, for the next one.
TEST_F(ClientStateTest, EventBlockTakesOnlyTheEventsThatFitTheWriter) {
  constexpr size_t kReliableMessage = 1382;
  // A type byte, a length byte and the longest text.
  constexpr size_t kChatRecord = 1 + 1 + 255;
  AttachCamera();
  for (int i = 0; i < 8; ++i) {
    auto chat = std::make_unique<EventChatMessage>();
    chat->message = std::string(255, static_cast<char>('a' + i));
    state.AddClientEvent(std::move(chat), false);
  }

  std::vector<size_t> carried;
  // The limit of three packets ends the loop even if the queue stops draining.
  while (!state.clientEvents.empty() && carried.size() < 3) {
    // Calls WriteState directly because the size of the buffer is the limit under test.
    std::array<uint8_t, kReliableMessage> buffer{};
    PacketWriter writer(buffer);
    state.WriteState(writer, false);
    EXPECT_FALSE(writer.HasFailedWrites());
    ASSERT_EQ(buffer[kFlags], ClientState::StateFlag_Events);
    carried.push_back(buffer[kSmallestStatePacket]);
    EXPECT_EQ(writer.Length(), kSmallestStatePacket + 1 + carried.back() * kChatRecord);
    // The first text byte lies behind the count, type and length bytes. The first packet begins
    // with a; the second must begin with a + 5, or f, the first event left waiting.
    EXPECT_EQ(buffer[kSmallestStatePacket + 3], 'a' + (carried.size() == 1 ? 0 : carried[0])) << "in order";
  }
  // Five records need 21 + 1 + 5 * 257 = 1307 bytes; a sixth would bring it to 1564, beyond 1382.
  EXPECT_EQ(carried, (std::vector<size_t>{5, 3}));

  state.AddClientEvent(std::make_unique<EventChatMessage>(), false);
  std::array<uint8_t, kSmallestStatePacket + 4> tiny{};
  PacketWriter writer(tiny);
  state.WriteState(writer, false);
  // Flag and block have to agree, or a reader would look for a count that was not written.
  EXPECT_EQ(tiny[kFlags], 0) << "no room for the block: no block, the event waits";
  EXPECT_EQ(state.clientEvents.size(), 1u);
}

TEST_F(ClientStateTest, ReinitialiseStartsTheSessionOver) {
  state.gameTime = 12;
  state.packetNumber = 99;
  state.avatarID = 4;
  state.batchSentCount = 3;
  state.disconnectRequest = state.restartHandshakeRequest = true;
  state.playerState = PlayerState::AFK;
  state.SetClientUIMode(ClientUIMode::Dead);
  state.AddClientEvent(std::make_unique<VantrelSync::EventChatMessage>(), false);
  state.inputState.buttonDown[3] = 1;
  state.inputState.buttonLastUpdate[3] = 1;
  // A field-of-view change and a refresh request of the old session that its server never acknowledged.
  state.lastPacketFOVAspectChanged = 5000;
  state.lastPacketDeltaRefresh = 5000;

  // Takes the new client number. The packet number goes back to 0 because it holds the last one
  // sent, not the next.
  state.Reinitialise(21);
  EXPECT_EQ(state.gameTime, 0);
  EXPECT_EQ(state.clientID, 21);
  EXPECT_EQ(state.packetNumber, 0);
  EXPECT_EQ(state.avatarID, -1);
  EXPECT_EQ(state.batchSentCount, 0);
  EXPECT_FALSE(state.disconnectRequest || state.restartHandshakeRequest);
  EXPECT_EQ(state.playerState, PlayerState::Normal);
  EXPECT_EQ(state.clientUIMode(), ClientUIMode::Alive);
  EXPECT_TRUE(state.clientEvents.empty());
  EXPECT_EQ(state.inputState.ButtonMask(), 0);
  EXPECT_EQ(state.inputState.buttonLastUpdate[3], 0);
  EXPECT_EQ(state.lastPacketFOVAspectChanged, 0);
  EXPECT_EQ(state.lastPacketDeltaRefresh, 0);

  // Attaching the camera now makes the last sent values match it, so a zero flags byte depends on
  // the old markers of 5000 being gone and not on the camera.
  AttachCamera();
  const Bytes first = State();
  EXPECT_EQ(I16(first, 0), 1) << "numbering restarts at 1";
  EXPECT_EQ(first[kFlags], 0) << "no old change or request waits for an echo";
}

TEST_F(ClientStateTest, HandshakeStagesAdvance) {
  EXPECT_EQ(state.handshakeStage, HandshakeStage::MovingObjectList);
  state.batchSentCount = 5;
  // Six steps lead from the first stage to the end of the handshake. Moving on also clears
  // batchSentCount, so each stage counts its own batches.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(state.doneHandshake());
    state.NextHandshakeStage();
  }
  EXPECT_TRUE(state.doneHandshake());
  EXPECT_EQ(state.batchSentCount, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "NextHandshakeStage: PersistentEvents"));
  EXPECT_EQ(log.Count("NextHandshakeStage: "), 6u);
  SceneStateClient::logHandshake = false;
  state.NextHandshakeStage();
  EXPECT_EQ(log.Count("NextHandshakeStage: "), 6u);
  EXPECT_EQ(HandshakeStageName(HandshakeStage::ServerDisconnected_Kicked), "ServerDisconnected_Kicked");
  // A value without a name is printed as its number, so logging an unexpected stage still tells
  // which one it was.
  EXPECT_EQ(HandshakeStageName(static_cast<HandshakeStage>(13)), "13");
}

TEST_F(ClientStateTest, AvatarHidesItsOwnNameTagWhileAlive) {
  SceneState::isServer = false;
  // Puts the tag two levels down, below Body, so a search of the direct children alone would miss
  // it. The avatar starts inactive so that SetAvatar can be seen to switch it on.
  auto makeAvatar = [](const char* name) {
    engine::GameObject* avatar = engine::GameObject::Create(name);
    engine::GameObject* body = engine::GameObject::Create("Body");
    engine::GameObject* tag = engine::GameObject::Create("NameTag");
    body->transform()->SetParent(avatar->transform());
    tag->transform()->SetParent(body->transform());
    avatar->SetActive(false);
    return std::pair{avatar, tag};
  };
  auto [first, firstTag] = makeAvatar("First");
  auto [second, secondTag] = makeAvatar("Second");

  state.SetAvatar(first);
  EXPECT_EQ(state.objAvatar.get(), first);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(firstTag->activeSelf());
  // Without a receiver there is no object id to take, so avatarID stays at -1.
  EXPECT_EQ(state.avatarID, -1);

  // The id is set before SetAvatar, which reads it from this component at that moment.
  second->AddComponent<VantrelSync::VantrelSyncReceiver>()->objId = 4100;
  state.SetClientUIMode(ClientUIMode::Spectating);
  state.SetAvatar(second);
  // The old avatar has to be restored on a switch, or it would stay nameless for this player.
  EXPECT_TRUE(firstTag->activeSelf()) << "the previous avatar shows its tag again";
  EXPECT_TRUE(secondTag->activeSelf()) << "not alive: the tag stays";
  EXPECT_EQ(state.avatarID, 4100);

  state.SetAvatar(nullptr);
  EXPECT_EQ(state.objAvatar.get(), nullptr);
  EXPECT_EQ(state.avatarID, -1);
}

TEST_F(ClientStateTest, WritersStaySilentWithoutAConnection) {
  AttachCamera();
  state.objClientCamera->transform()->SetPosition({1, 2, 3});
  NetworkClient client;
  state.OnClientSendHello(client);
  state.OnClientSendState(client);
  state.OnClientSendState(client);
  // The number is not used up when nothing can be sent, so the first real packet will still be 1.
  EXPECT_EQ(state.packetNumber, 0);
  EXPECT_EQ(ClientStats::bytesTotalClientSent, 0);
  EXPECT_FALSE(log.Contains("Hello length="));
  // Two calls leave one line: first_send lets the first call log and is then cleared, even though
  // no packet went out.
  EXPECT_EQ(log.Count(engine::LogLevel::Info,
                      "OnClientSendState hs=MovingObjectList clientID=-1 avatarID=-1 "
                      "playerID=0@0.0.0.0 (0) @ (1.00, 2.00, 3.00)"),
            1);
  EXPECT_FALSE(state.first_send);
}

}  // namespace
