#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "text/ByteCopy.h"

namespace text {

// The one place that knows widths, fills and bases. Nothing else puts std::hex, std::setw or
// std::setfill on a stream, so no base or fill ever leaks into a later number.

/// text as it is. On the lines printed for every chunk this is cheaper than operator<<.
void putText(std::ostream& out, std::string_view text);

/// value in lower-case hexadecimal, zero-filled to width digits (a wider value is written whole).
void putHex(std::ostream& out, std::uint32_t value, int width = 0);

/// value in decimal, right-aligned in width with fill on the left.
void putDec(std::ostream& out, std::int64_t value, int width = 0, char fill = ' ');

/// text right-aligned in width with fill on the left; a longer text is written whole.
void putRight(std::ostream& out, std::string_view text, int width, char fill = ' ');

/// text left-aligned in width, blanks on the right; a longer text is written whole.
void putLeft(std::ostream& out, std::string_view text, int width);

/// The local date and time of seconds since 1970: "2026-12-24 13:20:05".
void putDateTime(std::ostream& out, std::int64_t seconds);

/// count blanks; nothing when count is 0 or less.
void putSpaces(std::ostream& out, int count);

/// A line composed in memory and written to out with one call when it is flushed (at the
/// latest when the object goes): the lines printed for every chunk are made of many small
/// pieces. The pieces are formatted as by putText, putHex and putDec.
class TextLine {
 public:
  explicit TextLine(std::ostream& out) : out_(out) {}
  ~TextLine() { flush(); }
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  TextLine& text(std::string_view piece) {
    if (piece.size() > sizeof buffer_ - used_) return textAfterFlush(piece);
    text::copyBytes(buffer_ + used_, piece.data(), piece.size());
    used_ += piece.size();
    return *this;
  }
  TextLine& hex(std::uint32_t value, int width = 0);
  TextLine& dec(std::int64_t value, int width = 0, char fill = ' ');
  /// piece right-aligned in width with fill on the left, as by putRight.
  TextLine& right(std::string_view piece, int width, char fill = ' ');
  void flush();

 private:
  TextLine& textAfterFlush(std::string_view piece);

  std::ostream& out_;
  char buffer_[256];
  std::size_t used_ = 0;
};

/// The bytes as two lower-case hexadecimal digits each, no separator.
void putHexBytes(std::ostream& out, const std::uint8_t* bytes, std::size_t count);

}  // namespace text
