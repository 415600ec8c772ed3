/*
 * Converts reflected values to the text form that events carry, and back. ObjectToString writes
 * semicolons between components, backquotes for commas, game objects as registry ids and
 * enumerations as numbers; StringToObject reads such text for a target type the caller supplies,
 * since the text itself names no type. Parse and its helpers report trouble by throwing
 * ParseFailure or Unsupported, and StringToObject turns both into a log line and an empty Value.
 * ObjectToString instead throws std::invalid_argument for a null value. Changing the separators or
 * number forms in one direction needs the matching change in the other.
 */
#include "events/EventValueText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "events/WireString.h"
#include "platform/core/GameObject.h"
#include "platform/math/MathFormat.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

namespace {

using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

// Digits the general format shows before it switches to exponent notation, as .NET's single and double
// precision "G" does; a shortest round-trip text with more digits widens the limit to its own length.
constexpr size_t SingleGeneralDigits = 7;
constexpr size_t DoubleGeneralDigits = 15;
// The general format's exponent notation starts below 0.0001.
constexpr int SmallestPlainScale = -3;

// Shortest text that reads back to `value`, laid out as .NET's general format: "100", "0.0001", "1E-05",
// "1.5E+20", "-0", "NaN", "Infinity".
template <class F>
std::string FormatGeneral(F value, size_t generalDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Unlike a comparison with 0, signbit also catches negative zero, which gives "-0". The digits
  // below come from fabs, so the sign has to be taken here.
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";

  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(e + 1);
  // from_chars takes a leading minus but not a plus, so the plus is stepped over; otherwise the
  // exponent would stay 0.
  std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0), exponentText.data() + exponentText.size(),
                  exponent);
  // Value = 0.d1d2... × 10^scale.
  const int scale = exponent + 1;
  // With the float limit of 7, 1E7 has one digit and scale 8, so it prints as "1E+07"; 16777216
  // has eight digits, which raises the limit to 8 and keeps it plain.
  const auto shown = static_cast<int>(std::max(digits.size(), generalDigits));

  if (scale > shown || scale < SmallestPlainScale) {
    std::string text = sign + digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    const int power = scale - 1;
    std::string powerDigits = std::to_string(std::abs(power));
    if (powerDigits.size() < 2) powerDigits.insert(0, "0");
    return text + "E" + (power < 0 ? "-" : "+") + powerDigits;
  }
  // 0.0001 has digits "1" and scale -3, so three zeros go between the point and the digit. Further
  // down, 100 has scale 3 and is padded with two zeros, and 12.5 has digits "125" and scale 2, so
  // the point follows the second digit.
  if (scale <= 0) return sign + "0." + std::string(static_cast<size_t>(-scale), '0') + digits;
  const auto whole = static_cast<size_t>(scale);
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continuing after the inserted text keeps a replacement from being matched again. The
    // searched text must not be empty, as an empty match would keep the loop running for ever.
    at += to.size();
  }
  return text;
}

// Encodes one UTF-16 unit in one to three bytes, the reverse of SingleUnit: U+00E9 becomes C3 A9,
// from 0xC0 | 3 and 0x80 | 0x29.
std::string Utf8Of(char16_t unit) {
  std::string text;
  if (unit < 0x80u) {
    text += static_cast<char>(unit);
  } else if (unit < 0x800u) {
    text += static_cast<char>(0xC0u | (unit >> 6));
    text += static_cast<char>(0x80u | (unit & 0x3Fu));
  } else if (unit >= 0xD800u && unit <= 0xDFFFu) {
    text += "\xEF\xBF\xBD";  // a lone surrogate has no UTF-8 form
  } else {
    text += static_cast<char>(0xE0u | (unit >> 12));
    text += static_cast<char>(0x80u | ((unit >> 6) & 0x3Fu));
    text += static_cast<char>(0x80u | (unit & 0x3Fu));
  }
  return text;
}

