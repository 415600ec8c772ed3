/*
 * Checks the hub's documents, its store for uploaded statistics, and the running hub over
 * loopback. Documents are judged by chaining the client's rules: split the text, choose a row,
 * copy that row into a configuration. The document and store tests call the code directly, without
 * a network. The loopback tests start a hub on free ports with a temporary data folder and reach
 * it in two ways: through the client's WebRequest, which makes progress only while the test polls,
 * or over plain sockets where exact bytes, status codes or connection reuse matter.
 */
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "connection/ConfigData.h"
#include "connection/RegionConfig.h"
#include "platform/services/LogCapture.h"
#include "platform/services/WebRequest.h"
#include "platform/services/WebRequestService.h"
#include "replication/ClientState.h"
#include "replication/NameHash.h"
#include "server/HubDocuments.h"
#include "server/RegionalHub.h"
#include "server/StatsStore.h"
#include "support/TempDir.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace http = boost::beast::http;
using devserver::HubOptions;
using devserver::HubRegion;
using devserver::HubServerRow;
using devserver::RegionalHub;
using devserver::StatsStore;
using test_support::TempDir;

// ---- the client's reading of the documents ---------------------------------------------------------
// The game client's own code applied to what the hub serves: its hub list component reads the hub list,
// and its server list rules split the world list, pick the row the hub race joins and copy that row into
// the configuration, so the hub and the client are held to one reading.

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but whitespace ends here, so the search from the back below is sure to find a
  // character.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

struct ClientServerList {
  bool accepted = false;  // begins with the title and has the three lines the race needs
  std::vector<std::string> lines;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // lines 2 .. n - 2
  std::string closingLine;

  // Finds the field by column name, so checks do not depend on column order. An unknown column and
  // a row too short for it both give an empty string; row itself must be a valid index.
  std::string Value(size_t row, const std::string& column) const {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] == column && i < rows[row].size()) return rows[row][i];
    }
    return {};
  }
};

ClientServerList ReadServerList(const std::string& text) {
  ClientServerList list;
  list.lines = RegionConfig::SplitServerList(text);
  list.accepted = text.starts_with(RegionConfig::ServerListTitle) && list.lines.size() >= 3;
  if (!list.accepted) return list;
  list.header = RegionConfig::SplitServerRow(list.lines[1]);
  for (size_t i = 2; i + 1 < list.lines.size(); ++i) list.rows.push_back(RegionConfig::SplitServerRow(list.lines[i]));
  list.closingLine = list.lines.back();
  return list;
}

// The row the hub race joins; none means the client opens the world picker.
std::optional<size_t> RaceChoice(const ClientServerList& list, const std::string& clientVersion) {
  // The client's rule searches the lines of the whole document and answers with a line index,
  // negative when no row fits.
  const int32_t line = RegionConfig::FindServerRow(list.lines, ClientState::VersionToUInt(clientVersion));
  if (line < 0) return std::nullopt;
  return static_cast<size_t>(line - 2);
}

// What the race writes into the client's configuration from a row.
ConfigData RaceConfig(const ClientServerList& list, size_t row) {
  ConfigData config;
  // Header and row go in together because the fields are matched to settings by column name. The
  // row must exist; the tests pass 0 or a row they have already checked for.
  RegionConfig::ApplyServerRow(list.header, list.rows[row], config);
  return config;
}

// The hub list as the client's component holds it after reading the document.
std::unique_ptr<RegionConfig> ReadHubList(const std::string& text) {
  auto config = std::make_unique<RegionConfig>();
  // Hands the text to the component's completion handler directly, so the document can be read
  // without a request.
  config->OnRegionReqestComplete(text);
  return config;
}

