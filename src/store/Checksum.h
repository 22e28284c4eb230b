#pragma once
// The checksum that closes each of the store's journals: FNV-1a over the text before the end
// line, written as 16 lower-case hexadecimal digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

inline std::uint64_t checksumOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

inline std::string hexOf(std::uint64_t value) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kHex[value & 0xF];
    value >>= 4;
  }
  return text;
}

}  // namespace store
