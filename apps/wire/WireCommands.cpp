/*
 * Implements the command-line commands that run the client's own wire code on values given as
 * text. Pack and Unpack look up a function in a table by name and number of arguments, parse the
 * numbers and print the result. The encode commands go through RunEncoder, which parses JSON, lets
 * EncodeHelloPacket or EncodeStatePacket fill a packet buffer and prints it as hex. The client
 * code keeps settings in process-wide statics, so the encode and decode commands hold a
 * ProtocolStatics guard while they work. Bad input ends in a message on err and UsageError.
 */
#include "wire/WireCommands.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "connection/NetworkClient.h"
#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventWorldSize.h"
#include "platform/components/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/transport/LittleEndian.h"
#include "platform/transport/PacketWriter.h"
#include "replication/BitPacker.h"
#include "replication/ClientState.h"
#include "replication/NameHash.h"
#include "wire/JsonFields.h"

namespace {

using B = BitPacker;

// Largest code a decoder accepts. Unpack passes it to ParseCode, so a code that reaches Byte()
// already fits in eight bits and the cast drops nothing.
constexpr uint16_t ByteField = 0xFF;
constexpr uint16_t WordField = 0xFFFF;

// One row of the unpack table. The length of parameters is the number of arguments required after
// the code, and decode reads that many entries of a, so a lambda that uses a[1] needs two names in
// its row.
struct Decoder {
  const char* name;
  uint16_t largestCode;  // of the parameter type: byte or ushort
  std::vector<const char*> parameters;
  float (*decode)(uint16_t code, const float* a);
};

// One row of the pack table, under the same rule as Decoder: as many parameter names as entries
// read from a. The result is an int so that a byte-sized code prints as a number and not as a
// character.
struct Encoder {
  const char* name;
  std::vector<const char*> parameters;
  int (*encode)(float f, const float* a);
};

uint8_t Byte(uint16_t code) { return static_cast<uint8_t>(code); }

// Built on the first call and kept for the rest of the program, so the row pointers that Find
// returns stay valid.
const std::vector<Decoder>& Decoders() {
  static const std::vector<Decoder> decoders = {
      {"Unpack8",
       ByteField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack8(Byte(s), a[0], a[1]); }},
      {"Unpack12", WordField, {"min", "max"}, [](uint16_t s, const float* a) { return B::Unpack12(s, a[0], a[1]); }},
      {"Unpack14", WordField, {"min", "max"}, [](uint16_t s, const float* a) { return B::Unpack14(s, a[0], a[1]); }},
      {"Unpack15", WordField, {"min", "max"}, [](uint16_t s, const float* a) { return B::Unpack15(s, a[0], a[1]); }},
      {"Unpack16", WordField, {"min", "max"}, [](uint16_t s, const float* a) { return B::Unpack16(s, a[0], a[1]); }},
      {"Unpack8R", ByteField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack8R(Byte(s), a[0]); }},
      {"Unpack10R", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack10R(s, a[0]); }},
      {"Unpack12R", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack12R(s, a[0]); }},
      {"Unpack14R", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack14R(s, a[0]); }},
      {"Unpack16R", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack16R(s, a[0]); }},
      {"Unpack8Q", ByteField, {}, [](uint16_t s, const float*) { return B::Unpack8Q(Byte(s)); }},
      {"Unpack10Q", WordField, {}, [](uint16_t s, const float*) { return B::Unpack10Q(s); }},
      {"Unpack12Q", WordField, {}, [](uint16_t s, const float*) { return B::Unpack12Q(s); }},
      {"Unpack16Q", WordField, {}, [](uint16_t s, const float*) { return B::Unpack16Q(s); }},
      {"Unpack12Signed", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack12Signed(s, a[0]); }},
      {"Unpack14Signed", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack14Signed(s, a[0]); }},
      {"Unpack15Signed", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack15Signed(s, a[0]); }},
      {"Unpack16Signed", WordField, {"range"}, [](uint16_t s, const float* a) { return B::Unpack16Signed(s, a[0]); }},
      {"Unpack8Exclusive",
       ByteField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack8Exclusive(Byte(s), a[0], a[1]); }},
      {"Unpack10Exclusive",
       WordField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack10Exclusive(s, a[0], a[1]); }},
      {"Unpack12Exclusive",
       WordField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack12Exclusive(s, a[0], a[1]); }},
      {"Unpack14Exclusive",
       WordField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack14Exclusive(s, a[0], a[1]); }},
      {"Unpack15Exclusive",
       WordField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack15Exclusive(s, a[0], a[1]); }},
      {"Unpack16Exclusive",
       WordField,
       {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack16Exclusive(s, a[0], a[1]); }},
      {"Unpack7Qmin", ByteField, {}, [](uint16_t s, const float*) { return B::Unpack7Qmin(Byte(s)); }},
      {"Unpack8Qmin", ByteField, {}, [](uint16_t s, const float*) { return B::Unpack8Qmin(Byte(s)); }},
      {"Unpack9Qmin", WordField, {}, [](uint16_t s, const float*) { return B::Unpack9Qmin(s); }},
      {"Unpack11Qmin", WordField, {}, [](uint16_t s, const float*) { return B::Unpack11Qmin(s); }},
      {"Unpack16Qmin", WordField, {}, [](uint16_t s, const float*) { return B::Unpack16Qmin(s); }},
  };
  return decoders;
}

