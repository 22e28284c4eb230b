#pragma once
#include <cstddef>
#include <cstring>

namespace text {

/// Copies count bytes between buffers that do not overlap. Hand-written for the many short
/// pieces of the listings: WebAssembly engines make a call of every memcpy of unknown length,
/// which costs more than such a copy (bench/run.sh, the row under node); a piece of up to 16
/// bytes goes as two fixed-size copies that meet or overlap in the middle.
inline void copyBytes(void* into, const void* from, std::size_t count) {
  auto* to = static_cast<unsigned char*>(into);
  const auto* source = static_cast<const unsigned char*>(from);
  if (count > 16) {
    std::memcpy(to, source, count);
  } else if (count >= 8) {
    std::memcpy(to, source, 8);
    std::memcpy(to + count - 8, source + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, source, 4);
    std::memcpy(to + count - 4, source + count - 4, 4);
  } else if (count > 0) {
    to[0] = source[0];
    to[count / 2] = source[count / 2];
    to[count - 1] = source[count - 1];
  }
}

}  // namespace text
