#include "wire/WireCommands.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "replication/BitPacker.h"
#include "replication/NameHash.h"

namespace {

using B = BitPacker;

constexpr uint16_t ByteField = 0xFF;
constexpr uint16_t WordField = 0xFFFF;

struct Decoder {
  const char* name;
  uint16_t largestCode;  // of the parameter type: byte or ushort
  std::vector<const char*> parameters;
  float (*decode)(uint16_t code, const float* a);
};

struct Encoder {
  const char* name;
  std::vector<const char*> parameters;
  int (*encode)(float f, const float* a);
};

uint8_t Byte(uint16_t code) { return static_cast<uint8_t>(code); }

const std::vector<Decoder>& Decoders() {
  static const std::vector<Decoder> decoders = {
      {"Unpack8", ByteField, {"min", "max"},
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
      {"Unpack8Exclusive", ByteField, {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack8Exclusive(Byte(s), a[0], a[1]); }},
      {"Unpack10Exclusive", WordField, {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack10Exclusive(s, a[0], a[1]); }},
      {"Unpack12Exclusive", WordField, {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack12Exclusive(s, a[0], a[1]); }},
      {"Unpack14Exclusive", WordField, {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack14Exclusive(s, a[0], a[1]); }},
      {"Unpack15Exclusive", WordField, {"min", "max"},
       [](uint16_t s, const float* a) { return B::Unpack15Exclusive(s, a[0], a[1]); }},
      {"Unpack16Exclusive", WordField, {"min", "max"},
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
  static const std::vector<Encoder> encoders = {
      {"Pack16", {"min", "max"}, [](float f, const float* a) -> int { return B::Pack16(f, a[0], a[1]); }},
      {"Pack16", {"min", "max", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack16(f, a[0], a[1], a[2]); }},
      {"Pack16Exclusive", {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack16Exclusive(f, a[0], a[1]); }},
      {"Pack16Q", {}, [](float f, const float*) -> int { return B::Pack16Q(f); }},
      {"Pack12", {"min", "max", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack12(f, a[0], a[1], a[2]); }},
      {"Pack12Exclusive", {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack12Exclusive(f, a[0], a[1]); }},
      {"Pack10Exclusive", {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack10Exclusive(f, a[0], a[1]); }},
      {"Pack8", {"min", "max"}, [](float f, const float* a) -> int { return B::Pack8(f, a[0], a[1]); }},
      {"Pack8", {"min", "max", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack8(f, a[0], a[1], a[2]); }},
      {"Pack8R", {"range", "oo_max_minis_min"},
       [](float f, const float* a) -> int { return B::Pack8R(f, a[0], a[1]); }},
      {"Pack8Exclusive", {"min", "max"},
       [](float f, const float* a) -> int { return B::Pack8Exclusive(f, a[0], a[1]); }},
  };
  return encoders;
}

std::optional<uint16_t> ParseCode(std::string_view text, uint16_t largest) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > largest) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string Usage(const char* name, const char* first, const std::vector<const char*>& parameters) {
  std::string usage = std::string(name) + " " + first;
  for (const char* parameter : parameters) usage += std::string(" ") + parameter;
  return usage;
}

// Finds the member of that name taking `count` further parameters; explains the failure otherwise.
template <class Member>
const Member* Find(const std::vector<Member>& members, const std::string& name, size_t count, const char* first,
                   const char* command, std::ostream& err) {
  bool known = false;
  for (const Member& member : members) {
    if (name != member.name) continue;
    known = true;
    if (member.parameters.size() == count) return &member;
  }
  if (!known) {
    err << command << ": unknown function '" << name << "'\n";
    return nullptr;
  }
  err << command << ": wrong number of arguments; usage:";
  for (const Member& member : members) {
    if (name == member.name) err << "\n  " << Usage(member.name, first, member.parameters);
  }
  err << "\n";
  return nullptr;
}

// Parses the further parameters (arguments from index 1); false after reporting a bad one.
bool ParseParameters(const std::vector<std::string>& arguments, std::vector<float>& values, const char* command,
                     std::ostream& err) {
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

std::vector<std::string> Names(const auto& members) {
  std::vector<std::string> names;
  for (const auto& member : members) {
    if (names.empty() || names.back() != member.name) names.emplace_back(member.name);
  }
  return names;
}

}  // namespace

int WireCommands::Hash(const std::vector<std::string>& texts, std::ostream& out, std::ostream&) {
  for (const std::string& text : texts) out << NameHash(text) << "\n";
  return 0;
}

int WireCommands::Unpack(const std::string& function, const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) {
  const size_t further = arguments.empty() ? 0 : arguments.size() - 1;
  const Decoder* decoder = Find(Decoders(), function, further, "CODE", "unpack", err);
  if (decoder == nullptr) return UsageError;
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
  std::vector<float> values;
  if (!ParseParameters(arguments, values, "unpack", err)) return UsageError;
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(decoder->decode(*code, values.data())));
  out << text << "\n";
  return 0;
}

int WireCommands::Pack(const std::string& function, const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err) {
  const size_t further = arguments.empty() ? 0 : arguments.size() - 1;
  const Encoder* encoder = Find(Encoders(), function, further, "VALUE", "pack", err);
  if (encoder == nullptr) return UsageError;
  if (arguments.empty()) {
    err << "pack: missing VALUE; usage: " << Usage(encoder->name, "VALUE", encoder->parameters) << "\n";
    return UsageError;
  }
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
