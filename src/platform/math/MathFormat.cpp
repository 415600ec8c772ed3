/*
 * Turns floats, integers and the math value types into log text. Float components go through
 * FormatFixed, with a decimal count that FormatDecimals takes from the caller's format or, failing
 * that, from the type's default. Join assembles the plain tuples, while Bounds, Plane and Ray hand
 * the format string on to the vector overloads, so one format reaches their nested values. The
 * stream operators use the same overloads without a format. No state is kept between calls.
 */
#include "platform/math/MathFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace engine {

namespace {

// The significant digits a float prints with.
constexpr int kSignificantDigits = 7;
// Most decimals a format can ask for ("F9").
constexpr int kMaxDecimals = 9;

// Used when FormatDecimals finds no usable format. Rect and the distance of a Plane share the
// vector count.
constexpr int kVectorDecimals = 2;
constexpr int kQuaternionDecimals = 5;
constexpr int kColorDecimals = 3;
constexpr int kMatrixDecimals = 5;

// Adds one unit in the last place of a string of decimal digits; false when it carries out of the front.
bool IncrementDigits(std::string& digits) {
  // Trailing nines turn to zeros until a smaller digit absorbs the carry: "1299" becomes "1300".
  // "999" is left as "000" with a false result, and the caller must then put the leading 1 in
  // front.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return true;
    }
    digits[i] = '0';
  }
  return false;
}

// `open` brings its own bracket, as "RGBA(" does; only the closing one is added here. `parts` must
// hold at least `count` strings.
std::string Join(std::string_view open, const std::string* parts, size_t count) {
  std::string out(open);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  out += ')';
  return out;
}

}  // namespace

// Rounds twice, on decimal text. The float nearest 1.005 lies slightly below it, but at seven
// digits it reads 1.005000, so the second rounding to two decimals gives "1.01" where direct
// printing would give "1.00".
std::string FormatFixed(float value, int decimals) {
  // NaN and infinities must leave before the digit scan below, which runs until it meets an 'e'
  // that their printed text lacks.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;

  // Seven significant digits d.dddddde+-x. Only the digits are read, so the locale's decimal point is moot.
  char buffer[32];
  // The sign is dropped here and decided again at the end, once the rounded digits are known.
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(static_cast<double>(value)));
  std::string mantissa;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') mantissa += *p;
  }
  // atoi takes the sign along: "+02" gives 2 and "-03" gives -3.
  const int exponent = std::atoi(p + 1);

  // Lay the digits out against the decimal point: `integerDigits` before it, then decimals + 1 after it,
  // the last one only deciding the rounding.
  const int integerDigits = exponent + 1;
  // Positions outside the seven digits read as '0', which pads both ends. For 0.05 the exponent is
  // -2 and integerDigits is -1, so two decimals read indices -1 and 0 and give "05". At the other
  // end 12345678 comes out as 12345680.
  const auto digitAt = [&](int index) {
    return index >= 0 && index < static_cast<int>(mantissa.size()) ? mantissa[static_cast<size_t>(index)] : '0';
  };
  std::string digits(integerDigits <= 0 ? 1 : 0, '0');  // "0" before the point when there is no integer digit
  for (int i = 0; i < integerDigits; ++i) digits += digitAt(i);
  for (int j = 0; j < decimals; ++j) digits += digitAt(integerDigits + j);
  // Half away from zero: we work on the magnitude, so a next digit of 5 or more rounds up.
  if (digitAt(integerDigits + decimals) >= '5' && !IncrementDigits(digits)) digits.insert(digits.begin(), '1');

  // Counted from the right, because a carry may have added a digit in front: 9.999 at two decimals
  // goes from "999" to "1000", which splits into "10" and "00".
  const size_t pointAt = digits.size() - static_cast<size_t>(decimals);
  std::string integerPart = digits.substr(0, pointAt);
  const std::string fraction = digits.substr(pointAt);
  const size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

  // The sign depends on the rounded digits, not on the value alone: at two decimals -0.004 leaves
  // "000" and prints "0.00", while -0.006 leaves "001" and prints "-0.01".
  const bool isZero = digits.find_first_not_of('0') == std::string::npos;
  std::string out = value < 0.0f && !isZero ? "-" : "";
  out += integerPart;
  if (decimals > 0) {
    out += '.';
    out += fraction;
  }
  return out;
}

std::string FormatGrouped(int64_t value) {
  // Digits of the magnitude, built from the lowest; unsigned so that the most negative value has one.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string reversed;
  int digits = 0;
  // Runs at least once, so zero prints as "0". A comma goes in only when another digit follows, so
  // 1234567 builds "765,432,1" before the reversal; the sign is appended last to end up in front.
  do {
    if (digits > 0 && digits % 3 == 0) reversed += ',';
    reversed += static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude > 0);
  if (value < 0) reversed += '-';
  return {reversed.rbegin(), reversed.rend()};
}