// Gives a row that a 0.1.0 client accepts: the minimum equals that version, and a maximum of "0"
// sets no upper limit. The default hash of 0 means the server offers no encrypted UDP.
HubServerRow Server(std::string commonName, uint16_t port, int32_t caHash = 0) {
  HubServerRow row;
  row.commonName = std::move(commonName);
  row.ip = "127.0.0.1";
  row.basePort = port;
  row.worldName = "DemoWorld";
  row.appName = "Vantrel";
  row.appVersion = "0.1.0";
  row.appVersionMax = "0";
  // Frame rate and the three player counts all differ, so a value that ends up in another column
  // fails a check.
  row.fps = 30;
  row.players = 3;
  row.maxPlayers = 64;
  row.playersTotal = 11;
  row.caHash = caHash;
  return row;
}

// ---- documents ---------------------------------------------------------------------------------------

TEST(HubDocumentsTest, HubListReadsAsTheClientsRegionList) {
  engine::LogCapture log;
  // The quotes around "two" have to be escaped in the JSON, or the client could not read the name
  // back unchanged.
  const std::vector<HubRegion> regions = {{"local-1", "Local region 1", "127.0.0.1:7401", "here", ""},
                                          {"local-2", "Local \"two\"", "127.0.0.1:7402", "there", "img"}};
  const auto list = ReadHubList(devserver::RegionalHubsJson(regions));
  ASSERT_TRUE(list->hasDownloaded);
  ASSERT_EQ(list->urlList.size(), 2u);
  // The index pairs entries by position, so this loop also requires the client to see the regions
  // in the order the hub was given them.
  size_t i = 0;
  for (const auto& [region, ipPort] : list->urlList) {
    EXPECT_EQ(region, regions[i].region);
    EXPECT_EQ(ipPort, regions[i].ipPort);
    EXPECT_EQ(*list->regionNameList.Find(region), regions[i].regionName);
    EXPECT_EQ(*list->hubNameList.Find(region), regions[i].hubName);
    EXPECT_EQ(*list->imageList.Find(region), regions[i].regionImage);
    ++i;
  }
  // No regions still make a valid document: the client counts it as downloaded and simply holds no
  // addresses.
  const auto empty = ReadHubList(devserver::RegionalHubsJson({}));
  EXPECT_TRUE(empty->hasDownloaded);
  EXPECT_TRUE(empty->urlList.empty());
}

TEST(HubDocumentsTest, WorldListRowsCarryEveryColumnTheClientReads) {
  // A negative hash shows that the sign survives being written as text and read back.
  const HubServerRow server = Server("localhost", 7314, -123456789);
  const ClientServerList list = ReadServerList(devserver::WorldListDocument({server}, false));
  ASSERT_TRUE(list.accepted);
  ASSERT_EQ(list.rows.size(), 1u);
  // Without a comma the closing line cannot pass for a row of columns.
  EXPECT_EQ(list.closingLine.find(','), std::string::npos);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"serverIP", "127.0.0.1"}, {"serverCommonName", "localhost"},
      {"serverPort", "7314"},    {"fps", "30"},
      {"playersMax", "64"},      {"caHashUDP", "-123456789"},
      {"appVersion", "0.1.0"},   {"appVersionMax", "0"},
      {"playersNow", "3"},       {"playersTotal", "11"},
      {"appName", "Vantrel"},    {"worldName", "DemoWorld"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(list.Value(0, column), value) << column;
  EXPECT_EQ(list.header, devserver::WorldListColumns());
  ASSERT_EQ(RaceChoice(list, "0.1.0"), std::optional<size_t>(0));

  const ConfigData config = RaceConfig(list, 0);
  EXPECT_EQ(config.serverIP, "127.0.0.1");
  EXPECT_EQ(config.serverCommonName, "localhost");
  EXPECT_EQ(config.serverPort, 7314);
  EXPECT_EQ(config.serverFrameRate, 30);
  EXPECT_EQ(config.maxPlayers, 64);
  EXPECT_EQ(config.clientCAHash, -123456789);
  // The non-zero hash switches encryption on; the next check repeats the path with the default
  // hash of 0 and expects it off.
  EXPECT_TRUE(config.encryptUDP);
  EXPECT_FALSE(
      RaceConfig(ReadServerList(devserver::WorldListDocument({Server("localhost", 7314)}, false)), 0).encryptUDP)
      << "a server without a CA hash offers no secure transport";
}

