#pragma once
// The swarm tester: a developer panel that loads the server with extra clients (clones) from inside one
// running client. So far it holds the clone limit, which the heads-up display raises with the developer
// unlock.

#include <cstdint>

#include "platform/core/Component.h"

class SwarmUI : public engine::MonoBehaviour {
  VANTREL_TYPE(SwarmUI, engine::MonoBehaviour)

 public:
  // Clone limit, and the limit after the developer unlock.
  static constexpr int32_t DefaultMaxSpawners = 9;
  static constexpr int32_t UnlockedMaxSpawners = 250;

  // The current clone limit.
  int32_t MaxSpawners = DefaultMaxSpawners;

 protected:
  void Start() override;
};
