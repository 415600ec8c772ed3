/*
 * Exposes the enabled flag to reflection; root is not exposed here.
 */
#include "events/RagDoll.h"

#include "platform/reflection/TypeBuilder.h"

namespace VantrelSync {

VANTREL_REFLECT(RagDoll) { type.Field("isEnabled", &RagDoll::isEnabled); }

}  // namespace VantrelSync
