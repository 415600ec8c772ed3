/*
 * Takes a multipart/form-data upload, cuts out the one file part it expects and keeps it as a new
 * timestamped CSV in a folder; it can also find the latest such file and read its first line.
 * Store checks the size, parses the body, then writes under a mutex that Newest holds too, so a
 * lookup through the same store never meets a half-written report. File names carry the upload
 * time and a counter, and creation is exclusive, so a clash moves on to the next number.
 */
#include "server/StatsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/services/Debug.h"

namespace devserver {
namespace {

// The client wraps its report in this marker, which is no part of the summary.
constexpr std::string_view kReportBegin = "<DOVADEZEDEZ>";
// Newest recognises reports by this prefix and extension, while MakeFileName spells both out in
// its format string, so a change here has to be made there too.
constexpr std::string_view kReportPrefix = "stats-";
constexpr std::string_view kReportExtension = ".csv";

// Longest boundary multipart allows.
constexpr size_t kMaxBoundary = 70;
// Names already taken (a restart within the same second) are skipped; this many tries cannot all clash.
constexpr int kNameAttempts = 1000;

// ASCII only and independent of the locale, unlike std::tolower.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of `needle` in `text` ignoring ASCII case, or npos.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == Lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The value of parameter `name` in a header value such as `form-data; name="file"; filename="a.csv"`.
std::optional<std::string> Parameter(std::string_view header, std::string_view name) {
  size_t at = 0;
  while ((at = FindNoCase(header, name, at)) != std::string_view::npos) {
    // The name must start a token and be followed directly by '='. Looking for "name" in
    // `filename="a.csv"` hits at offset 4, but the 'e' before it rules the hit out and the search
    // goes on behind it.
    const bool startsToken = at == 0 || header[at - 1] == ';' || header[at - 1] == ' ' || header[at - 1] == '\t';
    const size_t eq = at + name.size();
    if (!startsToken || eq >= header.size() || header[eq] != '=') {
      at = eq;
      continue;
    }
    std::string_view rest = header.substr(eq + 1);
    if (!rest.empty() && rest.front() == '"') {
      const size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(rest.substr(1, close - 1));
    }
    // An unquoted value runs to the next separator; with none, end is npos and substr takes the
    // rest.
    const size_t end = rest.find_first_of("; \t");
    return std::string(rest.substr(0, end));
  }
  return std::nullopt;
}

// Fields are zero-padded and in UTC, so names sort by time; counter 7 ends the name in
// "-000007.csv".
std::string MakeFileName(unsigned long counter) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char name[64];
  std::snprintf(name, sizeof name, "stats-%04d%02d%02d-%02d%02d%02d-%06lu.csv", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, counter);
  return name;
}

}  // namespace

// The folder is not touched here: Store creates it on demand, and Newest returns nullopt while it
// does not exist.
StatsStore::StatsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> StatsStore::FindFilePart(std::string_view contentType, std::string_view body,
                                                    std::string_view fileName) {
  // The result must be 0, not merely found: the type has to open the header value.
  if (FindNoCase(contentType, "multipart/form-data") != 0) return std::nullopt;
  const auto boundary = Parameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > kMaxBoundary) return std::nullopt;
  const std::string delimiter = "--" + *boundary;

  size_t at = body.find(delimiter);
  while (at != std::string_view::npos) {
    size_t cursor = at + delimiter.size();
    if (body.substr(cursor, 2) == "--") return std::nullopt;  // closing delimiter
    if (body.substr(cursor, 2) != "\r\n") return std::nullopt;
    cursor += 2;
    const size_t headersEnd = body.find("\r\n\r\n", cursor);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    const std::string_view headers = body.substr(cursor, headersEnd - cursor);
    const size_t contentStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so searching for both together
    // keeps it out of the content.
    const size_t next = body.find("\r\n" + delimiter, contentStart);
    if (next == std::string_view::npos) return std::nullopt;

    std::optional<std::string> partFileName;
    for (size_t line = 0; line < headers.size();) {
      size_t lineEnd = headers.find("\r\n", line);
      if (lineEnd == std::string_view::npos) lineEnd = headers.size();
      const std::string_view header = headers.substr(line, lineEnd - line);
      if (FindNoCase(header, "content-disposition:") == 0) partFileName = Parameter(header, "filename");
      line = lineEnd + 2;
    }
    // A part without a filename leaves partFileName empty as an optional, which never equals
    // fileName. The name must match exactly, including case.
    if (partFileName == fileName) return std::string(body.substr(contentStart, next - contentStart));
    // Skips the line break so that `at` is on the delimiter's dashes again, as the loop expects.
    at = next + 2;
  }
  return std::nullopt;
}

std::optional<StatsStore::StoredReport> StatsStore::Newest() {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  std::optional<StoredReport> newest;
  std::filesystem::file_time_type newestTime;
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !name.starts_with(kReportPrefix) || !name.ends_with(kReportExtension)) continue;
    ++count;
    const auto time = entry.last_write_time(ec);
    // Names sort by upload time; the write time orders uploads within one second across restarts.
    if (!newest || time > newestTime || (time == newestTime && entry.path() > newest->file)) {
      // The count is filled in after the loop, when all matching files have been seen.
      newest = StoredReport{entry.path(), 0, {}};
      newestTime = time;
    }
  }
  if (!newest) return std::nullopt;
  newest->count = count;
  std::ifstream in(newest->file, std::ios::binary);
  // Only the first line is the summary; the rest of the report is not read for it.
  std::getline(in, newest->summary);
  if (newest->summary.starts_with(kReportBegin)) newest->summary.erase(0, kReportBegin.size());
  return newest;
}

StatsStore::Result StatsStore::Store(std::string_view contentType, std::string_view body) {
  if (body.size() > MaxUploadBytes)
    return {413, "Upload larger than " + std::to_string(MaxUploadBytes) + " bytes\n", {}};
  const auto report = FindFilePart(contentType, body, UploadFileName);
  if (!report) return {400, "Expected a multipart/form-data body with a \"stats.csv\" file part\n", {}};

  // Parsing is done by now, so the lock covers only the counter and the file work.
  std::lock_guard lock(mutex_);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    engine::Debug::LogError("StatsStore: cannot create " + folder_.string() + ": " + ec.message());
    return {500, "Cannot store the report\n", {}};
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // Each attempt uses up a number, so a retry never repeats the name that clashed.
    const std::filesystem::path path = folder_ / MakeFileName(++counter_);
    // O_EXCL: a report never replaces another.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    bool ok = fd >= 0;
    size_t written = 0;
    // write may accept only part of the data, so the loop continues from what was taken; an
    // interrupted call is repeated.
    while (ok && written < report->size()) {
      const ssize_t n = write(fd, report->data() + written, report->size() - written);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) written += static_cast<size_t>(n);
    }
    // Read before close and unlink, which can overwrite errno.
    const std::string reason = std::strerror(errno);
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) {
      // Removes the partial file, which Newest would otherwise count as a report.
      if (fd >= 0) unlink(path.c_str());
      engine::Debug::LogError("StatsStore: cannot write " + path.string() + ": " + reason);
      return {500, "Cannot store the report\n", {}};
    }
    engine::Debug::Log("StatsStore: stored " + std::to_string(report->size()) + " bytes in " + path.string());
    return {200, "Stats stored as " + path.filename().string() + "\n", path};
  }
  // Reached only when every attempt met an existing file; other errors return inside the loop.
  engine::Debug::LogError("StatsStore: no free file name in " + folder_.string());
  return {500, "Cannot store the report\n", {}};
}

}  // namespace devserver
