#include "text/TextFormat.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <new>
#include <ostream>

#include "text/HexDigits.h"

namespace text {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr int kFillPiece = 64;
constexpr char kBlanks[] = "                                                                ";
constexpr char kZeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
static_assert(sizeof kBlanks == kFillPiece + 1 && sizeof kZeros == kFillPiece + 1);

// The pieces of a line go straight into the stream's buffer when nothing is tied to the stream
// and it is not unit-buffered, without the per-call checks of std::ostream::write; the result
// is the same, a short write setting badbit as write does. Otherwise write does it all.
void writeRaw(std::ostream& out, const char* text, std::streamsize count) {
  if (out.tie() != nullptr || (out.flags() & std::ios::unitbuf) || !out.good()) {
    out.write(text, count);
    return;
  }
  try {
    if (out.rdbuf()->sputn(text, count) != count) out.setstate(std::ios::badbit);
  } catch (const std::bad_alloc&) {
    throw;  // the run ends at its exit point
  } catch (...) {
    out.setstate(std::ios::badbit);
  }
}

void putFill(std::ostream& out, char fill, int count) {
  if (count <= 0) return;
  char other[kFillPiece];
  const char* run = fill == ' ' ? kBlanks : fill == '0' ? kZeros : other;
  if (run == other) std::memset(other, fill, sizeof other);
  for (; count > 0; count -= kFillPiece)
    writeRaw(out, run, count < kFillPiece ? count : kFillPiece);
}

/// A number's digits after as many zeros as the width asks for, as far as they fit here;
/// zeros gets the rest of them, which go before the text.
struct HexText {
  char text[16];
  std::string_view format(std::uint32_t value, int width, int& zeros) {
    int pos = sizeof text;
    do {
      text[--pos] = kHexDigits[value & 0xF];
      value >>= 4;
    } while (value != 0);
    zeros = width - (static_cast<int>(sizeof text) - pos);
    for (; zeros > 0 && pos > 0; --zeros) text[--pos] = '0';
    return std::string_view(text + pos, sizeof text - static_cast<std::size_t>(pos));
  }
};

/// The digits, the sign, then as much fill as the width asks for, as far as it fits here;
/// fills gets the rest of it, which goes before the text.
struct DecText {
  static constexpr int kDigitsStart = 24;  // room for fill before, for 20 digits and a sign after
  char text[48];
  std::string_view format(std::int64_t value, int width, char fill, int& fills) {
    const char* end = std::to_chars(text + kDigitsStart, text + sizeof text, value).ptr;
    int pos = kDigitsStart;
    fills = width - static_cast<int>(end - (text + kDigitsStart));
    for (; fills > 0 && pos > 0; --fills) text[--pos] = fill;
    return std::string_view(text + pos, static_cast<std::size_t>(end - (text + pos)));
  }
};

}  // namespace

// A piece for which the line has no room left.
TextLine& TextLine::textAfterFlush(std::string_view piece) {
  flush();
  if (piece.size() >= sizeof buffer_) {
    writeRaw(out_, piece.data(), static_cast<std::streamsize>(piece.size()));
    return *this;
  }
  return text(piece);
}

TextLine& TextLine::hex(std::uint32_t value, int width) {
  HexText digits;
  int zeros = 0;
  const std::string_view piece = digits.format(value, width, zeros);
  if (zeros > 0) {
    flush();
    putFill(out_, '0', zeros);
  }
  return text(piece);
}

TextLine& TextLine::dec(std::int64_t value, int width, char fill) {
  DecText digits;
  int fills = 0;
  const std::string_view piece = digits.format(value, width, fill, fills);
  if (fills > 0) {
    flush();
    putFill(out_, fill, fills);
  }
  return text(piece);
}

TextLine& TextLine::right(std::string_view piece, int width, char fill) {
  const int fills = width - static_cast<int>(piece.size());
  if (fills > 0) {
    if (static_cast<std::size_t>(fills) > sizeof buffer_ - used_) {
      flush();
      putFill(out_, fill, fills);
    } else {
      std::memset(buffer_ + used_, fill, static_cast<std::size_t>(fills));
      used_ += static_cast<std::size_t>(fills);
    }
  }
  return text(piece);
}

void TextLine::flush() {
  if (used_ == 0) return;
  writeRaw(out_, buffer_, static_cast<std::streamsize>(used_));
  used_ = 0;
}

void putText(std::ostream& out, std::string_view text) {
  writeRaw(out, text.data(), static_cast<std::streamsize>(text.size()));
}

void putHex(std::ostream& out, std::uint32_t value, int width) {
  HexText text;
  int zeros = 0;
  const std::string_view digits = text.format(value, width, zeros);
  putFill(out, '0', zeros);
  writeRaw(out, digits.data(), static_cast<std::streamsize>(digits.size()));
}

void putDec(std::ostream& out, std::int64_t value, int width, char fill) {
  DecText text;
  int fills = 0;
  const std::string_view digits = text.format(value, width, fill, fills);
  putFill(out, fill, fills);
  writeRaw(out, digits.data(), static_cast<std::streamsize>(digits.size()));
}

void putRight(std::ostream& out, std::string_view text, int width, char fill) {
  putFill(out, fill, width - static_cast<int>(text.size()));
  writeRaw(out, text.data(), static_cast<std::streamsize>(text.size()));
}

void putLeft(std::ostream& out, std::string_view text, int width) {
  writeRaw(out, text.data(), static_cast<std::streamsize>(text.size()));
  putFill(out, ' ', width - static_cast<int>(text.size()));
}

void putSpaces(std::ostream& out, int count) {
  putFill(out, ' ', count);
}

void putHexBytes(std::ostream& out, const std::uint8_t* bytes, std::size_t count) {
  char buffer[8192];
  constexpr std::size_t kBlock = sizeof buffer / 2;
  while (count >= 16) {
    // Whole groups of sixteen bytes, as many as fill the buffer.
    const std::size_t groups = (count < kBlock ? count : kBlock) / 16;
    for (std::size_t g = 0; g < groups; ++g) {
      text::hexDigitsOf16(bytes + 16 * g, buffer + 32 * g);
    }
    writeRaw(out, buffer, static_cast<std::streamsize>(32 * groups));
    bytes += 16 * groups;
    count -= 16 * groups;
  }
  std::size_t used = 0;
  for (; count >= 4; count -= 4, bytes += 4, used += 8) {
    text::hexDigitsOf4(bytes, buffer + used);
  }
  for (std::size_t i = 0; i < count; ++i) {
    buffer[used++] = kHexDigits[bytes[i] >> 4];
    buffer[used++] = kHexDigits[bytes[i] & 0xF];
  }
  if (used > 0) writeRaw(out, buffer, static_cast<std::streamsize>(used));
}

void putDateTime(std::ostream& out, std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  const bool known = localtime_s(&local, &time) == 0;
#else
  const bool known = localtime_r(&time, &local) != nullptr;
#endif
  if (!known) local = std::tm{};
  putDec(out, local.tm_year + 1900, 4, '0');
  writeRaw(out, "-", 1);
  putDec(out, local.tm_mon + 1, 2, '0');
  writeRaw(out, "-", 1);
  putDec(out, local.tm_mday, 2, '0');
  writeRaw(out, " ", 1);
  putDec(out, local.tm_hour, 2, '0');
  writeRaw(out, ":", 1);
  putDec(out, local.tm_min, 2, '0');
  writeRaw(out, ":", 1);
  putDec(out, local.tm_sec, 2, '0');
}

}  // namespace text
