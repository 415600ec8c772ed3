#pragma once
// Settings of the two secure transports: the certificate authority a server's certificate must chain
// to, and the name it must carry.

#include <cstdint>
#include <string>

class NetworkEncrpytion {
 public:
  static constexpr const char* DefaultServerDomainSuffix = ".vantrel.net";

  // Verify, and fetch when it does not match, the CA certificate from the regional hub before a secure
  // connection.
  static inline bool ClientCAFromHub = true;
  // PEM text of the trusted certificate authority; a built-in public root until a cached or downloaded
  // certificate replaces it.
  static std::string ClientCA;
  // NameHash of ClientCA, compared with the hash the server publishes.
  static int32_t ClientCAHash;
  // Our servers' domain, left out of names shown to the player.
  static inline std::string serverDomainSuffix = DefaultServerDomainSuffix;

  // The configuration's encryptUDP flag.
  static bool enabled();
  // The configured serverCommonName, or serverIP when that is empty.
  static std::string ServerCommonName();
  // ServerCommonName without serverDomainSuffix, for display.
  static std::string ServerShortName();
  // A server name without serverDomainSuffix, for display.
  static std::string WithoutDomainSuffix(std::string name);

  static void ResetStatics();
};
