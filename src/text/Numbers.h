#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

/// A number read from the command line or a pair file: its exact value, of any length, is
/// known by its sign, its magnitude's low 64 bits and whether the magnitude went past them.
struct ParsedNumber {
  bool negative = false;
  bool huge = false;            // the magnitude does not fit in 62 bits
  std::uint64_t magnitude = 0;  // modulo 2 to the 64th
  std::size_t end = 0;          // the position after the last character read
  std::size_t digits = 0;       // how many digits were read: none for "abc", "" or "+"

  /// The low 64 bits of the exact value, in two's complement.
  std::uint64_t low64() const { return negative ? ~magnitude + 1 : magnitude; }
  std::uint32_t low32() const { return static_cast<std::uint32_t>(low64()); }
  std::int16_t low16() const { return static_cast<std::int16_t>(low64()); }
  /// True when the exact value lies in [low, high].
  bool inRange(std::int64_t low, std::int64_t high) const;
};

/// White space, an optional sign, then decimal digits up to the first other character; no
/// digits read as 0. Hand-written, not std::from_chars: a number of any length is read, its
/// value kept modulo 2 to the 64th, where from_chars refuses what does not fit.
ParsedNumber parseDecimal(std::string_view text, std::size_t start = 0);

/// The same, with the base following the prefix: "0x" hexadecimal, a leading "0" octal,
/// decimal otherwise.
ParsedNumber parseWithBasePrefix(std::string_view text, std::size_t start = 0);

/// A number typed as a field's new value: absolute when it begins with a digit ("100"), else a
/// change of the field's value ("+10", "-10"; leading blanks too).
struct TypedNumber {
  ParsedNumber number;
  bool relative = false;
};
/// The value text read as parseDecimal reads it; nothing when it holds no digit ("abc", "",
/// "+"), which is no number.
std::optional<TypedNumber> readTypedNumber(std::string_view text);

}  // namespace text