// Pack16 and Pack8 come in two forms, told apart by the number of parameters.
const std::vector<Encoder>& Encoders() {
  // Rows with the same name must stand next to each other, because Names drops a repeat only when
  // it equals the name just before it.
  static const std::vector<Encoder> encoders = {
      {"Pack16", {"min", "max"}, [](float f, const float* a) -> int { return B::Pack16(f, a[0], a[1]); }},
      {"Pack16",
       {"min", "max", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack16(f, a[0], a[1], a[2]); }},
      {"Pack16Exclusive",
       {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack16Exclusive(f, a[0], a[1]); }},
      {"Pack16Q", {}, [](float f, const float*) -> int { return B::Pack16Q(f); }},
      {"Pack12",
       {"min", "max", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack12(f, a[0], a[1], a[2]); }},
      {"Pack12Exclusive",
       {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack12Exclusive(f, a[0], a[1]); }},
      {"Pack10Exclusive",
       {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack10Exclusive(f, a[0], a[1]); }},
      {"Pack8", {"min", "max"}, [](float f, const float* a) -> int { return B::Pack8(f, a[0], a[1]); }},
      {"Pack8",
       {"min", "max", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack8(f, a[0], a[1], a[2]); }},
      {"Pack8R",
       {"range", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack8R(f, a[0], a[1]); }},
      {"Pack8Exclusive",
       {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack8Exclusive(f, a[0], a[1]); }},
  };
  return encoders;
}

// Accepts decimal or 0x hex and nothing around the number. "0x1F" gives 31, "300" fails for a byte
// field, and "0x" alone stays decimal and fails at the x.
std::optional<uint16_t> ParseCode(std::string_view text, uint16_t largest) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // The value is parsed into an unsigned, wider than the field, so that 70000 is seen as too large
  // and not wrapped into range. from_chars takes no minus sign for an unsigned type, which rejects
  // negative codes.
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Comparing end with the end of the text rejects trailing characters: "12abc" parses as 12 but
  // stops early.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > largest) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// from_chars does not depend on the locale, so the decimal separator is a point everywhere. It
// accepts exponents, "inf" and "nan", but no leading plus sign or space. As in ParseCode, the
// whole text has to be used up.
std::optional<float> ParseFloat(std::string_view text) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Builds one usage line, for example "Unpack12 CODE min max". first names the argument that the
// tables leave out, as it is common to all rows.
std::string Usage(const char* name, const char* first, const std::vector<const char*>& parameters) {
  std::string usage = std::string(name) + " " + first;
  for (const char* parameter : parameters) usage += std::string(" ") + parameter;
  return usage;
}

