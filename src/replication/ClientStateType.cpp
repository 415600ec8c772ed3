/*
 * Gives the reflection layer four named properties of a ClientState, each backed by small lambdas
 * that forward to the viewed session object. StaticType builds the table on first use by handing
 * Describe to the builder.
 */
#include "replication/ClientStateType.h"

#include <cstdint>
#include <string>

#include "platform/reflection/TypeBuilder.h"
#include "replication/ClientState.h"

namespace {

void Describe(engine::TypeBuilder<ClientStateType>& type) {
  type.Property(
      "playerID", [](ClientStateType& view) { return view.state.playerID(); },
      [](ClientStateType& view, uint64_t value) { view.state.SetPlayerID(value); });
  type.Property("nickNameDefault", [](ClientStateType& view) { return view.state.nickNameDefault(); });
  type.Property("nickNameDisplay", [](ClientStateType& view) { return view.state.nickNameDisplay(); });
  type.Property(
      "clientUIMode", [](ClientStateType& view) { return view.state.clientUIMode(); },
      [](ClientStateType& view, ClientUIMode mode) { view.state.SetClientUIMode(mode); });
}

}  // namespace

const engine::TypeInfo& ClientStateType::StaticType() {
  // The static local runs Define once, even when several threads make the first call.
  static const engine::TypeInfo& info = engine::TypeBuilder<ClientStateType>::Define("ClientState", &Describe);
  return info;
}
