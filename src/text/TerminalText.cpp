#include "text/TerminalText.h"

#include "text/Cp437.h"

namespace text {

namespace {

// Whether tail, which holds no whole UTF-8 sequence, is the start of one that goes on past it.
// Completed with 80 or A0 bytes it would be whole: 80 suits every first byte but E0 and F0,
// whose second byte begins at A0 and 90.
bool cutSequence(std::string_view tail) {
  if (tail.size() >= 4) return false;
  for (const char filler : {'\x80', '\xA0'}) {
    std::string completed(tail);
    completed.resize(4, filler);
    if (utf8SequenceAt(completed, 0) > tail.size()) return true;
  }
  return false;
}

bool isC1Control(std::string_view bytes, std::size_t at) {
  return bytes[at] == '\xC2' && static_cast<unsigned char>(bytes[at + 1]) < 0xA0;
}

}  // namespace

std::size_t showOnTerminal(std::string_view bytes, bool whole, std::string& shown) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      // A run of printable ASCII goes in one piece.
      std::size_t end = at;
      while (end < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[end]);
        if (next < 0x20 || next >= 0x7F) break;
        ++end;
      }
      if (end > at) {
        shown.append(bytes, at, end - at);
        at = end;
        continue;
      }
      shown += byte == '\t' || byte == '\n' ? static_cast<char>(byte) : '?';
      ++at;
      continue;
    }
    const std::size_t length = utf8SequenceAt(bytes, at);
    if (length > 1 && !isC1Control(bytes, at)) {
      shown.append(bytes, at, length);
      at += length;
      continue;
    }
    if (length == 0 && !whole && cutSequence(bytes.substr(at))) break;
    shown += cp437ToUtf8(bytes.substr(at, 1));
    ++at;
  }
  return at;
}

}  // namespace text