TEST(HubDocumentsTest, DevRowsComeFirstAndAreDroppedByTheClientsFilter) {
  const std::vector<HubServerRow> servers = {Server("localhost", 7314), Server("eu.game.example", 7320)};
  const ClientServerList plain = ReadServerList(devserver::WorldListDocument(servers, false));
  const ClientServerList dev = ReadServerList(devserver::WorldListDocument(servers, true));
  ASSERT_EQ(plain.rows.size(), 2u);
  ASSERT_EQ(dev.rows.size(), 4u);
  // Two servers give four rows here: 0 and 1 are the dev rows, 2 and 3 the plain ones, so row + 2
  // finds the plain row of the same server.
  for (size_t row = 0; row < 2; ++row) {
    EXPECT_NE(dev.Value(row, "serverCommonName").find("-dev-"), std::string::npos);
    EXPECT_EQ(dev.Value(row, "serverPort"), plain.Value(row, "serverPort"));
    EXPECT_EQ(dev.Value(row, "playersNow"), "0");  // region totals count real players once
    EXPECT_EQ(dev.Value(row + 2, "serverCommonName"), plain.Value(row, "serverCommonName"));
  }
  // The dev rows carry the same versions and come first, so a choice of row 2 shows that the
  // filter passes over both of them.
  ASSERT_EQ(RaceChoice(dev, "0.1.0"), std::optional<size_t>(2));
  EXPECT_EQ(dev.Value(2, "serverCommonName"), "localhost");
}

TEST(HubDocumentsTest, TheVersionRangeOfARowReachesTheClientsFilter) {
  struct Case {
    const char* min;
    const char* max;
    const char* client;
    bool chosen;
  };
  // Both ends of the range are inclusive: client 0.1.0 fits a minimum of 0.1.0 as well as a
  // maximum of 0.1.0. A maximum of "0" is no limit, while 0.2.0 lies above a maximum of 0.1.0 and
  // is left out.
  const std::vector<Case> cases = {{"0.1.0", "0", "0.1.0", true}, {"0.2.0", "0", "0.1.0", false},
                                   {"0", "0.1.0", "0.1.0", true}, {"0", "0.1.0", "0.2.0", false},
                                   {"", "", "9.9.9", true},       {"1.0", "2.0", "1.5", true}};
  for (const auto& c : cases) {
    HubServerRow server = Server("localhost", 7314);
    server.appVersion = c.min;
    server.appVersionMax = c.max;
    const ClientServerList list = ReadServerList(devserver::WorldListDocument({server}, false));
    EXPECT_EQ(RaceChoice(list, c.client).has_value(), c.chosen) << c.min << ".." << c.max << " for " << c.client;
  }
}

TEST(HubDocumentsTest, ValuesCannotShiftColumnsOrAddLines) {
  HubServerRow server = Server("localhost", 7314);
  server.worldName = "Big, bad\nworld\r";
  server.appName = "a,b";
  // The second server shows that the first one's odd values do not spill into the row after it.
  const ClientServerList list = ReadServerList(devserver::WorldListDocument({server, Server("b.example", 1)}, false));
  ASSERT_EQ(list.rows.size(), 2u);
  // A comma left in a value would give its row more fields than the header, and a line break left
  // in would add a row to the two expected.
  for (const auto& row : list.rows) EXPECT_EQ(row.size(), list.header.size());
  // Comma, line feed and carriage return each become one space, so ", " turns into two spaces and
  // the final carriage return into a trailing one.
  EXPECT_EQ(list.Value(0, "worldName"), "Big  bad world ");
  EXPECT_EQ(list.Value(0, "serverPort"), "7314");
  EXPECT_EQ(list.Value(1, "serverCommonName"), "b.example");
}

