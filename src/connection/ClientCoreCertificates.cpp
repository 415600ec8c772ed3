// The CA certificate check before a secure connection: the certificate held (built in or cached) must
// have the hash the server list publishes; otherwise it is fetched from the home hub and cached.

#include <string>
#include <string_view>

#include "connection/ClientCore.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/WebRequest.h"
#include "replication/NameHash.h"

namespace {

constexpr std::string_view kPemBegin = "-----BEGIN CERTIFICATE-----";

std::string CacheKey() { return "ClientCA/" + NetworkEncrpytion::ServerCommonName(); }

std::string_view Trim(std::string_view text) {
  constexpr std::string_view space = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The common name comes from the hub's server list: percent-encoded, it stays one path segment and
// cannot add a query or point the request elsewhere.
std::string PathSegment(std::string_view name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace

void ClientCore::ReqestClientCertificatesThenConnect() {
  const std::string key = CacheKey();
  if (engine::PlayerPrefs::HasKey(key)) {
    engine::Debug::Log("Loading Cached ClientCA");
    NetworkEncrpytion::ClientCA = engine::PlayerPrefs::GetString(key);
  }
  NetworkEncrpytion::ClientCAHash = NameHash(NetworkEncrpytion::ClientCA);

  const int32_t expected = ServerConfig::configData.clientCAHash;
  if (expected == NetworkEncrpytion::ClientCAHash) {
    ConsoleMessage("Cached ClientCA hash matches");
    Connect();
    return;
  }
  engine::PlayerPrefs::DeleteKey(key);
  engine::Debug::Log("clientCAHash server=" + std::to_string(expected) +
                     " client=" + std::to_string(NetworkEncrpytion::ClientCAHash));
  const std::string url = RegionConfig::homeServer + "/ClientCA/" + PathSegment(NetworkEncrpytion::ServerCommonName());
  ConsoleMessage("Requesting ClientCA Certificate from " + url);
  StartCoroutine(CoroutineClientCertificatesThenConnect(url));
}

engine::Routine ClientCore::CoroutineClientCertificatesThenConnect(std::string url) {
  connectingStage = ConnectingStage::RequestingClientCACertificate;
  auto request = engine::WebRequest::Get(url);
  request->timeout = RegionConfig::RequestTimeoutSeconds;
  request->Send();
  co_await request;

  const std::string body = request->text();
  // Hubs may pad the certificate with blank lines; the marker is looked for in the trimmed text.
  const std::string_view certificate = Trim(body);
  if (request->result() != engine::WebRequestResult::Success) {
    ConsoleMessage(request->error());
    ConsoleMessage(body);
  } else if (certificate.starts_with(kPemBegin)) {
    ConsoleMessage("Downloaded ClientCA");
    engine::Debug::Log("NetworkEncrpytion.ClientCAHash was " + std::to_string(NetworkEncrpytion::ClientCAHash));
    NetworkEncrpytion::ClientCA = std::string(certificate);
    NetworkEncrpytion::ClientCAHash = NameHash(NetworkEncrpytion::ClientCA);
    engine::Debug::Log("NetworkEncrpytion.ClientCAHash now " + std::to_string(NetworkEncrpytion::ClientCAHash));
    engine::PlayerPrefs::SetString(CacheKey(), NetworkEncrpytion::ClientCA);
    engine::PlayerPrefs::Save();
  } else {
    ConsoleMessage("Response is not at Certificate:\n" + body);
  }
  request.reset();
  Connect();
}
