#pragma once
// Typed reading of the keys of one JSON object for the encode commands. Every key read is marked, so
// Finish() can reject the keys nobody asked for (a misspelt key must not silently fall back to its
// default). Any wrong type, out-of-range number or unknown key throws JsonFieldError with the reason.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

class JsonFieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonFields {
 public:
  // `where` names the object in messages ("" for the top level, "clientEvents[1]" inside).
  JsonFields(const nlohmann::json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) throw JsonFieldError(Name("") + "must be a JSON object");
  }

  const nlohmann::json* Find(const std::string& key) {
    read_.insert(key);
    const auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  void Bool(const std::string& key, bool& value) {
    if (const nlohmann::json* v = Find(key)) {
      if (!v->is_boolean()) throw JsonFieldError(Name(key) + "must be true or false");
      value = v->get<bool>();
    }
  }

  void String(const std::string& key, std::string& value) {
    if (const nlohmann::json* v = Find(key)) value = AsString(*v, key);
  }

  template <class Int>
  void Integer(const std::string& key, Int& value) {
    if (const nlohmann::json* v = Find(key)) value = AsInteger<Int>(*v, key);
  }

  void Float(const std::string& key, float& value) {
    if (const nlohmann::json* v = Find(key)) value = AsFloat(*v, key);
  }

  void Double(const std::string& key, double& value) {
    if (const nlohmann::json* v = Find(key)) {
      if (!v->is_number()) throw JsonFieldError(Name(key) + "must be a number");
      value = v->get<double>();
    }
  }

  // An array of exactly N numbers.
  template <size_t N>
  void Floats(const std::string& key, std::array<float, N>& values) {
    const nlohmann::json* v = Find(key);
    if (v == nullptr) return;
    if (!v->is_array() || v->size() != N) {
      throw JsonFieldError(Name(key) + "must be an array of " + std::to_string(N) + " numbers");
    }
    for (size_t i = 0; i < N; ++i) values[i] = AsFloat((*v)[i], key + "[" + std::to_string(i) + "]");
  }

  // A 64-bit unsigned value given as decimal text: JSON numbers lose precision past 2^53.
  void UInt64Text(const std::string& key, uint64_t& value) {
    const nlohmann::json* v = Find(key);
    if (v == nullptr) return;
    const std::string text = AsString(*v, key);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
      throw JsonFieldError(Name(key) + "must be an unsigned 64-bit decimal in a string, not '" + text + "'");
    }
  }

  void Finish() const {
    for (const auto& [key, value] : object_.items()) {
      if (!read_.contains(key)) throw JsonFieldError(Name("") + "unknown key '" + key + "'");
    }
  }

  std::string Name(const std::string& key) const {
    std::string name = where_;
    if (!key.empty()) name += (name.empty() ? "" : ".") + key;
    return name.empty() ? "" : name + ": ";
  }

  std::string AsString(const nlohmann::json& v, const std::string& key) const {
    if (!v.is_string()) throw JsonFieldError(Name(key) + "must be a string");
    return v.get<std::string>();
  }

  float AsFloat(const nlohmann::json& v, const std::string& key) const {
    if (!v.is_number()) throw JsonFieldError(Name(key) + "must be a number");
    return v.get<float>();
  }

  template <class Int>
  Int AsInteger(const nlohmann::json& v, const std::string& key) const {
    using Limits = std::numeric_limits<Int>;
    const std::string range = std::to_string(Limits::min()) + ".." + std::to_string(Limits::max());
    const bool fits = (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(Limits::max())) ||
                      (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= Limits::min() &&
                       v.get<int64_t>() <= Limits::max());
    if (!fits) throw JsonFieldError(Name(key) + "must be an integer " + range);
    return static_cast<Int>(v.get<int64_t>());
  }

 private:
  const nlohmann::json& object_;
  std::string where_;
  std::set<std::string> read_;
};