TEST(HubDocumentsTest, AnEmptyListIsAcceptedWithNoServerToChoose) {
  // Even with dev rows asked for, no servers means no rows; title, header and closing line remain,
  // which are just the three lines the client needs.
  const ClientServerList list = ReadServerList(devserver::WorldListDocument({}, true));
  EXPECT_TRUE(list.accepted);
  EXPECT_TRUE(list.rows.empty());
  EXPECT_EQ(RaceChoice(list, "0.1.0"), std::nullopt);
}

// ---- statistics store --------------------------------------------------------------------------------

std::string Multipart(const std::string& boundary, const std::vector<std::pair<std::string, std::string>>& files) {
  // Each part starts with two dashes and the boundary, and the closing delimiter has two more
  // dashes after it. The line break written after the content belongs to the next delimiter, so it
  // must not show up in the stored report.
  std::string body;
  for (const auto& [fileName, content] : files) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
            "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + content + "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

TEST(StatsStoreTest, FindsOnlyTheNamedFilePartOfAWellFormedBody) {
  // The report holds line breaks of its own and a line starting with two dashes that is not the
  // boundary, so a search for dashes alone would cut it short.
  const std::string report = "\"model\",1Mhz\r\nLatencies,1,2\r\n--almost-a-boundary\n";
  const std::string body = Multipart("XyZ", {{"other.csv", "no"}, {"stats.csv", report}});
  struct Case {
    const char* what;
    std::string contentType;
    std::string body;
    std::optional<std::string> found;
  };
  // The file name must match in full, so stats.csv.exe is not found, while the case of the media
  // type does not matter. Cutting 40 bytes removes the 11-byte closing delimiter and 29 bytes of
  // the report, which leaves the stats.csv part without an end, and it is not returned.
  const std::vector<Case> cases = {
      {"plain boundary", "multipart/form-data; boundary=XyZ", body, report},
      {"quoted boundary", "Multipart/Form-Data; boundary=\"XyZ\"", body, report},
      {"other boundary", "multipart/form-data; boundary=Abc", body, std::nullopt},
      {"not multipart", "text/plain; boundary=XyZ", body, std::nullopt},
      {"no boundary", "multipart/form-data", body, std::nullopt},
      {"unterminated part", "multipart/form-data; boundary=XyZ", body.substr(0, body.size() - 40), std::nullopt},
      {"no such part", "multipart/form-data; boundary=XyZ", Multipart("XyZ", {{"stats.csv.exe", "x"}}), std::nullopt},
      {"empty report", "multipart/form-data; boundary=XyZ", Multipart("XyZ", {{"stats.csv", ""}}), std::string()},
      {"empty body", "multipart/form-data; boundary=XyZ", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatsStore::FindFilePart(c.contentType, c.body, "stats.csv"), c.found) << c.what;
  }
}

TEST(StatsStoreTest, ReportsGoToFreshServerMadeNames) {
  TempDir dir;
  engine::LogCapture log;
  StatsStore store(dir / "stats");
  const std::string type = "multipart/form-data; boundary=b";
  const auto first = store.Store(type, Multipart("b", {{"stats.csv", "one"}}));
  const auto second = store.Store(type, Multipart("b", {{"stats.csv", "two"}}));
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(second.status, 200);
  // Both uploads call themselves stats.csv, so distinct names mean that the second cannot
  // overwrite the first.
  EXPECT_NE(first.file, second.file);
  EXPECT_EQ(first.file.parent_path(), dir / "stats");
  EXPECT_EQ(first.file.extension(), ".csv");
  std::ifstream in(second.file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "two");

  EXPECT_EQ(store.Store(type, "junk").status, 400);
  // This body is one byte too long and not multipart either; getting 413 instead of 400 shows that
  // the size is checked before the content.
  EXPECT_EQ(store.Store(type, std::string(StatsStore::MaxUploadBytes + 1, 'x')).status, 413);
  // Still the two files from above: the refused uploads left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "stats"), fs::directory_iterator()), 2);
}

TEST(StatsStoreTest, TheNewestReportIsReadBackAsItsSummaryLine) {
  TempDir dir;
  StatsStore store(dir / "stats");
  EXPECT_FALSE(store.Newest()) << "no folder yet";
  const std::string type = "multipart/form-data; boundary=b";
  ASSERT_EQ(
      store.Store(type, Multipart("b", {{"stats.csv", "<DOVADEZEDEZ>older,1\nLatencies,5,6\n</DOVADEZEDEZ>"}})).status,
      200);
  const auto newer = store.Store(type, Multipart("b", {{"stats.csv", "<DOVADEZEDEZ>\"Pixel 7\",2\nInterframes,40\n"}}));
  ASSERT_EQ(newer.status, 200);
  // Written last and into the same folder, so a search that looked at age alone would pick it. It
  // must be neither chosen nor counted.
  dir.Write("stats/notes.txt", "not a report");

  const auto newest = store.Newest();
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->file, newer.file);
  EXPECT_EQ(newest->count, 2u);
  // The summary is the first line of the report with the opening tag removed; the quotes around
  // the model stay.
  EXPECT_EQ(newest->summary, "\"Pixel 7\",2");
}

