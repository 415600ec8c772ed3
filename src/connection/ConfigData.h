#pragma once
// The client's configuration record: which server to reach and which transports it may use.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

struct ConfigData {
  static constexpr int32_t MaxBasePort = 65535 - 3;
  // Server frame rates the client keeps up with: the decoder paces itself by 1 / rate, and the statistics
  // lists, sized by the rate at start-up, stay a few megabytes.
  static constexpr int32_t MinServerFrameRate = 1;
  static constexpr int32_t MaxServerFrameRate = 120;

  // IPv4 literal of the game server; empty makes the client pick a server of the region.
  std::string serverIP;
  // Base port: the four transports use base, base + 1, base + 2 and base + 3.
  int32_t serverPort = 0;
  int32_t serverFrameRate = 25;
  // Key of the regional hub list; empty starts the race between the hubs.
  std::string serverRegion;
  // Filled from the server list; kept for display only.
  int16_t maxPlayers = 0;
  // Name in the server's certificate, and the cache key of its CA certificate.
  std::string serverCommonName;
  // Name hash of the CA certificate the server expects.
  int32_t clientCAHash = 0;
  bool encryptUDP = true;
  bool encryptWS = true;
  bool plainUDP = true;
  bool plainWS = true;
  // Addresses the heads-up display offers the player: the game's share link, the invite to its chat
  // server and the support mail address.
  std::string shareURL = "https://play.google.com/store/apps/details?id=com.vantrel.client";
  std::string discordURL = "https://discord.gg/vantrel";
  std::string supportEmail = "support@vantrel.net";

  // Copies the members the JSON object names (key = member name) and ignores other keys. A value out of
  // range (a port whose four transports do not all fit, a frame rate the client cannot follow) leaves its
  // member unchanged and is described in the returned list; the other members are still read. Members
  // are taken in declaration order; a value of the wrong type throws std::runtime_error, leaving the
  // members before it overwritten and the rest unchanged.
  std::vector<std::string> Overwrite(const nlohmann::json& object);

  bool operator==(const ConfigData&) const = default;
};
