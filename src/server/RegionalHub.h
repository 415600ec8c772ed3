#pragma once
// The regional hub of the dev server: HTTP/1.1 on loopback, on a background thread of its own.
//
//   list port        GET /RegionalHubs.json   one entry per region below
//   list port + 1 + i (region i)
//                    GET /                     the "VantrelSpace World List" of the known servers
//                    GET /ClientCA/<name>      the trimmed CA PEM for that common name (404 if unknown)
//                    POST /Stats               multipart upload; its "stats.csv" part is stored
//
// Unknown paths get 404, known paths with another method 405, oversized headers 431 and bodies 413.
// A region may hold back every answer for a while, so a client's race between hubs has a loser.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/HubDocuments.h"
#include "server/StatsStore.h"

namespace devserver {

struct HubOptions {
  std::string address = "127.0.0.1";  // bound, and named in the hub list's "ip_port" entries
  uint16_t listPort = 7400;           // 0: every listener picks a free port
  int regions = 1;
  std::vector<int> regionDelaysMs;  // per region, answer delay in ms; missing entries are 0
  bool devRows = false;
  std::filesystem::path dataDir;  // uploaded statistics go to dataDir / "stats"
};

class RegionalHub {
 public:
  explicit RegionalHub(HubOptions options);
  ~RegionalHub();
  RegionalHub(const RegionalHub&) = delete;
  RegionalHub& operator=(const RegionalHub&) = delete;

  // Binds every listener, then serves on the hub's thread. False with `error` set when a port cannot be
  // bound or the options are unusable; nothing is left listening then.
  bool Start(std::string& error);
  // Closes the listeners and open connections and joins the thread. Safe to call twice.
  void Stop();

  // The ports actually bound (after Start).
  uint16_t listPort() const;
  std::vector<uint16_t> regionPorts() const;
  // "address:port" of each region, as the hub list names them.
  std::vector<std::string> regionAddresses() const;

  // Thread-safe; every region lists the same servers.
  void SetServers(std::vector<HubServerRow> servers);
  // Thread-safe; the text is served trimmed. A second call for a name replaces the first.
  void AddCertificate(std::string commonName, std::string pem);
  // The newest statistics report received (in this run or an earlier one). Thread-safe.
  std::optional<StatsStore::StoredReport> NewestStatsReport();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