// Finds the member of that name taking `count` further parameters; explains the failure otherwise.
template <class Member>
const Member* Find(const std::vector<Member>& members, const std::string& name, size_t count, const char* first,
                   const char* command, std::ostream& err) {
  // Separates the two failures: a name that is in no row, and a known name with the wrong number
  // of arguments.
  bool known = false;
  for (const Member& member : members) {
    if (name != member.name) continue;
    known = true;
    // The argument count picks the form: Pack16 with two further numbers finds the min and max
    // row, with three the row that also takes oo_max_minis_min.
    if (member.parameters.size() == count) return &member;
  }
  if (!known) {
    err << command << ": unknown function '" << name << "'\n";
    return nullptr;
  }
  err << command << ": wrong number of arguments; usage:";
  // Lists every form of the name, so a wrong count for Pack16 shows both of its usages.
  for (const Member& member : members) {
    if (name == member.name) err << "\n  " << Usage(member.name, first, member.parameters);
  }
  err << "\n";
  return nullptr;
}

// Parses the further parameters (arguments from index 1); false after reporting a bad one.
bool ParseParameters(const std::vector<std::string>& arguments, std::vector<float>& values, const char* command,
                     std::ostream& err) {
  // Index 0 is the code or value, which the caller parses itself. Find has already matched the
  // count, so on success values holds as many entries as the chosen row's lambda may read.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::optional<float> value = ParseFloat(arguments[i]);
    if (!value) {
      err << command << ": bad number '" << arguments[i] << "'\n";
      return false;
    }
    values.push_back(*value);
  }
  return true;
}

// Lists a name once even if it has several forms, by comparing it with the last name added. This
// works because the forms are adjacent in the tables.
std::vector<std::string> Names(const auto& members) {
  std::vector<std::string> names;
  for (const auto& member : members) {
    if (names.empty() || names.back() != member.name) names.emplace_back(member.name);
  }
  return names;
}

