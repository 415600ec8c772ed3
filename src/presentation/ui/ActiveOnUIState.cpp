/*
 * Registers the names of the UI modes and the component's mode field with reflection; it adds no
 * behaviour.
 */
#include "presentation/ui/ActiveOnUIState.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_DEFINE_ENUM(ClientUIMode, {"Alive", 0}, {"Dead", 1}, {"Replay", 2}, {"Spectating", 3}, {"UIHidden", 4},
                    {"ModelDialog", 5})

VANTREL_REFLECT(ActiveOnUIState) { type.Field("activeUIMode", &ActiveOnUIState::activeUIMode); }