// Matching is strict: "F12", "00", "0." and "#.##" all give the fallback.
int FormatDecimals(std::string_view format, int fallback) {
  if (format.empty()) return fallback;
  if (format[0] == 'F' || format[0] == 'f') {
    // A bare "F" means two decimals even for types with another default, so a quaternion then
    // prints two instead of five.
    if (format.size() == 1) return 2;
    if (format.size() == 2 && format[1] >= '0' && format[1] <= '9') return format[1] - '0';
    return fallback;
  }
  // "0", "0.0", "0.00", ...: the zeros after the point.
  if (format[0] != '0') return fallback;
  if (format.size() == 1) return 0;
  if (format[1] != '.' || format.size() == 2) return fallback;
  const std::string_view zeros = format.substr(2);
  // Ten or more zeros count as unrecognised and are not cut down to nine.
  if (zeros.size() > static_cast<size_t>(kMaxDecimals) || zeros.find_first_not_of('0') != std::string_view::npos) {
    return fallback;
  }
  return static_cast<int>(zeros.size());
}

std::string ToString(const Vector2& v, std::string_view format) {
  const int d = FormatDecimals(format, kVectorDecimals);
  const std::string parts[] = {FormatFixed(v.x, d), FormatFixed(v.y, d)};
  return Join("(", parts, 2);
}

std::string ToString(const Vector3& v, std::string_view format) {
  const int d = FormatDecimals(format, kVectorDecimals);
  const std::string parts[] = {FormatFixed(v.x, d), FormatFixed(v.y, d), FormatFixed(v.z, d)};
  return Join("(", parts, 3);
}

std::string ToString(const Vector4& v, std::string_view format) {
  const int d = FormatDecimals(format, kVectorDecimals);
  const std::string parts[] = {FormatFixed(v.x, d), FormatFixed(v.y, d), FormatFixed(v.z, d), FormatFixed(v.w, d)};
  return Join("(", parts, 4);
}

std::string ToString(const Quaternion& q, std::string_view format) {
  const int d = FormatDecimals(format, kQuaternionDecimals);
  const std::string parts[] = {FormatFixed(q.x, d), FormatFixed(q.y, d), FormatFixed(q.z, d), FormatFixed(q.w, d)};
  return Join("(", parts, 4);
}

std::string ToString(const Color& c, std::string_view format) {
  const int d = FormatDecimals(format, kColorDecimals);
  const std::string parts[] = {FormatFixed(c.r, d), FormatFixed(c.g, d), FormatFixed(c.b, d), FormatFixed(c.a, d)};
  return Join("RGBA(", parts, 4);
}

std::string ToString(const Color32& c) {
  const std::string parts[] = {std::to_string(c.r), std::to_string(c.g), std::to_string(c.b), std::to_string(c.a)};
  return Join("RGBA(", parts, 4);
}

std::string ToString(const Bounds& b, std::string_view format) {
  return "Center: " + ToString(b.center, format) + ", Extents: " + ToString(b.extents, format);
}

std::string ToString(const Rect& r, std::string_view format) {
  const int d = FormatDecimals(format, kVectorDecimals);
  return "(x:" + FormatFixed(r.x, d) + ", y:" + FormatFixed(r.y, d) + ", width:" + FormatFixed(r.width, d) +
         ", height:" + FormatFixed(r.height, d) + ")";
}

// The normal resolves the format again inside the Vector3 overload; `d` serves the distance alone.
// Both fall back to kVectorDecimals, so they agree.
std::string ToString(const Plane& p, std::string_view format) {
  const int d = FormatDecimals(format, kVectorDecimals);
  return "(normal:" + ToString(p.normal, format) + ", distance:" + FormatFixed(p.distance, d) + ")";
}

std::string ToString(const Ray& r, std::string_view format) {
  return "Origin: " + ToString(r.origin, format) + ", Dir: " + ToString(r.direction, format);
}

std::string ToString(const Matrix4x4& m, std::string_view format) {
  const int d = FormatDecimals(format, kMatrixDecimals);
  std::string out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (column > 0) out += '\t';
      // Read by row and column, so the text runs row by row although the fields are stored by
      // column.
      out += FormatFixed(m(row, column), d);
    }
    out += '\n';
  }
  return out;
}

// These operators insert a finished string, so precision or fixed flags set on the stream do not
// alter the digits.
std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << ToString(v); }
std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << ToString(v); }
std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << ToString(v); }
std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << ToString(q); }
std::ostream& operator<<(std::ostream& os, const Color& c) { return os << ToString(c); }
std::ostream& operator<<(std::ostream& os, const Color32& c) { return os << ToString(c); }
std::ostream& operator<<(std::ostream& os, const Bounds& b) { return os << ToString(b); }
std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << ToString(r); }
std::ostream& operator<<(std::ostream& os, const Plane& p) { return os << ToString(p); }
std::ostream& operator<<(std::ostream& os, const Ray& r) { return os << ToString(r); }
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << ToString(m); }

}  // namespace engine