// The client writes each packet into the transport's send buffer, which holds one datagram of this size.
constexpr size_t kPacketBufferSize = 1400;
// Where the application version sits in the hello: after the request field and the protocol magic.
constexpr size_t kHelloVersionOffset = 6;

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : bytes) {
    // The high half comes first and leading zeros stay, so a byte is always two digits: 10 prints
    // as 0a.
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

// The encoders change the process-wide tuning settings and world box; this puts back what the caller
// had and starts the command from the defaults.
class ProtocolStatics {
 public:
  // The members below are initialised before this body runs, so they hold the caller's values by
  // the time the statics are reset.
  ProtocolStatics() {
    ClientState::ResetStatics();
    VantrelSync::EventWorldSize::ResetStatics();
  }
  // Also runs when an exception leaves the scope, so a rejected document does not leave half of
  // its settings behind.
  ~ProtocolStatics() {
    ClientState::SendCameraLossless = sendCameraLossless_;
    ClientState::globalClientJoinAs = globalClientJoinAs_;
    ClientState::globalSettingsChanged = globalSettingsChanged_;
    ClientState::bitpackFlags = bitpackFlags_;
    ClientState::encodingFlags = encodingFlags_;
    ClientState::allowedVisibleObjects = allowedVisibleObjects_;
    ClientState::visibilityClipDistance = visibilityClipDistance_;
    ClientState::SphericalK = sphericalK_;
    ClientState::CameraBackoffDistance = cameraBackoffDistance_;
    ClientState::CameraNearDistance = cameraNearDistance_;
    ClientState::farMaxDeltaFactor = farMaxDeltaFactor_;
    VantrelSync::EventWorldSize::worldMin = worldMin_;
    VantrelSync::EventWorldSize::worldMax = worldMax_;
  }
  ProtocolStatics(const ProtocolStatics&) = delete;
  ProtocolStatics& operator=(const ProtocolStatics&) = delete;

 private:
  // The initialisers do the saving. A further static that a command changes needs both a member
  // here and a line in the destructor, or its value leaks into later code in the same process.
  bool sendCameraLossless_ = ClientState::SendCameraLossless;
  uint8_t globalClientJoinAs_ = ClientState::globalClientJoinAs;
  bool globalSettingsChanged_ = ClientState::globalSettingsChanged;
  uint8_t bitpackFlags_ = ClientState::bitpackFlags;
  uint8_t encodingFlags_ = ClientState::encodingFlags;
  uint8_t allowedVisibleObjects_ = ClientState::allowedVisibleObjects;
  float visibilityClipDistance_ = ClientState::visibilityClipDistance;
  float sphericalK_ = ClientState::SphericalK;
  float cameraBackoffDistance_ = ClientState::CameraBackoffDistance;
  float cameraNearDistance_ = ClientState::CameraNearDistance;
  float farMaxDeltaFactor_ = ClientState::farMaxDeltaFactor;
  engine::Vector3 worldMin_ = VantrelSync::EventWorldSize::worldMin;
  engine::Vector3 worldMax_ = VantrelSync::EventWorldSize::worldMax;
};

// Setting the player ID stores it in the preferences; the inspector must not touch the player's own.
class ScratchPreferences {
 public:
  // The current file is remembered in the initialiser, before Open replaces it.
  ScratchPreferences() : previous_(engine::PlayerPrefs::file()) { engine::PlayerPrefs::Open(":memory:"); }
  ~ScratchPreferences() {
    // An empty path means there is no earlier file to go back to, so the scratch store is just
    // closed.
    if (previous_.empty()) {
      engine::PlayerPrefs::Close();
    } else {
      engine::PlayerPrefs::Open(previous_);
    }
  }
  ScratchPreferences(const ScratchPreferences&) = delete;
  ScratchPreferences& operator=(const ScratchPreferences&) = delete;

 private:
  std::filesystem::path previous_;
};

// The client camera object the state writer reads, in the running engine or in one made for the command.
class CameraObject {
 public:
  CameraObject() {
    // The engine has to exist before the object is created. One that is already running is used
    // and not owned.
    if (!engine::Engine::exists()) engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    object_ = engine::GameObject::Create("ClientCamera");
  }
  // The object goes in the body and an owned engine afterwards, as a member, so the object never
  // outlives its engine.
  ~CameraObject() { engine::Object::DestroyImmediate(object_); }
  CameraObject(const CameraObject&) = delete;
  CameraObject& operator=(const CameraObject&) = delete;

  // Borrowed: the pointer is good for as long as this CameraObject lives.
  engine::GameObject* get() const { return object_; }

 private:
  // Stays null when the engine was already running.
  std::unique_ptr<engine::Engine> engine_;
  engine::GameObject* object_ = nullptr;
};

engine::Vector2 ToVector2(const std::array<float, 2>& v) { return {v[0], v[1]}; }
engine::Vector3 ToVector3(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

// Takes an array of pairs, which keeps the order given and allows a repeated key; a JSON object
// would promise neither.
ClientState::HelloParameters ReadHelloParameters(const nlohmann::json& list) {
  if (!list.is_array()) throw JsonFieldError("helloParameters: must be an array of [key, value] pairs");
  ClientState::HelloParameters parameters;
  for (size_t i = 0; i < list.size(); ++i) {
    // The check below relies on short-circuit evaluation: the array type and the size of 2 are
    // tested before pair[0] and pair[1] are touched.
    const nlohmann::json& pair = list[i];
    // A value the client does not know (null) goes out as the empty string.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !(pair[1].is_string() || pair[1].is_null())) {
      throw JsonFieldError("helloParameters[" + std::to_string(i) +
                           "]: must be a [key, value] pair of strings (the value may be null)");
    }
    parameters.emplace_back(pair[0].get<std::string>(), pair[1].is_null() ? "" : pair[1].get<std::string>());
  }
  return parameters;
}

// One client event: {"type": name, then its text or number field}.
struct ClientEventKind {
  const char* type;
  const char* field;
  // Reads through JsonFields, so the key is marked as known for Finish. If the key is absent, the
  // event keeps the value it was constructed with.
  std::unique_ptr<SceneEvent> (*read)(JsonFields& fields, const char* field);
};

// The single list of accepted client events. ReadClientEvent searches it and also builds its error
// message from it, so a new kind needs just one more row.
const ClientEventKind kClientEventKinds[] = {
    {"ChatMessage", "message",
     [](JsonFields& fields, const char* field) -> std::unique_ptr<SceneEvent> {
       auto e = std::make_unique<VantrelSync::EventChatMessage>();
       fields.String(field, e->message);
       return e;
     }},
    {"PlayerState", "state",
     [](JsonFields& fields, const char* field) -> std::unique_ptr<SceneEvent> {
       auto e = std::make_unique<VantrelSync::EventPlayerState>();
       // Integer takes its limits from the type of the field, so a number that does not fit is
       // refused and not truncated.
       fields.Integer(field, e->state);
       return e;
     }},
    {"Nickname", "nickname",
     [](JsonFields& fields, const char* field) -> std::unique_ptr<SceneEvent> {
       auto e = std::make_unique<VantrelSync::EventNickname>();
       fields.String(field, e->nickname);
       return e;
     }},
    {"ClientUIAction", "action",
     [](JsonFields& fields, const char* field) -> std::unique_ptr<SceneEvent> {
       auto e = std::make_unique<VantrelSync::EventClientUIAction>();
       fields.String(field, e->action);
       return e;
     }},
};

// where is the position in the document, such as "clientEvents[1]", and starts every message about
// this event. The type has to be a string found in the table; the caller gets ownership of the
// event.
std::unique_ptr<SceneEvent> ReadClientEvent(const nlohmann::json& object, const std::string& where) {
  JsonFields fields(object, where);
  const nlohmann::json* type = fields.Find("type");
  if (type == nullptr) throw JsonFieldError(fields.Name("") + "missing key 'type'");
  const std::string name = fields.AsString(*type, "type");
  for (const ClientEventKind& kind : kClientEventKinds) {
    if (name != kind.type) continue;
    std::unique_ptr<SceneEvent> e = kind.read(fields, kind.field);
    // Must follow the read, which marks the field. A Nickname event with a "message" key is
    // rejected here, because that row reads only "nickname".
    fields.Finish();
    return e;
  }
  std::string known;
  for (const ClientEventKind& kind : kClientEventKinds) known += (known.empty() ? "" : ", ") + std::string(kind.type);
  throw JsonFieldError(fields.Name("type") + "unknown client event type '" + name + "' (known: " + known + ")");
}

void ReadInputState(const nlohmann::json& object, InputState& input) {
  JsonFields fields(object, "inputState");
  // Floats fills arrays and not vectors, so the two vectors are read into arrays first and
  // converted at the end. An absent key leaves zeros.
  std::array<float, 2> movement{};
  std::array<float, 2> touchNow{};
  fields.Floats("movement", movement);
  fields.Float("triggerLeft", input.triggerLeft);
  fields.Float("triggerRight", input.triggerRight);
  fields.Floats("touchNow", touchNow);
  // The number of buttons required comes from the array type of the field, and a list of any other
  // length is an error.
  fields.Floats("buttonDown", input.buttonDown);
  fields.Finish();
  input.movement = ToVector2(movement);
  input.touchNow = ToVector2(touchNow);
}

void EncodeHelloPacket(const nlohmann::json& document, std::span<uint8_t> buffer, PacketWriter& writer) {
  JsonFields fields(document, "");
  // Values given in the document overwrite the members of this fresh client state; keys left out
  // keep its defaults.
  ClientState state;
  std::string appVersion = "0.0.0";
  uint64_t playerID = 0;
  fields.Bool("disconnectRequest", state.disconnectRequest);
  fields.Bool("restartHandshakeRequest", state.restartHandshakeRequest);
  fields.String("appVersion", appVersion);
  // Written straight into the process-wide static. The guard in RunEncoder has reset it before and
  // restores it afterwards.
  fields.Integer("globalClientJoinAs", ClientState::globalClientJoinAs);
  fields.UInt64Text("playerID", playerID);
  // Tells a missing list from an empty one: without the key the client generates its own
  // parameters below, while [] is passed on as an empty list.
  std::optional<ClientState::HelloParameters> parameters;
  if (const nlohmann::json* list = fields.Find("helloParameters")) parameters = ReadHelloParameters(*list);
  // All keys are checked before the player ID is set or anything is written, so a misspelt key
  // stops the command early.
  fields.Finish();

  // A missing ID and "0" are treated alike: SetPlayerID is not called. The scratch preferences are
  // needed just for that call, and the earlier file is back when the block ends.
  if (playerID != 0) {
    ScratchPreferences preferences;
    state.SetPlayerID(playerID);
  }
  if (!parameters) {
    // The client is given a pointer to the clock, so the clock is declared first and destroyed
    // last.
    engine::ManualClock clock;
    NetworkClient networkClient(&clock);
    parameters = state.GenerateHelloParameters(networkClient);
  }
  state.WriteHello(writer, *parameters);
  // The writer reads the version built into this program; the asked-for one replaces it in place.
  if (writer.Length() >= kHelloVersionOffset + sizeof(uint32_t)) {
    // The version takes bytes 6 to 9, so a hello shorter than 10 bytes has no room for it and is
    // left alone. buffer is the memory the writer fills, and storing into it directly leaves the
    // written length unchanged.
    little_endian::Store(buffer.data() + kHelloVersionOffset, ClientState::VersionToUInt(appVersion));
  }
}

void EncodeStatePacket(const nlohmann::json& document, PacketWriter& writer) {
  JsonFields fields(document, "");
  // Declared before state, so it is destroyed after it: state receives a pointer to this camera
  // below.
  CameraObject camera;
  ClientState state;
  bool devMode = false;
  bool settingsAllowed = false;
  std::array<float, 3> position{};
  // The order is x, y, z, w, so the default is the identity rotation.
  std::array<float, 4> rotation{0, 0, 0, 1};
  std::array<float, 3> worldMin{};
  std::array<float, 3> worldMax{};
  // The client's camera lens; the first packet announces it, as clientCamLastFOV starts at 0.
  float fieldOfView = 60.0f;
  // About 1.778 unless the document gives another value.
  float aspect = 16.0f / 9.0f;

  fields.Bool("disconnectRequest", state.disconnectRequest);
  fields.Integer("packetNumber", state.packetNumber);
  fields.Double("gameTime", state.gameTime);
  fields.Double("lastGameTimeSent", state.lastGameTimeSent);
  fields.Float("clientRoundTripTime", state.clientRoundTripTime);
  fields.Bool("compressionDeltaRefresh", state.compressionDeltaRefresh);
  // This key and the others that name a ClientState static write to it directly. The guard has
  // reset the statics, so a key left out means the client's default and not whatever the process
  // used before.
  fields.Bool("globalSettingsChanged", ClientState::globalSettingsChanged);
  fields.Bool("devMode", devMode);
  fields.Bool("settingsAllowed", settingsAllowed);
  fields.Integer("bitpackFlags", ClientState::bitpackFlags);
  fields.Integer("encodingFlags", ClientState::encodingFlags);
  fields.Integer("allowedVisibleObjects", ClientState::allowedVisibleObjects);
  fields.Float("visibilityClipDistance", ClientState::visibilityClipDistance);
  fields.Float("farMaxDeltaFactor", ClientState::farMaxDeltaFactor);
  fields.Float("CameraBackoffDistance", ClientState::CameraBackoffDistance);
  fields.Float("CameraNearDistance", ClientState::CameraNearDistance);
  fields.Float("SphericalK", ClientState::SphericalK);
  fields.Bool("SendCameraLossless", ClientState::SendCameraLossless);
  fields.Floats("cameraPosition", position);
  fields.Floats("cameraRotation", rotation);
  fields.Float("fieldOfView", fieldOfView);
  fields.Float("aspect", aspect);
  fields.Float("clientCamLastFOV", state.clientCamLastFOV);
  fields.Float("clientCamLastAspect", state.clientCamLastAspect);
  fields.Integer("lastPacketFOVAspectChanged", state.lastPacketFOVAspectChanged);
  fields.Floats("worldMin", worldMin);
  fields.Floats("worldMax", worldMax);
  if (const nlohmann::json* input = fields.Find("inputState")) ReadInputState(*input, state.inputState);
  if (const nlohmann::json* events = fields.Find("clientEvents")) {
    if (!events->is_array()) throw JsonFieldError("clientEvents: must be an array of events");
    for (size_t i = 0; i < events->size(); ++i) {
      // Events are added in array order. The index goes into the label, so an error in the second
      // event is reported under "clientEvents[1]".
      state.AddClientEvent(ReadClientEvent((*events)[i], "clientEvents[" + std::to_string(i) + "]"), false);
    }
  }
  // Comes after all the reads, since a key that has not been asked for yet would count as unknown.
  fields.Finish();

  // Both corners are assigned even when their keys are missing, so the box is then zero at both
  // ends, whatever the reset has put there.
  VantrelSync::EventWorldSize::worldMin = ToVector3(worldMin);
  VantrelSync::EventWorldSize::worldMax = ToVector3(worldMax);
  camera.get()->transform()->SetPosition(ToVector3(position));
  camera.get()->transform()->SetRotation(engine::Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
  // The camera object is created without a lens, so one is added here. Pose and lens are complete
  // before WriteState runs, as the writer reads them from the object.
  auto* lens = camera.get()->AddComponent<engine::Camera>();
  lens->SetFieldOfView(fieldOfView);
  lens->SetAspect(aspect);
  state.SetClientCamera(camera.get());
  // Either flag alone has no effect; the writer gets true only when both are set.
  state.WriteState(writer, devMode && settingsAllowed);
}

// Parses the JSON, runs `encode` on a packet buffer and prints the bytes written as one hex line.
int RunEncoder(const char* command, const std::string& text, std::ostream& out, std::ostream& err,
               const std::function<void(const nlohmann::json&, std::span<uint8_t>, PacketWriter&)>& encode) {
  // Parsed on its own before any static is touched, so malformed text ends the command with the
  // parser's message and changes nothing.
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    err << command << ": bad JSON: " << e.what() << "\n";
    return WireCommands::UsageError;
  }
  // The writer works on this buffer and does not own it, so the buffer is declared first. encode
  // gets both: the writer to append, the buffer to change bytes already written.
  std::array<uint8_t, kPacketBufferSize> buffer{};
  PacketWriter writer(buffer);
  try {
    // Lives inside the try block, so the caller's settings are restored before an error is
    // reported and before a result is printed.
    ProtocolStatics statics;
    encode(document, buffer, writer);
  } catch (const JsonFieldError& e) {
    err << command << ": " << e.what() << "\n";
    return WireCommands::UsageError;
  }
  // Reached only after success, so a failed command prints nothing on out.
  out << Hex(writer.Written()) << "\n";
  return 0;
}

}  // namespace

