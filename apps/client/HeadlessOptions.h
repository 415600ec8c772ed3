#pragma once
// What the headless client is told on its command line, and how it lands in the client's settings:
// fields of the configuration record, the secure transports' trust, the hub addresses, the join request
// and the automatic-play, developer and dialog-answer switches.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct HeadlessOptions {
  // Another configuration document instead of the shipped one.
  std::filesystem::path configFile;
  // "player" or "spectator"; empty keeps the client's default request.
  std::string join;
  bool autoplay = false;
  bool dev = false;
  // Stored preferences and other persistent files; empty keeps the default folder.
  std::filesystem::path dataDir;
  // "IP:PORT" of a game server, connected to at once.
  std::string server;
  std::string region;
  // Where the regional hub list document is fetched.
  std::string hubList;
  // The home hub: single-region server lists and the CA download.
  std::string home;
  // PEM file of the certificate authority the secure transports trust, used as given.
  std::filesystem::path caFile;
  // Only this transport: "udp", "dtls", "ws" or "wss".
  std::string transport;
  // Message boxes and device dialogs are answered with this button (0 the first); unset leaves them open.
  std::optional<int> dialogAnswer;
  // Taken at the region picker: a region key or "first"; empty waits for "/pick N".
  std::string pickRegion;
  // Taken at the world picker: a row number or "first"; empty waits for "/pick N".
  std::string pickWorld;
  // "world" or "region" starts at that picker instead of the game scene; empty starts the game scene.
  std::string startAt;
  // Run time limit; unset runs until interrupted.
  std::optional<double> seconds;
  bool statusJson = false;
};

// "a.b.c.d:port" with an IPv4 literal and a base port whose four transports all fit.
bool ParseServerAddress(std::string_view text, std::string& ip, int32_t& port);

// The scene the program starts with: "Client", or the picker --start-at names.
std::string StartScene(const HeadlessOptions& options);

// Applies the options once the shipped configuration is loaded. False, with a one-line reason in `error`,
// for a value that cannot be used (nothing after it is applied).
bool ApplyHeadlessOptions(const HeadlessOptions& options, std::string& error);
