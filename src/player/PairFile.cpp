/*
 * Splits the text of a pair file into words and comment lines. The constructor picks the encoding
 * from the byte-order mark, and next() and restOfLine() then read through peek() and take(), which
 * deliver UTF-8 bytes whatever the encoding. For UTF-16, one character at a time is decoded into a
 * small buffer that is used up before the next is read.
 */
#include "player/PairFile.h"

#include <utility>

namespace player {

namespace {

bool isWhiteSpace(char c) {
  // Bytes of 0x80 and above never match, whether char is signed or not, so UTF-8 sequences stay
  // whole here.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

constexpr unsigned kReplacement = 0xFFFD;

}  // namespace

PairFileWords::PairFileWords(std::string text) : text_(std::move(text)) {
  if (startsWith(text_, "\xEF\xBB\xBF")) {
    at_ = 3;
  } else if (startsWith(text_, "\xFF\xFE")) {
    encoding_ = Encoding::Utf16LittleEndian;
    at_ = 2;
  } else if (startsWith(text_, "\xFE\xFF")) {
    encoding_ = Encoding::Utf16BigEndian;
    at_ = 2;
  }
}

// The caller makes sure that two bytes are left at this position.
unsigned PairFileWords::codeUnitAt(std::size_t at) const {
  const auto first = static_cast<unsigned char>(text_[at]);
  const auto second = static_cast<unsigned char>(text_[at + 1]);
  return encoding_ == Encoding::Utf16LittleEndian ? first | second << 8 : first << 8 | second;
}

void PairFileWords::decodeUtf16() {
  unsigned point = kReplacement;
  // peek() calls this only with a byte left, so fewer than two means exactly one.
  if (text_.size() - at_ < 2) {
    at_ = text_.size();  // an odd last byte
  } else {
    const unsigned unit = codeUnitAt(at_);
    at_ += 2;
    if (unit < 0xD800 || unit > 0xDFFF) {
      point = unit;
    } else if (unit < 0xDC00 && text_.size() - at_ >= 2) {
      const unsigned low = codeUnitAt(at_);
      // If the second unit is no low surrogate it is not consumed, and it is decoded as a
      // character of its own next time.
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        at_ += 2;
      }
    }
  }
  pendingAt_ = 0;
  if (point < 0x80) {
    pending_[0] = static_cast<char>(point);
    pendingSize_ = 1;
  } else if (point < 0x800) {
    pending_[0] = static_cast<char>(0xC0 | point >> 6);
    pending_[1] = static_cast<char>(0x80 | (point & 0x3F));
    pendingSize_ = 2;
  } else if (point < 0x10000) {
    pending_[0] = static_cast<char>(0xE0 | point >> 12);
    pending_[1] = static_cast<char>(0x80 | (point >> 6 & 0x3F));
    pending_[2] = static_cast<char>(0x80 | (point & 0x3F));
    pendingSize_ = 3;
  } else {
    pending_[0] = static_cast<char>(0xF0 | point >> 18);
    pending_[1] = static_cast<char>(0x80 | (point >> 12 & 0x3F));
    pending_[2] = static_cast<char>(0x80 | (point >> 6 & 0x3F));
    pending_[3] = static_cast<char>(0x80 | (point & 0x3F));
    pendingSize_ = 4;
  }
}

std::optional<char> PairFileWords::peek() {
  if (encoding_ == Encoding::Bytes) {
    if (at_ >= text_.size()) return std::nullopt;
    return text_[at_];
  }
  if (pendingAt_ == pendingSize_) {
    if (at_ >= text_.size()) return std::nullopt;
    decodeUtf16();
  }
  return pending_[pendingAt_];
}

// Valid only after a peek() that returned a byte, since nothing here checks for the end.
void PairFileWords::take() {
  if (encoding_ == Encoding::Bytes) {
    ++at_;
  } else {
    ++pendingAt_;
  }
}

std::optional<std::string> PairFileWords::next() {
  std::optional<char> c;
  while ((c = peek()) && isWhiteSpace(*c)) take();
  if (!c) return std::nullopt;
  std::string word;
  // The byte that ends the word is not taken: white space stays for restOfLine(), and the 64th
  // byte of a long run starts the next word.
  while ((c = peek()) && !isWhiteSpace(*c) && word.size() < kWordBytes) {
    word += *c;
    take();
  }
  return word;
}

std::string PairFileWords::restOfLine() {
  std::string rest;
  std::optional<char> c;
  while (rest.size() < kCommentBytes && (c = peek())) {
    take();
    if (*c == '\n') {
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      break;
    }
    rest += *c;
  }
  return rest;
}

}  // namespace player
