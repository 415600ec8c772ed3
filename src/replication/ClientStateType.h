#pragma once
// ClientState seen through reflection, so server events can name its public properties by hash:
// playerID (settable), nickNameDefault and nickNameDisplay (read-only), clientUIMode (settable), in that
// order. ClientState is a plain session object, not an engine object, so a short-lived view wraps it
// wherever a property is read or written.

#include "platform/reflection/Reflected.h"
#include "platform/reflection/TypeInfo.h"

class ClientState;

class ClientStateType final : public engine::Reflected {
 public:
  using Super = void;

  explicit ClientStateType(ClientState& viewed) : state(viewed) {}

  // Named "ClientState", as the members belong to it.
  static const engine::TypeInfo& StaticType();
  const engine::TypeInfo& GetType() const override { return StaticType(); }

  ClientState& state;
};
