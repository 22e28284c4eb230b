/*
 * Writes padded text, decimals and hex to a stream with unformatted output, so the stream's own
 * width and fill settings play no part. The padding functions hand putFill the width minus the
 * length; zero or less writes nothing, so text longer than its width comes out whole.
 */
#include "savetree/TextFormat.h"

#include <ostream>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void putFill(std::ostream& out, char fill, int count) {
  static constexpr char kBlanks[] =
      "                                                                ";
  // Blanks go out in pieces of up to 64 characters: 150 of them take writes of 64, 64 and 22.
  if (fill == ' ') {
    while (count > 0) {
      const int piece = count < 64 ? count : 64;
      out.write(kBlanks, piece);
      count -= piece;
    }
    return;
  }
  for (; count > 0; --count) out.put(fill);
}

}  // namespace

void putHex(std::ostream& out, std::uint32_t value, int width) {
  char digits[8];
  int count = 0;
  // The body runs before the test so that 0 still gives one digit. 0x1F in width 4 collects f then
  // 1, gets two zeros in front and is reversed to 001f.
  do {
    digits[count++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  putFill(out, '0', width - count);
  char text[8];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  out.write(text, count);
}

void putDec(std::ostream& out, std::int64_t value, int width, char fill) {
  char text[24];
  int pos = sizeof text;
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest std::int64_t has no positive counterpart of its own
  // type.
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  do {
    text[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) text[--pos] = '-';
  const int length = static_cast<int>(sizeof text) - pos;
  putFill(out, fill, width - length);
  out.write(text + pos, length);
}

void putRight(std::ostream& out, std::string_view text, int width, char fill) {
  putFill(out, fill, width - static_cast<int>(text.size()));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void putLeft(std::ostream& out, std::string_view text, int width) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  putFill(out, ' ', width - static_cast<int>(text.size()));
}

void putSpaces(std::ostream& out, int count) {
  putFill(out, ' ', count);
}

void putHexBytes(std::ostream& out, const std::uint8_t* bytes, std::size_t count) {
  char buffer[4096];
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    buffer[used++] = kHexDigits[bytes[i] >> 4];
    buffer[used++] = kHexDigits[bytes[i] & 0xF];
    // Digits come in pairs and the buffer size is even, so testing after each pair catches the
    // exact fill.
    if (used == sizeof buffer) {
      out.write(buffer, static_cast<std::streamsize>(used));
      used = 0;
    }
  }
  out.write(buffer, static_cast<std::streamsize>(used));
}