// ---- the hub over loopback ---------------------------------------------------------------------------

struct Reply {
  int status = 0;
  std::string body;
  // Value of the Allow header, empty when the reply has none.
  std::string allow;
};

// One raw request on a new connection, and the answer to it.
Reply Exchange(uint16_t port, const std::string& request) {
  // The calls below block, so the context is never run. A failed connect, write or read throws,
  // which fails the calling test.
  net::io_context io;
  net::ip::tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), port});
  net::write(socket, net::buffer(request));
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Raises the parser's limit to 16 MiB, as Beast fails a read whose body goes past the limit.
  parser.body_limit(16 * 1024 * 1024);
  http::read(socket, buffer, parser);
  const auto& response = parser.get();
  return {static_cast<int>(response.result_int()), response.body(), std::string(response[http::field::allow])};
}

std::string Request(const std::string& method, const std::string& target, const std::string& extra = {},
                    const std::string& body = {}) {
  // Content-Length is computed here and sent even for a body of no bytes, so extra must not
  // contain it. Each header in extra has to bring its own line end. The hub is asked to close
  // because Exchange uses a connection once.
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Polls as the frame loop would until every request is done; the pause only spares the processor.
void PollUntilDone(const std::vector<std::shared_ptr<engine::WebRequest>>& requests) {
  auto done = [&] {
    for (const auto& r : requests) {
      if (!r->isDone()) return false;
    }
    return true;
  };
  // Gives up after 30000 rounds of at least 1 ms, so no sooner than 30 seconds, and does not
  // report it; callers must check each request's result themselves.
  for (int frame = 0; frame < 30000 && !done(); ++frame) {
    engine::WebRequestService::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Polls once more, which also covers requests that were already done before the loop and would
  // otherwise see no poll at all.
  engine::WebRequestService::Poll();
}

// Returns as soon as the request is sent; the result may be read only after PollUntilDone.
std::shared_ptr<engine::WebRequest> Get(const std::string& url) {
  auto request = engine::WebRequest::Get(url);
  request->timeout = 5;
  request->Send();
  return request;
}

class RegionalHubTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the request service is reset while the hub
  // still exists and no request state reaches the next test.
  void TearDown() override { engine::WebRequestService::ResetStatics(); }

  // Started with `regions` regions on free ports; the test's servers and certificate registered.
  RegionalHub& StartHub(int regions = 2, std::vector<int> delays = {}, bool devRows = false) {
    HubOptions options;
    // Port 0 lets the system pick a free port, so tests do not depend on fixed numbers; they ask
    // the hub for the real ports after the start.
    options.listPort = 0;
    options.regions = regions;
    // Delays go by region index and the list may be shorter than the number of regions: {400} with
    // two regions holds back only region 0.
    options.regionDelaysMs = std::move(delays);
    options.devRows = devRows;
    options.dataDir = dir.path();
    hub = std::make_unique<RegionalHub>(options);
    std::string error;
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a reference.
    EXPECT_TRUE(hub->Start(error)) << error;
    hub->SetServers({Server("localhost", 7314, NameHash(kPem))});
    // The certificate is padded with blank lines and spaces while the hash above is taken from the
    // bare text, so the hub has to trim it for the download to equal kPem.
    hub->AddCertificate("localhost", "\n\n" + std::string(kPem) + "\r\n  \n");
    return *hub;
  }

  static std::string Url(uint16_t port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  static constexpr const char* kPem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----";
  TempDir dir;
  engine::LogCapture log;
  // Declared after dir, so the hub is destroyed first and its data folder exists for as long as it
  // does.
  std::unique_ptr<RegionalHub> hub;
};

TEST_F(RegionalHubTest, TheClientsRequestsFindTheRegionsTheirServersAndTheCertificate) {
  RegionalHub& h = StartHub(2);
  const auto ports = h.regionPorts();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_NE(h.listPort(), 0);

  auto hubList = Get(Url(h.listPort(), "/RegionalHubs.json"));
  PollUntilDone({hubList});
  ASSERT_EQ(hubList->result(), engine::WebRequestResult::Success) << hubList->error();
  const auto regions = ReadHubList(hubList->text());
  ASSERT_TRUE(regions->hasDownloaded) << "regions with distinct keys";
  ASSERT_EQ(regions->urlList.size(), 2u);
  size_t i = 0;
  for (const auto& [region, ipPort] : regions->urlList) EXPECT_EQ(ipPort, "127.0.0.1:" + std::to_string(ports[i++]));

  // Each region's server list, fetched from the hub address itself, as the race does.
  for (const auto& [region, ipPort] : regions->urlList) {
    auto list = Get(RegionConfig::protocol + ipPort);
    PollUntilDone({list});
    ASSERT_EQ(list->result(), engine::WebRequestResult::Success) << list->error();
    const ClientServerList servers = ReadServerList(list->text());
    ASSERT_TRUE(servers.accepted);
    ASSERT_EQ(RaceChoice(servers, "0.1.0"), std::optional<size_t>(0));

    // The certificate download: the client trims what it gets and compares the hash with the list's.
    auto ca = Get(RegionConfig::protocol + ipPort + "/ClientCA/" + RaceConfig(servers, 0).serverCommonName);
    PollUntilDone({ca});
    ASSERT_EQ(ca->result(), engine::WebRequestResult::Success) << ca->error();
    EXPECT_EQ(ca->text(), kPem);
    EXPECT_EQ(NameHash(Trim(ca->text())), RaceConfig(servers, 0).clientCAHash);
  }

  // Later changes are served at once.
  h.SetServers({Server("localhost", 7314), Server("eu.game.example", 9000)});
  // This region served a single row a moment ago; two rows now show that SetServers reaches
  // running regions without a restart.
  auto list = Get(Url(ports[1], "/"));
  PollUntilDone({list});
  EXPECT_EQ(ReadServerList(list->text()).rows.size(), 2u);
}

TEST_F(RegionalHubTest, StatisticsUploadedByTheClientLandInTheDataFolder) {
  RegionalHub& h = StartHub(1);
  // Large enough that the client asks to continue before sending the body.
  std::string report = "<DOVADEZEDEZ>\"Model\",2000Mhz,4096\nLatencies";
  // Each value adds two or three bytes, which brings the report to about 58 KB.
  for (int i = 0; i < 20000; ++i) report += "," + std::to_string(i % 97);
  report += "\n</DOVADEZEDEZ>";
  engine::WebForm form;
  form.AddBinaryData("", report, "stats.csv", "text/plain; charset=utf-8");
  auto upload = engine::WebRequest::Post(Url(h.regionPorts()[0], "/Stats"), form);
  upload->Send();
  PollUntilDone({upload});
  ASSERT_EQ(upload->result(), engine::WebRequestResult::Success) << upload->error() << upload->text();

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir / "stats")) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  // Opened as binary so that the comparison covers the exact bytes, with no translation of line
  // ends.
  std::ifstream in(files[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), report);
  // The reply names the file the report was saved under, since the hub chooses that name and not
  // the client.
  EXPECT_NE(upload->text().find(files[0].filename().string()), std::string::npos);
  const auto newest = h.NewestStatsReport();
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->summary, "\"Model\",2000Mhz,4096");
}

