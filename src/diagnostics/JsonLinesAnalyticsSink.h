#pragma once
// Local analytics: one JSON object per line appended to a file, by default "analytics.jsonl" in the
// persistent data folder. Fields: "time" (UTC, ISO 8601), "kind" ("event", "user_id" or
// "user_property"), "name" (event or property), and "params" (events) or "value".

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

#include "diagnostics/AnalyticsSink.h"

class JsonLinesAnalyticsSink : public AnalyticsSink {
 public:
  static constexpr const char* DefaultFileName = "analytics.jsonl";

  // Empty: the default file in the persistent data folder, resolved now.
  explicit JsonLinesAnalyticsSink(std::filesystem::path file = {});

  const std::filesystem::path& file() const { return file_; }

  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;
  void SetUserId(std::string_view id) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  // Available when the file's folder exists or can be made.
  AnalyticsDependencyStatus CheckDependencies() override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled_ = enabled; }

 private:
  void Append(std::string_view kind, std::string_view name, nlohmann::ordered_json payload);

  std::filesystem::path file_;
  bool collectionEnabled_ = true;
  bool reportedWriteFailure_ = false;
};
