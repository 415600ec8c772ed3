#pragma once
// Switches groups of interface objects on and off by the client's UI mode. Once keyboard or gamepad
// navigation has been used, a group that is shown also gets a selected control. It also shows the
// touch-screen groups on phones only, keeps text-dependent objects in step with their texts, and sends
// the names of clicked buttons to the server.

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "replication/ClientUIMode.h"

namespace engine {
class Button;
}
class ActiveOnTextNotEmpty;
class ActiveOnUIState;
class ClientState;

class UIState : public engine::MonoBehaviour {
  VANTREL_TYPE(UIState, engine::MonoBehaviour)

 public:
  // The first instance's client state, set by the client core when it starts a connection.
  static inline ClientState* clientState = nullptr;
  // Every ActiveOnTextNotEmpty and ActiveOnUIState of the loaded scenes, inactive ones included; empty
  // until a scene has loaded.
  static inline std::optional<std::vector<engine::Ref<ActiveOnTextNotEmpty>>> listActiveOnTextNotEmpty;
  static inline std::optional<std::vector<engine::Ref<ActiveOnUIState>>> listActiveOnUIState;
  // Keyboard or gamepad navigation has been used.
  static inline bool navigated = false;

  // Called once each scene has finished loading: shows the touch-screen groups exactly on phones and
  // collects the text-dependent and mode-dependent components.
  static void OnSceneLoaded();
  // Shows exactly the collected objects whose mode is `mode`; nothing before the first collection.
  static void SetUIState(ClientUIMode mode);
  // The first navigation input of the run: from now on shown menus select a control.
  static void OnFirstNavigate();

  // Bound to interface buttons: the button's object name goes to the server as an interface action.
  void OnClickedHandler(engine::Button* button);

  static void ResetStatics();

 protected:
  // Each text-dependent object is shown exactly while its text is not empty.
  void Update() override;
  // The registered client state and the lists go with the component; `navigated` stays.
  void OnDestroy() override;
};
