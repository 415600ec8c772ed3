#pragma once
// Shows its object only while the client's interface is in one UI mode; UIState does the switching.

#include "platform/core/Component.h"
#include "replication/ClientUIMode.h"

class ActiveOnUIState : public engine::MonoBehaviour {
  VANTREL_TYPE(ActiveOnUIState, engine::MonoBehaviour)

 public:
  // The mode in which the object is shown.
  ClientUIMode activeUIMode = ClientUIMode::Alive;
};
