#pragma once
// Little-endian loads and stores of fixed-size values, for the packet reader and writer and the
// transport's own packet format.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace little_endian {

template <class T>
T ByteSwapped(T value) {
  auto bytes = std::bit_cast<std::array<uint8_t, sizeof(T)>>(value);
  for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  return std::bit_cast<T>(bytes);
}

template <class T>
T Load(const uint8_t* source) {
  T value;
  std::memcpy(&value, source, sizeof(T));
  if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) value = ByteSwapped(value);
  return value;
}

template <class T>
void Store(uint8_t* destination, T value) {
  if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) value = ByteSwapped(value);
  std::memcpy(destination, &value, sizeof(T));
}

}  // namespace little_endian
