#pragma once
// The analytics service as the client uses it: named events with string parameters, a user id and user
// properties. Whichever service a build ships implements it.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// In the order given.
using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

// Whether the service can run here; told before it is initialised.
enum class AnalyticsDependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

std::string_view AnalyticsDependencyStatusName(AnalyticsDependencyStatus status);

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;

  virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
  virtual void SetUserId(std::string_view id) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;

  virtual AnalyticsDependencyStatus CheckDependencies() { return AnalyticsDependencyStatus::Available; }
  virtual void SetAnalyticsCollectionEnabled(bool /*enabled*/) {}
  virtual void SetSessionTimeoutDuration(std::chrono::seconds /*timeout*/) {}
  // For services that also report crashes.
  virtual void SetReportUncaughtErrorsAsFatal(bool /*fatal*/) {}
};