TEST_F(RegionalHubTest, BadPathsMethodsAndBodiesAreRefused) {
  RegionalHub& h = StartHub(1);
  const uint16_t list = h.listPort(), region = h.regionPorts()[0];
  const std::string multipart = "Content-Type: multipart/form-data; boundary=b\r\n";
  struct Case {
    const char* what;
    uint16_t port;
    std::string request;
    int status;
    const char* allow;
  };
  // A path the port serves but with another method gets 405 and the permitted method in Allow; a
  // path it does not serve gets 404. Exchange sends targets as written, so the ".." reaches the
  // hub. The declared length of 99999999999 comes with no body, so the hub must answer from the
  // headers alone, or the read would wait for a reply.
  const std::vector<Case> cases = {
      {"world list on the list port", list, Request("GET", "/"), 404, ""},
      {"hub list posted", list, Request("POST", "/RegionalHubs.json"), 405, "GET"},
      {"hub list on a region port", region, Request("GET", "/RegionalHubs.json"), 404, ""},
      {"world list posted", region, Request("POST", "/", "", "x"), 405, "GET"},
      {"world list deleted", region, Request("DELETE", "/"), 405, "GET"},
      {"unknown path", region, Request("GET", "/index.html"), 404, ""},
      {"unknown certificate", region, Request("GET", "/ClientCA/otherhost"), 404, ""},
      {"certificate without a name", region, Request("GET", "/ClientCA/"), 404, ""},
      {"certificate by a relative path", region, Request("GET", "/ClientCA/../ca.key"), 404, ""},
      {"certificate posted", region, Request("POST", "/ClientCA/localhost"), 405, "GET"},
      {"stats fetched", region, Request("GET", "/Stats"), 405, "POST"},
      {"stats not multipart", region, Request("POST", "/Stats", "Content-Type: text/plain\r\n", "a,b"), 400, ""},
      {"stats under another file name", region,
       Request("POST", "/Stats", multipart, Multipart("b", {{"../../evil.csv", "x"}})), 400, ""},
      {"stats body over the bound", region,
       Request("POST", "/Stats", multipart, std::string(StatsStore::MaxUploadBytes + 1, 'x')), 413, ""},
      {"stats declared over the bound", region,
       "POST /Stats HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n", 413, ""},
      {"headers over the bound", region, Request("GET", "/", "X-Padding: " + std::string(16 * 1024, 'p') + "\r\n"), 431,
       ""},
  };
  for (const auto& c : cases) {
    const Reply reply = Exchange(c.port, c.request);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.allow, c.allow) << c.what;
  }
  // Nothing was stored, and the hub still answers.
  EXPECT_FALSE(fs::exists(dir / "stats") && !fs::is_empty(dir / "stats"));
  // Joined to the stats folder, ../../evil.csv would end up next to the temporary folder, so that
  // is the place to look.
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil.csv"));
  EXPECT_EQ(Exchange(region, Request("GET", "/")).status, 200);
}