// Prints one hash per text, in the order given; an empty list prints nothing and still succeeds.
int WireCommands::Hash(const std::vector<std::string>& texts, std::ostream& out, std::ostream&) {
  for (const std::string& text : texts) out << NameHash(text) << "\n";
  return 0;
}

int WireCommands::Unpack(const std::string& function, const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) {
  // The code itself is not counted. The test for an empty list matters because the size is
  // unsigned, and 0 - 1 would wrap to a huge count.
  const size_t further = arguments.empty() ? 0 : arguments.size() - 1;
  const Decoder* decoder = Find(Decoders(), function, further, "CODE", "unpack", err);
  if (decoder == nullptr) return UsageError;
  // With no arguments at all, Find succeeds only for functions without further parameters, such as
  // Unpack8Q. For Unpack8 it has already reported a wrong number of arguments, so this covers the
  // remaining case.
  if (arguments.empty()) {
    err << "unpack: missing CODE; usage: " << Usage(decoder->name, "CODE", decoder->parameters) << "\n";
    return UsageError;
  }
  const std::optional<uint16_t> code = ParseCode(arguments[0], decoder->largestCode);
  if (!code) {
    err << "unpack: bad code '" << arguments[0] << "' (an integer 0.." << decoder->largestCode
        << ", decimal or 0x hex)\n";
    return UsageError;
  }
  // Stays empty for functions without parameters; their lambdas ignore the pointer, so its value
  // does not matter.
  std::vector<float> values;
  if (!ParseParameters(arguments, values, "unpack", err)) return UsageError;
  char text[32];
  // Nine significant digits are enough to read the same float back.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(decoder->decode(*code, values.data())));
  out << text << "\n";
  return 0;
}

