/*
 * Converts text between code page 437 bytes and UTF-8, with bytes below 0x80 the same on both
 * sides. The way out indexes the table of the upper half directly; the way back searches a copy of
 * it sorted by code point, built at compile time. Both the validity check and the way back step
 * through text by the sequence length that one strict decoder reports, where 0 means malformed.
 */
#include "text/Cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/Cp437Table.h"

namespace text {

namespace {

// The upper half of the code page by code point, for the way back from UTF-8.
struct Cp437Point {
  std::uint16_t point;
  unsigned char byte;
};

constexpr std::array<Cp437Point, 128> sortedHighHalf() {
  std::array<Cp437Point, 128> points{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = {kCp437HighHalf[i], static_cast<unsigned char>(0x80 + i)};
  }
  // Insertion sort: std::sort is not constexpr in C++17.
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The strict comparison stops at an equal point, so duplicates would keep their byte order.
    for (std::size_t j = i; j > 0 && points[j].point < points[j - 1].point; --j) {
      const Cp437Point kept = points[j];
      points[j] = points[j - 1];
      points[j - 1] = kept;
    }
  }
  return points;
}

constexpr std::array<Cp437Point, 128> kByPoint = sortedHighHalf();

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point of the valid sequence of length at text[at].
std::uint32_t pointAt(std::string_view text, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return lead;
  // Masks off the lead's length bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3 A9, 3 << 6
  // | 0x29 gives U+00E9.
  std::uint32_t point = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    point = point << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  }
  return point;
}

}  // namespace

std::string cp437ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    // Every character of the upper half lies below U+0800 or below U+10000: two or three bytes.
    const unsigned point = kCp437HighHalf[byte - 0x80u];
    if (point < 0x800) {
      text += static_cast<char>(0xC0 | point >> 6);
    } else {
      // U+2500, for example, becomes E2 94 80.
      text += static_cast<char>(0xE0 | point >> 12);
      text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    }
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
  return text;
}

// Requires at < text.size(), since the lead is read unchecked.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;  // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF
  }
  // Subtracting keeps the comparison from overflowing; a sequence cut off by the end of the text
  // counts as malformed.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  const std::uint32_t point = pointAt(text, at, length);
  // The lead ranges alone still admit E0 80 80, which decodes to 0, and F4 90 80 80, which decodes
  // to 0x110000.
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (overlong || surrogate || point > 0x10FFFF) return 0;
  return length;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::optional<std::string> typedTextToCp437(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Text that is not valid UTF-8 is passed through as code page bytes: a lone 0x82 is a
  // continuation byte, so it stays 0x82. This check also ensures that the loop below never gets
  // length 0, which would keep it from advancing.
  if (ascii || !isValidUtf8(text)) return std::string(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceAt(text, at);
    const std::uint32_t point = pointAt(text, at, length);
    at += length;
    if (point < 0x80) {
      bytes += static_cast<char>(point);
      continue;
    }
    const auto found =
        std::lower_bound(kByPoint.begin(), kByPoint.end(), point,
                         [](const Cp437Point& entry, std::uint32_t p) { return entry.point < p; });
    // lower_bound gives the first entry not below the point, so equality must be tested. One
    // character without a code page byte fails the whole text, and no partial result is returned.
    if (found == kByPoint.end() || found->point != point) return std::nullopt;
    bytes += static_cast<char>(found->byte);
  }
  return bytes;
}

}  // namespace text
