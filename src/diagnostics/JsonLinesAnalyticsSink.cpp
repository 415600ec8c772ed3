/*
 * Writes analytics calls to a local file, one JSON object per line. Events, user ids and user
 * properties each become a small payload that Append completes with time and kind and adds to the
 * end of the file. CheckDependencies belongs before the first write, as it creates the folder that
 * Append expects to exist.
 */
#include "diagnostics/JsonLinesAnalyticsSink.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/services/Application.h"
#include "platform/services/Debug.h"

namespace {

// Seconds and milliseconds come from one clock reading, so they cannot disagree; 7 ms is padded to
// ".007".
std::string UtcNow() {
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const auto millis = now.time_since_epoch().count() % 1000;
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z", fmt::gmtime(std::chrono::system_clock::to_time_t(now)),
                     static_cast<int>(millis));
}

}  // namespace

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path file)
    : file_(file.empty() ? engine::Application::persistentDataPath() / DefaultFileName : std::move(file)) {}

void JsonLinesAnalyticsSink::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
  // Starts as an object so that an event without parameters writes {} and not null. A repeated key
  // keeps its first position but takes the last value.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : parameters) params[key] = value;
  Append("event", name, {{"params", std::move(params)}});
}

// The empty name makes Append leave out the "name" field.
void JsonLinesAnalyticsSink::SetUserId(std::string_view id) { Append("user_id", {}, {{"value", id}}); }

void JsonLinesAnalyticsSink::SetUserProperty(std::string_view name, std::string_view value) {
  Append("user_property", name, {{"value", value}});
}

AnalyticsDependencyStatus JsonLinesAnalyticsSink::CheckDependencies() {
  std::error_code error;
  const auto folder = file_.parent_path();
  // A bare file name has no parent folder and needs none created.
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return AnalyticsDependencyStatus::Available;
  std::filesystem::create_directories(folder, error);
  return error ? AnalyticsDependencyStatus::UnavailableMissing : AnalyticsDependencyStatus::Available;
}

void JsonLinesAnalyticsSink::Append(std::string_view kind, std::string_view name, nlohmann::ordered_json payload) {
  // Records made while collection is off are dropped, not held back for later.
  if (!collectionEnabled_) return;
  nlohmann::ordered_json record = {{"time", UtcNow()}, {"kind", kind}};
  if (!name.empty()) record["name"] = name;
  for (auto it = payload.begin(); it != payload.end(); ++it) record[it.key()] = std::move(*it);
  // Texts come from anywhere (server reasons, device names): replace bytes that are not UTF-8
  // rather than fail the line.
  const std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // Opened anew for each record in append mode, so earlier lines survive.
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << line << '\n';
  // Flushed before the test below, since a buffered write may not show its failure until then. The
  // failure is logged once per sink, not for each record.
  out.flush();
  if (!out && !reportedWriteFailure_) {
    reportedWriteFailure_ = true;
    engine::Debug::LogError("Analytics - cannot write " + file_.string());
  }
}