int WireCommands::Pack(const std::string& function, const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err) {
  // Counts the arguments after the value, with the same guard against wrapping as in Unpack.
  const size_t further = arguments.empty() ? 0 : arguments.size() - 1;
  const Encoder* encoder = Find(Encoders(), function, further, "VALUE", "pack", err);
  if (encoder == nullptr) return UsageError;
  // As in Unpack, this can happen only for a function with no further parameters, here Pack16Q.
  if (arguments.empty()) {
    err << "pack: missing VALUE; usage: " << Usage(encoder->name, "VALUE", encoder->parameters) << "\n";
    return UsageError;
  }
  // Unlike a code, the value has no range check here; whatever ParseFloat accepts goes to the
  // encoder, infinity and NaN included.
  const std::optional<float> value = ParseFloat(arguments[0]);
  if (!value) {
    err << "pack: bad number '" << arguments[0] << "'\n";
    return UsageError;
  }
  std::vector<float> values;
  if (!ParseParameters(arguments, values, "pack", err)) return UsageError;
  out << encoder->encode(*value, values.data()) << "\n";
  return 0;
}

std::vector<std::string> WireCommands::DecoderNames() { return Names(Decoders()); }

std::vector<std::string> WireCommands::EncoderNames() { return Names(Encoders()); }