TEST_F(RegionalHubTest, ConnectionsStayOpenForFurtherRequests) {
  RegionalHub& h = StartHub(1);
  net::io_context io;
  net::ip::tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), h.regionPorts()[0]});
  // One buffer serves all four replies, because a read may take in bytes beyond the current
  // message and they belong to the next one.
  boost::beast::flat_buffer buffer;
  for (const char* target : {"/", "/ClientCA/localhost", "/missing", "/"}) {
    // Version 11 is HTTP/1.1, where a connection stays open unless one side asks to close it.
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::write(socket, request);
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    // The 404 sits in the middle on purpose of the sequence: the last request succeeds only if an
    // error reply leaves the connection usable.
    EXPECT_EQ(response.result_int(), std::string(target) == "/missing" ? 404u : 200u) << target;
    EXPECT_TRUE(response.keep_alive());
  }
}

TEST_F(RegionalHubTest, ADelayedRegionAnswersAfterAnUndelayedOne) {
  // Region 0 holds its answers back; both requests start together as in the client's race.
  RegionalHub& h = StartHub(2, {400});
  // The delayed request is sent first, so the expected order cannot come from the order of
  // sending.
  auto slow = Get(Url(h.regionPorts()[0], "/"));
  auto fast = Get(Url(h.regionPorts()[1], "/"));
  std::vector<std::string> order;
  slow->OnCompleted([&](engine::WebRequest&) { order.push_back("delayed"); });
  fast->OnCompleted([&](engine::WebRequest&) { order.push_back("undelayed"); });
  PollUntilDone({slow, fast});
  EXPECT_EQ(order, (std::vector<std::string>{"undelayed", "delayed"}));
  EXPECT_EQ(slow->result(), engine::WebRequestResult::Success);
  // The late answer must still be a complete list, not just a successful status.
  EXPECT_TRUE(ReadServerList(slow->text()).accepted);
}

