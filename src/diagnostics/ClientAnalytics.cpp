/*
 * Passes analytics calls to one sink shared by the whole process. Start picks the sink and checks
 * its dependencies, and InitializeAnalytics then moves it from service to app and raises
 * analyticsInitialized. From then on the event operations build an event name and go through Send,
 * which prints a console line and forwards the event to app. SetUserId calls app directly, behind
 * the same check of the flag.
 */
#include "diagnostics/ClientAnalytics.h"

#include <chrono>
#include <string>

#include "connection/ClientCore.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/JsonLinesAnalyticsSink.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "platform/services/SystemInfo.h"

namespace {

// A player away for longer than this starts a new analytics session.
constexpr std::chrono::minutes SessionTimeout{30};

// Returns true when the caller must stop. app may still be null while the flag is false, so every
// use of app outside InitializeAnalytics sits behind this check.
bool SkipWhenUninitialised(std::string_view operation) {
  if (ClientAnalytics::analyticsInitialized) return false;
  ClientCore::ConsoleMessage(std::string("Analytics not initialized, skipping ").append(operation));
  return true;
}

}  // namespace

VANTREL_REFLECT(ClientAnalytics) {}

void ClientAnalytics::Start() {
  if (!service) service = std::make_shared<JsonLinesAnalyticsSink>();
  // The local service answers at once; one that checks in the background resumes here on the main thread.
  dependencyStatus = service->CheckDependencies();
  // Any other status leaves analyticsInitialized false, so events stay skipped until a later
  // component's Start finds the service available.
  if (dependencyStatus == AnalyticsDependencyStatus::Available) {
    InitializeAnalytics();
  } else {
    engine::Debug::LogError(std::string("ClientAnalytics - could not resolve all dependencies: ")
                                .append(AnalyticsDependencyStatusName(dependencyStatus)));
  }
}

void ClientAnalytics::InitializeAnalytics() {
  // The statics outlive the component, so the Start of a second one gets here. Returning early
  // keeps the current app and avoids a second app_open event.
  if (analyticsInitialized) {
    engine::Debug::Log("ClientAnalytics - already initialized");
    return;
  }
  app = service;
  // Comes before the first event because a sink may drop records while collection is off, as
  // JsonLinesAnalyticsSink does.
  app->SetAnalyticsCollectionEnabled(true);
  app->SetSessionTimeoutDuration(SessionTimeout);
  app->LogEvent("app_open", {});
  app->SetUserProperty("device", std::string(engine::SystemInfo::deviceModel()));
  app->SetUserProperty("country", AndroidUtility::GetCountryISO());
  // Set only after the calls above have returned. If one of them throws, the flag stays false and
  // the event operations keep skipping.
  analyticsInitialized = true;
  app->SetReportUncaughtErrorsAsFatal(true);
  engine::Debug::Log("ClientAnalytics - initialized");
}

// operation and argument appear only in the console line; eventName and parameters are what the
// sink receives.
void ClientAnalytics::Send(std::string_view operation, std::string_view argument, std::string_view eventName,
                           const AnalyticsParameters& parameters) {
  if (SkipWhenUninitialised(operation)) return;
  engine::Debug::Log(std::string("ClientAnalytics.").append(operation).append("(").append(argument).append(")"));
  app->LogEvent(eventName, parameters);
}

void ClientAnalytics::EventConnectionEstablished() {
  // Send makes the same check, but testing here first avoids running the network queries for an
  // event that would be dropped.
  if (SkipWhenUninitialised("EventConnectionEstablished")) return;
  const AnalyticsParameters parameters = {{"network", AndroidUtility::GetNetworkType()},
                                          {"generation", AndroidUtility::GetNetworkGen()},
                                          {"operator", AndroidUtility::GetMobileNetworkOperator()}};
  // The console text picks its values by position, so network must stay first and generation
  // second in the list above.
  Send("EventConnectionEstablished", parameters[0].second + " " + parameters[1].second, "ConnectionEstablished",
       parameters);
}

void ClientAnalytics::EventConnectionFailed(std::string_view reason) {
  Send("EventConnectionFailed", reason, "ConnectionFailed", {{"reason", std::string(reason)}});
}

// The method becomes part of the event name, so "UDP" is recorded as "Success_UDP" and each
// transport counts as its own event.
void ClientAnalytics::EventConnectionAttemptSucceeded(std::string_view method) {
  Send("EventConnectionAttemptSucceeded", method, std::string("Success_").append(method));
}

void ClientAnalytics::EventConnectionAttemptFailed(std::string_view method) {
  Send("EventConnectionAttemptFailed", method, std::string("Fail_").append(method));
}

void ClientAnalytics::EventHandshakeSucceeded(std::string_view method) {
  Send("EventHandshakeSucceeded", method, std::string("HandsakeOK_").append(method));
}

void ClientAnalytics::EventHandshakeFailed(std::string_view method) {
  Send("EventHandshakeFailed", method, std::string("HandsakeFAIL_").append(method));
}

void ClientAnalytics::EventQuailtySession() { Send("EventQuailtySession", "", "QualitySession"); }

void ClientAnalytics::EventATTPermission(bool consent) {
  const std::string_view answer = consent ? "Allowed" : "Denied";
  Send("EventATTPermission", answer, std::string("ATT_IDFA_").append(answer));
}

void ClientAnalytics::SetUserId(std::string_view user_id) {
  if (SkipWhenUninitialised("SetUserId")) return;
  engine::Debug::Log(std::string("ClientAnalytics.SetUserId(").append(user_id).append(")"));
  app->SetUserId(user_id);
}

// Dropping service as well makes the next Start create the default sink again, unless another is
// installed first.
void ClientAnalytics::ResetStatics() {
  analyticsInitialized = false;
  app.reset();
  service.reset();
}
