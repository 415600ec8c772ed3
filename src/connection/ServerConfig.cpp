/*
 * Loads the configuration record from a JSON resource and keeps load problems away from the
 * callers. EnsureLoaded runs LoadFromResources once, which cleans the text with DecodeAscii and
 * hands it to ReadJSON to overwrite configData. ReadJSON may throw, and LoadFromResources catches
 * and logs that.
 */
#include "connection/ServerConfig.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/content/Resources.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "replication/SceneState.h"

namespace {

// The document is read as ASCII: bytes above 0x7F become '?'. A leading UTF-8 byte-order mark,
// which editors like to add, is dropped first.
std::string DecodeAscii(std::string_view bytes) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
  std::string text(bytes);
  for (char& c : text) {
    // The cast is needed because char may be signed, and a byte such as 0xC3 would then be
    // negative and never exceed 0x7F.
    if (static_cast<unsigned char>(c) > 0x7F) c = '?';
  }
  return text;
}

void LogStoredPreference(const char* key, std::string_view what) {
  if (!engine::PlayerPrefs::HasKey(key)) return;
  engine::Debug::Log(
      std::string("ServerConfig - stored ").append(what).append(": ").append(engine::PlayerPrefs::GetString(key, "")));
}

}  // namespace

void ServerConfig::EnsureLoaded() {
  if (loaded) return;
  LoadFromResources();
  loaded = true;
}

void ServerConfig::LoadFromResources() {
  try {
    const auto text = engine::Resources::LoadText("Config");
    if (!text) {
      engine::Debug::LogError("ServerConfig - failed to open Resources/Config.json");
      return;
    }
    ReadJSON(DecodeAscii(*text));
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("ServerConfig - Exception opening open Resources/Config.json: ") + e.what());
  }
}

void ServerConfig::ReadJSON(std::string_view text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Gives callers a standard exception type, so they need not know the JSON library.
    throw std::runtime_error(e.what());
  }
  for (const std::string& problem : configData.Overwrite(document)) {
    engine::Debug::LogError("ServerConfig - ignored a value out of range: " + problem);
  }

  engine::Debug::Log("Server not created");
  if (SceneState::isClient()) {
    // Written by the region picker; shown here but applied only when the player picks again.
    LogStoredPreference("serverRegion", "region");
    LogStoredPreference("homeName", "home name");
    LogStoredPreference("homeServer", "home hub address");
  }
}

void ServerConfig::ResetStatics() {
  configData = ConfigData{};
  // Lets the next EnsureLoaded read the resource again into the fresh record.
  loaded = false;
}
