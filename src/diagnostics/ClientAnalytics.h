#pragma once
// Reports connection outcomes and the session-quality verdict to the analytics service, sets the user
// id to the player id and tags the user with the device model and country. A component of the game's
// scenes: at its start it initialises the service once per process. The event operations are static so
// any part of the client can call them; before the service is initialised they only print a console
// line and nothing is sent, then or later.

#include <memory>
#include <string>
#include <string_view>

#include "diagnostics/AnalyticsSink.h"
#include "platform/core/Component.h"

class ClientAnalytics : public engine::MonoBehaviour {
  VANTREL_TYPE(ClientAnalytics, engine::MonoBehaviour)

 public:
  static inline bool analyticsInitialized = false;
  // The initialised service.
  static inline std::shared_ptr<AnalyticsSink> app;
  // The service a starting component initialises; null: the local JSON-lines file in the persistent
  // data folder.
  static inline std::shared_ptr<AnalyticsSink> service;

  // Until the dependency check completes.
  AnalyticsDependencyStatus dependencyStatus = AnalyticsDependencyStatus::UnavailableOther;

  static void EventConnectionEstablished();
  static void EventConnectionFailed(std::string_view reason);
  // method: "UDP", "DTLS", "TCP" or "WSS".
  static void EventConnectionAttemptSucceeded(std::string_view method);
  static void EventConnectionAttemptFailed(std::string_view method);
  // method: "A", or "B" after a handshake restart.
  static void EventHandshakeSucceeded(std::string_view method);
  static void EventHandshakeFailed(std::string_view method);
  static void EventQuailtySession();
  static void EventATTPermission(bool consent);
  // The decimal player id.
  static void SetUserId(std::string_view user_id);

  static void ResetStatics();

 protected:
  // Checks the service's dependencies and initialises it when they are available.
  void Start() override;

 private:
  static void InitializeAnalytics();
  static void Send(std::string_view operation, std::string_view argument, std::string_view eventName,
                   const AnalyticsParameters& parameters = {});
};
