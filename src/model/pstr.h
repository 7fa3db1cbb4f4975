// Counted strings and 1-based fixed arrays used by every stored record.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian byte images");

namespace vdj {

// Length byte followed by N bytes of Windows-1252 text; only `Length` bytes count.
template <std::size_t N>
struct PStr {
  static_assert(N >= 1 && N <= 255);
  std::uint8_t Length;
  char Chars[N];

  static constexpr std::size_t Capacity = N;

  std::string str() const {
    return std::string(Chars, std::min<std::size_t>(Length, N));
  }
  // Longer texts keep their first N bytes.
  void set(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    std::memcpy(Chars, s.data(), n);
    Length = static_cast<std::uint8_t>(n);
  }
  bool operator==(std::string_view s) const { return str() == s; }
};

// Fixed array indexed from 1, laid out exactly like T[N].
template <class T, std::size_t N>
struct Arr1 {
  T v[N];

  static constexpr std::size_t size() { return N; }
  T& operator[](std::size_t i) {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  const T& operator[](std::size_t i) const {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  T* begin() { return v; }
  T* end() { return v + N; }
  const T* begin() const { return v; }
  const T* end() const { return v + N; }
};

}  // namespace vdj
