/*
 * Checks the command line values and writes them into the static settings the client reads.
 * ApplyHeadlessOptions takes a replacement configuration first, so that the separate options
 * override its fields. It stops at the first bad value, and settings applied before that stay
 * changed. The order and the cross-checks matter: server, region and hub list together decide
 * which address fields are kept, replaced or cleared.
 */
#include "client/HeadlessOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <exception>

#include "connection/ClientCore.h"
#include "connection/ConfigData.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "platform/content/Resources.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"

namespace {

bool IsWebAddress(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  try {
    text = engine::ReadTextFile(file);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Writes all four flags, so the named transport is on and the other three are off whatever the
// configuration said. An unknown name changes nothing.
bool ApplyTransport(std::string_view name, ConfigData& config) {
  const bool udp = name == "udp", dtls = name == "dtls", ws = name == "ws", wss = name == "wss";
  if (!udp && !dtls && !ws && !wss) return false;
  config.plainUDP = udp;
  config.encryptUDP = dtls;
  config.plainWS = ws;
  config.encryptWS = wss;
  return true;
}

// The whole text must fit an int32_t: "3" passes, while "3a" and "3000000000" do not. Whether the
// table has such a row is not known yet.
bool IsRowNumber(std::string_view text) {
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool CheckPickerOptions(const HeadlessOptions& options, std::string& error) {
  if (!options.pickWorld.empty() && options.pickWorld != "first" && !IsRowNumber(options.pickWorld)) {
    error = "--pick-world wants a row number or first, not \"" + options.pickWorld + "\"";
    return false;
  }
  if (!options.startAt.empty() && options.startAt != "world" && options.startAt != "region") {
    error = "--start-at wants world or region, not \"" + options.startAt + "\"";
    return false;
  }
  return true;
}

}  // namespace

// Any other value gives the game scene. The runner calls this after ApplyHeadlessOptions, which
// has refused unknown names by then.
std::string StartScene(const HeadlessOptions& options) {
  if (options.startAt == "world") return "WorldPicker";
  if (options.startAt == "region") return "RegionPicker";
  return "Client";
}

// Writes ip and port only after both parts have passed, so a failure leaves the caller's
// configuration fields as they were.
bool ParseServerAddress(std::string_view text, std::string& ip, int32_t& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string host(text.substr(0, colon));
  in_addr parsed{};
  // Takes dotted IPv4 numbers only; a host name such as "localhost" is refused, not looked up.
  if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1) return false;
  const std::string_view digits = text.substr(colon + 1);
  int32_t value = -1;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An empty port makes from_chars fail and "80x" stops it short of the end, so both are refused,
  // as are 0 and anything above MaxBasePort.
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > ConfigData::MaxBasePort)
    return false;
  ip = host;
  port = value;
  return true;
}

bool ApplyHeadlessOptions(const HeadlessOptions& options, std::string& error) {
  ConfigData& config = ServerConfig::configData;

  if (!options.configFile.empty()) {
    std::string text;
    if (!ReadFile(options.configFile, text, error)) return false;
    // The given document replaces the shipped one: what it leaves out keeps the built-in defaults.
    ConfigData fromFile;
    // Leaves defaults in config and the loaded record in fromFile. If parsing throws half way, the
    // second swap puts the loaded record back.
    std::swap(config, fromFile);
    try {
      ServerConfig::ReadJSON(text);
    } catch (const std::exception& e) {
      std::swap(config, fromFile);
      error = "--config " + options.configFile.string() + ": " + e.what();
      return false;
    }
  }

  if (!options.server.empty()) {
    if (!ParseServerAddress(options.server, config.serverIP, config.serverPort)) {
      error = "--server wants IPv4:PORT (port 1.." + std::to_string(ConfigData::MaxBasePort) + "), not \"" +
              options.server + "\"";
      return false;
    }
    // Only a set region lets the start-up connect at once; a configured one is kept.
    if (config.serverRegion.empty()) config.serverRegion = "direct";
  }
  if (!options.region.empty()) {
    // With both options given, this name replaces "direct" or the configured region, and the
    // address from --server stays.
    config.serverRegion = options.region;
    // A region without a server means: pick a server from that region's list.
    if (options.server.empty()) config.serverIP.clear();
  }

  if (!options.transport.empty() && !ApplyTransport(options.transport, config)) {
    error = "--transport wants udp, dtls, ws or wss, not \"" + options.transport + "\"";
    return false;
  }

  if (!options.caFile.empty()) {
    std::string pem;
    if (!ReadFile(options.caFile, pem, error)) return false;
    NetworkEncrpytion::ClientCA = pem;
    NetworkEncrpytion::ClientCAFromHub = false;
  }

  if (!options.hubList.empty()) {
    const size_t slash = options.hubList.rfind('/');
    // The prefix test guarantees that a slash was found. An address ending in a slash names no
    // document and is refused.
    if (!IsWebAddress(options.hubList) || slash + 1 == options.hubList.size()) {
      error = "--hub-list wants the http(s) address of the hub list document, not \"" + options.hubList + "\"";
      return false;
    }
    // Splits after the last slash, which stays with the first part: an address ending in
    // "lists/hubs.json" leaves "lists/" at the end of bucketAddress and "hubs.json" in pathToJson.
    RegionConfig::bucketAddress = options.hubList.substr(0, slash + 1);
    RegionConfig::pathToJson = options.hubList.substr(slash + 1);
    // A hub list without a region or server means: race the hubs for the nearest region.
    if (options.region.empty() && options.server.empty()) {
      config.serverRegion.clear();
      config.serverIP.clear();
    }
  }
  if (!options.home.empty()) {
    if (!IsWebAddress(options.home)) {
      error = "--home wants an http(s) address, not \"" + options.home + "\"";
      return false;
    }
    RegionConfig::homeServer = options.home;
  }

  if (options.join == "player") {
    ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestPlayer;
  } else if (options.join == "spectator") {
    ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestSpectator;
  } else if (!options.join.empty()) {
    error = "--join wants player or spectator, not \"" + options.join + "\"";
    return false;
  }

  // Only negative values can be refused here, because the number of buttons differs between
  // dialogs. An index that a device dialog lacks shows up later, when HeadlessAlertDialog::Answer
  // returns false.
  if (options.dialogAnswer && *options.dialogAnswer < 0) {
    error = "--dialog-answer wants a button index from 0";
    return false;
  }
  HUDUI::headlessDialogAnswer = options.dialogAnswer;
  if (!CheckPickerOptions(options, error)) return false;
  // These two switches can only turn a setting on; leaving the option out keeps the current value.
  if (options.autoplay) ClientCore::autoPlay = true;
  if (options.dev) ClientCore::devMode = true;
  return true;
}
