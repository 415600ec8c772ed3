#include "connection/ConfigData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

[[noreturn]] void Reject(std::string_view key, std::string_view expected) {
  throw std::runtime_error("\"" + std::string(key) + "\" must be " + std::string(expected));
}

void ReadText(const nlohmann::json& object, const char* key, std::string& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (it->is_null()) {
    field.clear();
  } else if (it->is_string()) {
    field = it->get<std::string>();
  } else {
    Reject(key, "a string");
  }
}

void ReadFlag(const nlohmann::json& object, const char* key, bool& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_boolean()) Reject(key, "true or false");
  field = it->get<bool>();
}

// Accepts JSON integers, and doubles with no fraction from writers that store every number as one
// ("7777.0"), inside [low, high].
template <class Int>
void ReadInteger(const nlohmann::json& object, const char* key, Int& field,
                 int64_t low = std::numeric_limits<Int>::min(), int64_t high = std::numeric_limits<Int>::max()) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  const std::string expected = "an integer from " + std::to_string(low) + " to " + std::to_string(high);
  int64_t value = 0;
  if (it->is_number_unsigned()) {
    const auto number = it->get<uint64_t>();
    if (number > static_cast<uint64_t>(high)) Reject(key, expected);
    value = static_cast<int64_t>(number);
  } else if (it->is_number_integer()) {
    value = it->get<int64_t>();
  } else if (it->is_number_float()) {
    const auto number = it->get<double>();
    if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high)) || std::trunc(number) != number) {
      Reject(key, expected);
    }
    value = static_cast<int64_t>(number);
  } else {
    Reject(key, expected);
  }
  if (value < low || value > high) Reject(key, expected);
  field = static_cast<Int>(value);
}

}  // namespace

void ConfigData::Overwrite(const nlohmann::json& object) {
  if (!object.is_object()) throw std::runtime_error("the document is not a JSON object");
  ReadText(object, "serverIP", serverIP);
  // The secure WebSocket listens on base + 3, which must still be a port; 0 means none configured.
  ReadInteger(object, "serverPort", serverPort, 0, MaxBasePort);
  // The decoder paces itself by 1 / frame rate.
  ReadInteger(object, "serverFrameRate", serverFrameRate, 1);
  ReadText(object, "serverRegion", serverRegion);
  ReadInteger(object, "maxPlayers", maxPlayers);
  ReadText(object, "serverCommonName", serverCommonName);
  ReadInteger(object, "clientCAHash", clientCAHash);
  ReadFlag(object, "encryptUDP", encryptUDP);
  ReadFlag(object, "encryptWS", encryptWS);
  ReadFlag(object, "plainUDP", plainUDP);
  ReadFlag(object, "plainWS", plainWS);
  ReadText(object, "shareURL", shareURL);
  ReadText(object, "discordURL", discordURL);
  ReadText(object, "supportEmail", supportEmail);
}
