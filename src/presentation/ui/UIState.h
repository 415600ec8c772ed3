#pragma once
// Switches groups of interface objects on and off by the client's UI mode. Once keyboard or gamepad
// navigation has been used, a group that is shown also gets a selected control.

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "replication/ClientUIMode.h"

class ActiveOnUIState;
class ClientState;

class UIState : public engine::MonoBehaviour {
  VANTREL_TYPE(UIState, engine::MonoBehaviour)

 public:
  // The first instance's client state, set by the client core when it starts a connection.
  static inline ClientState* clientState = nullptr;
  // Every ActiveOnUIState of the loaded scenes, inactive ones included; empty until a scene has loaded.
  static inline std::optional<std::vector<engine::Ref<ActiveOnUIState>>> listActiveOnUIState;
  // Keyboard or gamepad navigation has been used.
  static inline bool navigated = false;

  // Called once each scene has finished loading: collects the ActiveOnUIState components.
  static void OnSceneLoaded();
  // Shows exactly the collected objects whose mode is `mode`; nothing before the first collection.
  static void SetUIState(ClientUIMode mode);
  // The first navigation input of the run: from now on shown menus select a control.
  static void OnFirstNavigate();

  static void ResetStatics();

 protected:
  // The registered client state and the list go with the component; `navigated` stays.
  void OnDestroy() override;
};