TEST_F(RegionalHubTest, UnusableOptionsAndTakenPortsFailToStartAndLeaveNothingListening) {
  RegionalHub& running = StartHub(1);
  struct Case {
    const char* what;
    HubOptions options;
    const char* error;
  };
  // The option values are address, list port, region count, delays, dev rows and data folder. With
  // a fixed list port the regions take the ports after it: if the running region has 40001, a list
  // port of 40000 puts the new region on 40001, which is taken. In the same way 65535 leaves no
  // port for even one region.
  std::vector<Case> cases = {
      {"list port taken", {"127.0.0.1", running.listPort(), 1, {}, false, dir.path()}, "cannot listen"},
      {"region port taken",
       {"127.0.0.1", static_cast<uint16_t>(running.regionPorts()[0] - 1), 1, {}, false, dir.path()},
       "cannot listen"},
      {"negative region count", {"127.0.0.1", 0, -1, {}, false, dir.path()}, "region count"},
      {"negative delay", {"127.0.0.1", 0, 1, {-5}, false, dir.path()}, "delays"},
      {"address is a name", {"localhost", 0, 1, {}, false, dir.path()}, "not an IP address"},
      {"ports past the end", {"127.0.0.1", 65535, 1, {}, false, dir.path()}, "65535"},
  };
  for (auto& c : cases) {
    RegionalHub other(c.options);
    std::string error;
    EXPECT_FALSE(other.Start(error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // A failed start must report no ports, whether it was refused for its options or while opening
    // a port.
    EXPECT_EQ(other.listPort(), 0) << c.what;
    EXPECT_TRUE(other.regionPorts().empty()) << c.what;
  }
  // The running hub is untouched.
  EXPECT_EQ(Exchange(running.regionPorts()[0], Request("GET", "/")).status, 200);
}

TEST_F(RegionalHubTest, StopClosesEveryPortAndMayBeRepeated) {
  RegionalHub& h = StartHub(1);
  // Read while the hub is running, as the number is needed to try the port after the stop.
  const uint16_t port = h.regionPorts()[0];
  h.Stop();
  h.Stop();
  net::io_context io;
  net::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  // This overload returns the error instead of throwing, so that the refusal can be compared
  // below.
  socket.connect({net::ip::make_address("127.0.0.1"), port}, ec);
  EXPECT_EQ(ec, net::error::connection_refused);
}

}  // namespace
}  // namespace server_test