// The value's own text form, before the value-text replacements.
std::string DefaultText(const Value& value) {
  // ObjectToString has already refused none and null references, so the Reflected branch
  // dereferences data without a test.
  return std::visit(
      [](const auto& data) -> std::string {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<T, bool>)
          return engine::FormatBool(data);
        else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
          return std::to_string(data);
        else if constexpr (std::is_same_v<T, float>)
          return FormatGeneral(data, SingleGeneralDigits);
        else if constexpr (std::is_same_v<T, double>)
          return FormatGeneral(data, DoubleGeneralDigits);
        else if constexpr (std::is_same_v<T, char16_t>)
          return Utf8Of(data);
        else if constexpr (std::is_same_v<T, std::string>)
          return data;
        else if constexpr (std::is_same_v<T, engine::Reflected*>) {
          if (const auto* object = dynamic_cast<const engine::Object*>(data))
            return object->name() + " (" + object->GetType().name() + ")";
          return data->GetType().name();
        } else
          return engine::ToString(data);
      },
      value.data());
}

// The id of the object's VantrelSyncReceiver (or a component derived from it), if it has one.
std::optional<int64_t> ReceiverObjId(const engine::GameObject& object) {
  engine::Component* receiver = object.GetComponent(std::string_view("VantrelSyncReceiver"));
  if (!receiver) return std::nullopt;
  const engine::PropertyInfo* objId = receiver->GetType().GetProperty("objId");
  if (!objId) return std::nullopt;
  const Value id = objId->GetValue(receiver);
  if (const auto* signedId = id.get<int64_t>()) return *signedId;
  return std::nullopt;
}

// A conversion that did not parse; what() is the description logged with it.
class ParseFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An unsupported target or value; logged as such.
struct Unsupported {};

const char* const BadFormat = "Input string was not in a correct format.";

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

std::string OverflowMessage(const TypeInfo& type) {
  const std::string& name = type.name();
  std::string what = name == "Byte"            ? "an unsigned byte"
                     : name == "SByte"         ? "a signed byte"
                     : name.starts_with("Int") ? "an " + name
                                               : "a " + name;
  return "Value was either too large or too small for " + what + ".";
}

// Decimal integer with optional sign and surrounding white space, within the range of `type` (an Int or
// UInt kind; an enumeration reads as Int32).
Value ParseInteger(std::string_view text, const TypeInfo& type, const TypeInfo& rangeType) {
  // The resulting Value is labelled with type, while rangeType sets the limits and the signedness;
  // they differ for an enumeration, which keeps its own type but is checked against another.
  std::string_view digits = Trim(text);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // The sign is already gone, so a second one, as in "+-5", fails here. What passes is digits
  // alone, which leaves overflow as the one error from_chars can report.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw ParseFailure(BadFormat);
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error == std::errc::result_out_of_range) throw ParseFailure(OverflowMessage(rangeType));
  // Adding 1 before negating avoids overflow at the lowest int64_t. A minimum of -128 gives 127 +
  // 1 = 128; a minimum of 0 wraps round to 0, so an unsigned type accepts "-0" and rejects "-1".
  const uint64_t lowest = static_cast<uint64_t>(-(rangeType.minimum() + 1)) + 1;  // magnitude of the minimum
  if (negative ? magnitude > lowest : magnitude > rangeType.maximum()) throw ParseFailure(OverflowMessage(rangeType));
  if (rangeType.kind() == TypeKind::UInt) return Value(type, magnitude);
  // The subtraction wraps in unsigned arithmetic, so the magnitude 2^63, which has no positive
  // int64_t form, still becomes the lowest value.
  const int64_t number = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return Value(type, number);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Decimal floating-point text: sign, digits with thousands separators before the point, a fraction and
