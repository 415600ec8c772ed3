#pragma once
// Value text: how property values and method arguments travel in event records.
//
// ObjectToString: colours as four 8-bit channels "r;g;b;a"; scene objects as the id of their
// VantrelSyncReceiver; enumerations as their integer; anything else as its default text form with
// ", " -> ";", ".00" removed, "," -> "`" and an outer pair of parentheses dropped, so (1, 2.5, 3) is
// "1;2.50;3". Floating-point numbers skip the ".00" removal, which would turn 1.005 into 15.
// StringToObject parses such text for a property or parameter type and yields an empty Value (after
// logging why) when the type is not supported or the text does not parse.
//
// Numbers use the invariant conventions on both sides: '.' as decimal point, no group separators.
// Single and double precision numbers print as the shortest text that reads back to the same value, in
// .NET's general layout: plain digits unless the number needs more places before the point than
// max(its digit count, 7 for single / 15 for double) or is below 0.0001, then "1.5E+20", "1E-05";
// "-0", "NaN", "Infinity", "-Infinity". Parsing takes a sign, thousands separators before the point, a
// fraction and an exponent; too large a number reads as infinity, too small as 0.

#include <string>
#include <string_view>

#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/Value.h"

namespace VantrelSync {

// Throws std::invalid_argument for an absent value (empty, or a null object): the calling event reports
// the failure.
std::string ObjectToString(const engine::Value& value);
engine::Value StringToObject(std::string_view text, const engine::TypeInfo& targetType);

}  // namespace VantrelSync
