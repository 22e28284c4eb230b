#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The words of a pair file. A word is a run of bytes up to white space (space, tab, line
/// break, vertical tab, form feed, carriage return); a run longer than 63 bytes is split into
/// words of 63. Every other byte, a zero byte too, belongs to the word.
class PairFileWords {
 public:
  /// A longer pair file is refused unread.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
  static constexpr std::size_t kWordBytes = 63;
  static constexpr std::size_t kCommentBytes = 255;

  explicit PairFileWords(std::string text) : text_(std::move(text)) {}

  /// The next word, or nothing when only white space is left.
  std::optional<std::string> next();

  /// The rest of the current line, at most 255 bytes, without its line break (a carriage
  /// return before the line break is dropped as well). A line break reached within the 255
  /// bytes is consumed; the bytes of a longer line are left for the words that follow.
  std::string restOfLine();

 private:
  std::string text_;
  std::size_t at_ = 0;
};