// an exponent; "Infinity" and "NaN" in any case. Too large a value reads as infinity, too small as 0.
template <class F>
F ParseFloating(std::string_view text) {
  std::string_view body = Trim(text);
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const F sign = negative ? F(-1) : F(1);
  if (EqualsIgnoreCase(body, "Infinity")) return sign * std::numeric_limits<F>::infinity();
  if (EqualsIgnoreCase(body, "NaN")) return std::numeric_limits<F>::quiet_NaN();

  std::string plain;
  bool digitSeen = false;
  bool inWhole = true;
  for (char c : body) {
    // Separators are dropped wherever they stand after the first digit and before a point or
    // exponent, so "1,234.5" and "12,34" both read. In "1.2,3" the comma is kept and makes
    // from_chars stop early, which is a format error.
    if (c == ',' && inWhole && digitSeen) continue;
    if (c == '.' || c == 'e' || c == 'E') inWhole = false;
    if (c >= '0' && c <= '9') digitSeen = true;
    plain += c;
  }
  // from_chars would itself accept a minus or words such as "inf"; requiring a digit or point
  // first refuses "--5" and "inf".
  if (plain.empty() || !(plain.front() == '.' || (plain.front() >= '0' && plain.front() <= '9')))
    throw ParseFailure(BadFormat);
  F number{};
  const char* first = plain.data();
  const char* last = plain.data() + plain.size();
  const auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
  // Checked before the range error, since from_chars also reports where an out-of-range number
  // ends: trailing characters are a format error whatever the number's size.
  if (end != last) throw ParseFailure(BadFormat);
  if (error == std::errc::result_out_of_range) {
    const size_t e = plain.find_first_of("eE");
    const bool tiny = e != std::string::npos && e + 1 < plain.size() && plain[e + 1] == '-';
    return tiny ? sign * F(0) : sign * std::numeric_limits<F>::infinity();
  }
  if (error != std::errc()) throw ParseFailure(BadFormat);
  return sign * number;
}

// Empty parts are kept, so n separators give n + 1 parts: "1;;3" gives three and an empty text
// gives one. The parts are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Parts beyond `count` are ignored.
std::vector<float> ParseFloats(std::string_view text, size_t count) {
  const std::vector<std::string_view> parts = Split(text, ';');
  if (parts.size() < count) throw ParseFailure("Index was outside the bounds of the array.");
  std::vector<float> values;
  for (size_t i = 0; i < count; ++i) values.push_back(ParseFloating<float>(parts[i]));
  return values;
}

