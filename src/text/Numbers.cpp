/*
 * Reads integers of any length from text. Each parser has skipSpaceAndSign record the sign and
 * find the first digit, then passes the number to parseDigits, which fills in the rest. The
 * parsers report no error: callers check digits for a missing number, end for leftover text and
 * inRange for size.
 */
#include "text/Numbers.h"

namespace text {

namespace {

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

ParsedNumber parseDigits(std::string_view text, std::size_t pos, int base, ParsedNumber number) {
  constexpr std::uint64_t kHugeBound = std::uint64_t(1) << 62;
  // Below this no step of any base up to 16 can reach the bound, so the division is spared.
  constexpr std::uint64_t kSafeMagnitude = kHugeBound / 16;
  while (pos < text.size()) {
    const int value = digitValue(text[pos]);
    if (value >= base) break;
    const auto digit = static_cast<std::uint64_t>(value);
    // Checked before the step, which may wrap around: the low 64 bits go on regardless.
    if (number.magnitude >= kSafeMagnitude &&
        number.magnitude > (kHugeBound - 1 - digit) / static_cast<std::uint64_t>(base)) {
      // Set once and kept: after a wrap the magnitude may look small again, and inRange must still
      // refuse it.
      number.huge = true;
    }
    number.magnitude = number.magnitude * base + digit;
    ++number.digits;
    ++pos;
  }
  number.end = pos;
  return number;
}

std::size_t skipSpaceAndSign(std::string_view text, std::size_t pos, ParsedNumber& number) {
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  return pos;
}

}  // namespace

bool ParsedNumber::inRange(std::int64_t low, std::int64_t high) const {
  if (huge) return false;
  // Without huge the magnitude is below 2 to the 62nd, so neither the cast nor the negation can
  // overflow.
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return value >= low && value <= high;
}

ParsedNumber parseDecimal(std::string_view text, std::size_t start) {
  ParsedNumber number;
  const std::size_t pos = skipSpaceAndSign(text, start, number);
  return parseDigits(text, pos, 10, number);
}

ParsedNumber parseWithBasePrefix(std::string_view text, std::size_t start) {
  ParsedNumber number;
  std::size_t pos = skipSpaceAndSign(text, start, number);
  if (pos < text.size() && text[pos] == '0') {
    // The prefix needs a hexadecimal digit after it: "0x" and "0xg" fall through to octal, which
    // reads the 0 as one digit and ends at the x.
    if (pos + 2 < text.size() + 0 && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
        digitValue(text[pos + 2]) < 16) {
      return parseDigits(text, pos + 2, 16, number);
    }
    return parseDigits(text, pos, 8, number);
  }
  return parseDigits(text, pos, 10, number);
}

std::optional<TypedNumber> readTypedNumber(std::string_view text) {
  const ParsedNumber number = parseDecimal(text);
  if (number.digits == 0) return std::nullopt;
  // At least one digit was read, so text is not empty and text[0] exists.
  return TypedNumber{number, text[0] < '0' || text[0] > '9'};
}

}  // namespace text
