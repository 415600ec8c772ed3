#include "presentation/TouchScreenUI.h"

#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(TouchScreenUI) {}
