/*
 * Splits the text of a pair file into words and line remainders; both methods move the same
 * cursor, so each call goes on where the last one stopped.
 */
#include "player/PairFile.h"

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::optional<std::string> PairFileWords::next() {
  while (at_ < text_.size() && isWhiteSpace(text_[at_])) ++at_;
  if (at_ >= text_.size()) return std::nullopt;
  const std::size_t start = at_;
  while (at_ < text_.size() && !isWhiteSpace(text_[at_]) && at_ - start < kWordBytes) ++at_;
  return text_.substr(start, at_ - start);
}

std::string PairFileWords::restOfLine() {
  std::string rest;
  while (at_ < text_.size() && rest.size() < kCommentBytes) {
    const char c = text_[at_++];
    // After a comment of one word the break can be the first byte read, which gives an empty rest.
    if (c == '\n') {
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      break;
    }
    rest += c;
  }
  return rest;
}