// Prints the number that EncodeHelloPacket stores for the same version text, so the two can be
// compared.
int WireCommands::Version(const std::string& text, std::ostream& out, std::ostream&) {
  out << ClientState::VersionToUInt(text) << "\n";
  return 0;
}

int WireCommands::EncodeHello(const std::string& json, std::ostream& out, std::ostream& err) {
  return RunEncoder("encode-hello", json, out, err, EncodeHelloPacket);
}

int WireCommands::EncodeClientState(const std::string& json, std::ostream& out, std::ostream& err) {
  // The lambda drops the buffer argument: a state packet is written by appending alone, while the
  // hello also changes bytes in place and so takes the full signature.
  return RunEncoder("encode-client-state", json, out, err,
                    [](const nlohmann::json& document, std::span<uint8_t>, PacketWriter& writer) {
                      EncodeStatePacket(document, writer);
                    });
}

int WireCommands::DecodeServer(const DecodeServerOptions& options, std::istream& in, std::ostream& out,
                               std::ostream& err) {
  // The session sets the clip distance, the near distance and SphericalK and resets the world box,
  // so the guard puts the caller's values back when the input ends. Its own reset comes first and
  // the options are applied on top.
  ProtocolStatics statics;
  // The leading :: is needed because inside this class the plain name means the member function
  // and not the class that does the work.
  return ::DecodeServer::Run(options, in, out, err);
}
