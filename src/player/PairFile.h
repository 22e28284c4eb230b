#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace player {

/// The words of a pair file. A word is a run of bytes up to white space (space, tab, line
/// break, vertical tab, form feed, carriage return); a run longer than 63 bytes is split into
/// words of 63. Every other byte, a zero byte too, belongs to the word.
///
/// A file is bytes as they are, after a UTF-8 byte-order mark if it starts with one. A file
/// that starts with a UTF-16 byte-order mark (little- or big-endian, as Windows tools save
/// text) is read as UTF-16 and its words are the same text in UTF-8; a code unit that is no
/// character (a lone surrogate, an odd last byte) reads as U+FFFD.
class PairFileWords {
 public:
  /// A longer pair file is refused unread.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
  static constexpr std::size_t kWordBytes = 63;
  static constexpr std::size_t kCommentBytes = 255;

  explicit PairFileWords(std::string text);

  /// The next word, or nothing when only white space is left.
  std::optional<std::string> next();

  /// The rest of the current line, at most 255 bytes, without its line break (a carriage
  /// return before the line break is dropped as well). A line break reached within the 255
  /// bytes is consumed; the bytes of a longer line are left for the words that follow.
  std::string restOfLine();

 private:
  enum class Encoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

  /// The next byte of the text as UTF-8 without taking it; nothing at the end.
  std::optional<char> peek();
  void take();
  /// Decodes the next character of a UTF-16 text into pending_.
  void decodeUtf16();
  unsigned codeUnitAt(std::size_t at) const;

  std::string text_;
  std::size_t at_ = 0;
  Encoding encoding_ = Encoding::Bytes;
  // The UTF-8 bytes of the UTF-16 character being read, from pendingAt_.
  char pending_[4] = {};
  std::size_t pendingSize_ = 0;
  std::size_t pendingAt_ = 0;
};

}  // namespace player
