#pragma once
// The engine's default text forms of the math types, as they appear in log lines, always with '.' as
// decimal point whatever the process locale:
//   Vector2/3/4  "(1.00, 2.00, 3.00)"                  two decimals
//   Quaternion   "(0.00000, 0.00000, 0.00000, 1.00000)" five decimals
//   Color        "RGBA(1.000, 0.000, 0.000, 1.000)"     three decimals
//   Color32      "RGBA(255, 128, 0, 255)"
//   Bounds       "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)"
//   Rect         "(x:0.00, y:0.00, width:1.00, height:1.00)"
//   Plane        "(normal:(0.00, 1.00, 0.00), distance:0.00)"
//   Ray          "Origin: (0.00, 0.00, 0.00), Dir: (0.00, 0.00, 1.00)"
//   Matrix4x4    four lines "1.00000\t0.00000\t0.00000\t0.00000\n"
// The optional format applies to every component: "F" (two decimals) or "Fn"/"fn" with n decimals
// (0..9), or a pattern of zeros such as "0.000". An empty or unrecognised format gives the default.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Plane.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace engine {

// A float with `decimals` digits after the point. The value is first taken to 7 significant digits (the
// precision floats print with) and then rounded half away from zero, so 1.125 gives "1.13" and 1.005
// gives "1.01". A result of zero carries no minus sign. Infinities and NaN print as "Infinity",
// "-Infinity" and "NaN".
std::string FormatFixed(float value, int decimals);
// Decimals a format names, or `fallback` when the format is empty or not recognised.
int FormatDecimals(std::string_view format, int fallback);
// An integer with its digits grouped in threes by commas, as "{0:#,0}" prints it: "1,234,567", "-1,000".
std::string FormatGrouped(int64_t value);
// "True" or "False", as booleans print in log lines and value texts.
inline std::string FormatBool(bool value) { return value ? "True" : "False"; }

std::string ToString(const Vector2& v, std::string_view format = {});
std::string ToString(const Vector3& v, std::string_view format = {});
std::string ToString(const Vector4& v, std::string_view format = {});
std::string ToString(const Quaternion& q, std::string_view format = {});
std::string ToString(const Color& c, std::string_view format = {});
std::string ToString(const Color32& c);
std::string ToString(const Bounds& b, std::string_view format = {});
std::string ToString(const Rect& r, std::string_view format = {});
std::string ToString(const Plane& p, std::string_view format = {});
std::string ToString(const Ray& r, std::string_view format = {});
std::string ToString(const Matrix4x4& m, std::string_view format = {});

// Default text forms, for test failure messages and ad-hoc logging.
std::ostream& operator<<(std::ostream& os, const Vector2& v);
std::ostream& operator<<(std::ostream& os, const Vector3& v);
std::ostream& operator<<(std::ostream& os, const Vector4& v);
std::ostream& operator<<(std::ostream& os, const Quaternion& q);
std::ostream& operator<<(std::ostream& os, const Color& c);
std::ostream& operator<<(std::ostream& os, const Color32& c);
std::ostream& operator<<(std::ostream& os, const Bounds& b);
std::ostream& operator<<(std::ostream& os, const Rect& r);
std::ostream& operator<<(std::ostream& os, const Plane& p);
std::ostream& operator<<(std::ostream& os, const Ray& r);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

}  // namespace engine
