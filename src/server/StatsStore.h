#pragma once
// Storing the statistics reports clients upload: the "stats.csv" file part of a multipart/form-data
// body, written to a file whose name the store makes (UTC time and a counter). Names sent by the client
// never reach the file system. The newest stored report can be read back for the admin console.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class StatsStore {
 public:
  // A report holds a few minutes of samples (tens of KiB); this leaves ample room and bounds a request.
  static constexpr size_t MaxUploadBytes = 1024 * 1024;
  static constexpr std::string_view UploadFileName = "stats.csv";

  explicit StatsStore(std::filesystem::path folder);

  struct Result {
    int status = 200;            // HTTP status to answer with
    std::string message;         // response text
    std::filesystem::path file;  // where the report went (on success)
  };
  // Thread-safe.
  Result Store(std::string_view contentType, std::string_view body);

  struct StoredReport {
    std::filesystem::path file;
    size_t count = 0;     // reports in the folder
    std::string summary;  // the report's first line, without the client's opening marker
  };
  // The newest report in the folder, if there is one. Thread-safe.
  std::optional<StoredReport> Newest();

  // The content of the file part named `fileName` in a multipart/form-data body, if there is one.
  static std::optional<std::string> FindFilePart(std::string_view contentType, std::string_view body,
                                                 std::string_view fileName);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  unsigned long counter_ = 0;
};

}  // namespace devserver