// The UTF-16 unit of a text that is exactly one, or nothing.
std::optional<char16_t> SingleUnit(std::string_view text) {
  const std::string valid = ToValidUtf8(text);
  if (valid.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(valid[0]);
  const size_t length = lead < 0x80u ? 1 : lead < 0xE0u ? 2 : lead < 0xF0u ? 3 : 4;
  // The lead byte alone gives the length, which holds only for well-formed UTF-8, hence
  // ToValidUtf8 first. A length other than the whole text's means more than one character; a
  // four-byte form would need a surrogate pair, which is two units.
  if (length != valid.size() || length == 4) return std::nullopt;
  if (length == 1) return static_cast<char16_t>(lead);
  if (length == 2) return static_cast<char16_t>(((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(valid[1]) & 0x3Fu));
  return static_cast<char16_t>(((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(valid[1]) & 0x3Fu) << 6) |
                               (static_cast<unsigned char>(valid[2]) & 0x3Fu));
}

Value Parse(std::string_view text, const TypeInfo& type) {
  switch (type.kind()) {
    case TypeKind::Bool: {
      const std::string_view word = Trim(text);
      if (EqualsIgnoreCase(word, "True")) return Value(type, true);
      if (EqualsIgnoreCase(word, "False")) return Value(type, false);
      throw ParseFailure("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
    }
    case TypeKind::Int:
    case TypeKind::UInt: return ParseInteger(text, type, type);
    // Enumerations are read as numbers, as ObjectToString writes them; a name does not parse, and
    // the number is not checked against the enumerators.
    case TypeKind::Enum: return ParseInteger(text, type, engine::BuiltinTypes::Int32());
    case TypeKind::Char: {
      const std::optional<char16_t> unit = SingleUnit(text);
      if (!unit) throw ParseFailure("String must be exactly one character long.");
      return Value(type, *unit);
    }
    case TypeKind::Float: return Value(type, ParseFloating<float>(text));
    case TypeKind::Double: return Value(type, ParseFloating<double>(text));
    // Restores the commas that ObjectToString wrote as backquotes. Nothing is trimmed, so outer
    // white space is kept.
    case TypeKind::String: return Value(type, ReplaceAll(std::string(text), "`", ","));
    case TypeKind::Vector2: {
      const std::vector<float> v = ParseFloats(text, 2);
      return Value(type, engine::Vector2(v[0], v[1]));
    }
    case TypeKind::Vector3: {
      const std::vector<float> v = ParseFloats(text, 3);
      return Value(type, engine::Vector3(v[0], v[1], v[2]));
    }
    case TypeKind::Color: {
      const std::vector<std::string_view> parts = Split(text, ';');
      if (parts.size() != 3 && parts.size() != 4) throw Unsupported{};
      // Alpha stays 1 when just three parts came. "255;128;0" gives 1, about 0.502, 0 and 1; a
      // part of 256 is outside the UInt8 range and fails as an overflow.
      float channels[4] = {0, 0, 0, 1};
      for (size_t i = 0; i < parts.size(); ++i) {
        const Value channel = ParseInteger(parts[i], engine::BuiltinTypes::UInt8(), engine::BuiltinTypes::UInt8());
        channels[i] = static_cast<float>(*channel.get<uint64_t>()) / 255.0f;
      }
      return Value(type, engine::Color(channels[0], channels[1], channels[2], channels[3]));
    }
    default: break;
  }
  if (&type == &engine::GameObject::StaticType()) {
    const Value id = ParseInteger(text, engine::BuiltinTypes::Int16(), engine::BuiltinTypes::Int16());
    engine::GameObject* object = SceneState::GetGameObject(static_cast<int16_t>(*id.get<int64_t>()));
    if (!object) throw Unsupported{};
    return engine::ToValue(object);
  }
  throw Unsupported{};
}

}  // namespace

std::string ObjectToString(const Value& value) {
  const auto* reference = value.get<engine::Reflected*>();
  if (value.isNone() || (reference && !*reference)) throw std::invalid_argument("ObjectToString: value is null");
  const TypeInfo& type = *value.type();

  // Colours must leave before the general text form, because Parse reads whole-number channels
  // from 0 to 255. Alpha is written too, so the text has four parts.
  if (&type == &engine::BuiltinTypes::Color()) {
    const engine::Color32 c(*value.get<engine::Color>());
    return std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b) + ";" + std::to_string(c.a);
  }
  if (&type == &engine::GameObject::StaticType()) {
    const auto& object = static_cast<const engine::GameObject&>(**reference);
    // The id is what Parse looks up in SceneState. Without one, the error is logged and the
    // object's name and type go on to the general path as plain text.
    if (const std::optional<int64_t> id = ReceiverObjId(object)) return std::to_string(*id);
    engine::Debug::LogError("ObjectToString: " + object.name() + " does not have a VantrelSyncReceiver attached!");
  }
  if (type.kind() == TypeKind::Enum) return std::to_string(*value.get<int64_t>());

  // The order matters: ", " must become ";" before the remaining commas turn into backquotes. The
  // text "(1.00, 2.50, 3.00)" becomes "(1.00;2.50;3.00)", then "(1;2.50;3)", and ends without its
  // brackets as "1;2.50;3".
  std::string text = ReplaceAll(DefaultText(value), ", ", ";");
  // Numbers keep their digits: removing ".00" from 1.005 would give 15.
  if (type.kind() != TypeKind::Float && type.kind() != TypeKind::Double) text = ReplaceAll(std::move(text), ".00", "");
  text = ReplaceAll(std::move(text), ",", "`");
  // A lone "(" has no last character left to drop: it becomes the empty text.
  if (text.starts_with("(")) text = text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
  return text;
}

Value StringToObject(std::string_view text, const TypeInfo& targetType) {
  try {
    return Parse(text, targetType);
  } catch (const ParseFailure& failure) {
    engine::Debug::LogError("StringToObject: failed to parse " + std::string(text) + " as " + targetType.name() +
                            " e:" + failure.what());
  } catch (const Unsupported&) {
    engine::Debug::LogError("StringToObject: parameter type " + targetType.name() +
                            " not supported. arg=" + std::string(text));
  }
  // Reached only after a failure was logged. Neither exception type leaves this function, so
  // callers have to test for the empty Value.
  return {};
}

}  // namespace VantrelSync
