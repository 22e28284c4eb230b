// Output as a terminal shows it: control bytes as "?", UTF-8 as it is, code page 437 in UTF-8,
// whole or a buffer at a time.
#include <gtest/gtest.h>

#include <string>

#include "text/TerminalText.h"

using namespace text;

namespace {

std::string shown(const std::string& bytes) {
  std::string text;
  EXPECT_EQ(bytes.size(), showOnTerminal(bytes, true, text));
  return text;
}

struct Case {
  std::string bytes;
  std::string shown;
};

const Case kCases[] = {
    {"", ""},
    {"Aldric Vane, level 3\n", "Aldric Vane, level 3\n"},
    {"a\tb\n\n", "a\tb\n\n"},                                            // tab and line feed stay
    {"\x1b[2J\x1b]0;owned\x07", "?[2J?]0;owned?"},                       // ESC and BEL
    {"line\rover", "line?over"},                                         // CR
    {std::string("\x00\x01\x1f\x7f", 4), "????"},                        // NUL, the ends, DEL
    {"S\xc3\xa9ra", "S\xc3\xa9ra"},                                      // UTF-8 é as typed
    {"\xe2\x82\xac \xf0\x9f\x90\x89", "\xe2\x82\xac \xf0\x9f\x90\x89"},  // three and four bytes
    {"\xc2\xa0", "\xc2\xa0"},                                      // U+00A0, the first past C1
    {"Caf\x82", "Caf\xc3\xa9"},                                    // code page 437 é
    {"\x82\xc3\xa9", "\xc3\xa9\xc3\xa9"},                          // é of the save, é as typed
    {"\x9b", "\xc2\xa2"},                                          // the 8-bit CSI is ¢
    {"\xc2\x9b[2J", "\xe2\x94\xac\xc2\xa2[2J"},                    // U+009B in UTF-8: ┬¢
    {"\xc2\x80", "\xe2\x94\xac\xc3\x87"},                          // U+0080: ┬Ç
    {"\xc2\x9f", "\xe2\x94\xac\xc6\x92"},                          // U+009F: ┬ƒ
    {"\xc3", "\xe2\x94\x9c"},                                      // cut by the end: ├
    {"\xc3(", "\xe2\x94\x9c("},                                    // no continuation
    {"\xc0\xaf", "\xe2\x94\x94\xc2\xbb"},                          // overlong "/": └»
    {"\xe0\x80\xaf", "\xce\xb1\xc3\x87\xc2\xbb"},                  // overlong: αÇ»
    {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},                  // a surrogate: φáÇ
    {"\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},  // past U+10FFFF: ⌠ÉÇÇ
    {"\xf8\x88\x80\x80\x80", "\xc2\xb0\xc3\xaa\xc3\x87\xc3\x87\xc3\x87"},  // five bytes: °êÇÇÇ
    {"\xe2\x82", "\xce\x93\xc3\xa9"},                                      // three cut to two: Γé
    {"\xb0\xb1\xdb", "\xe2\x96\x91\xe2\x96\x92\xe2\x96\x88"},  // ░▒█, no UTF-8 among them
};

TEST(TerminalTextTest, ShowsEachKindOfByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.shown, shown(c.bytes));
  }
}

// A piece's end that may cut a UTF-8 sequence is left for the next piece; anything else is
// shown at once.
TEST(TerminalTextTest, LeavesACutSequenceForTheNextPiece) {
  struct Piece {
    std::string bytes;
    std::size_t taken;
    std::string shown;
  };
  const Piece pieces[] = {
      {"ab\xc3", 2, "ab"},
      {"ab\xe2\x82", 2, "ab"},
      {"\xf0\x9f\x90", 0, ""},
      {"\xe0\xa0", 0, ""},                      // E0 goes on with A0 to BF
      {"\xe0\x80", 2, "\xce\xb1\xc3\x87"},      // but not with 80: αÇ
      {"\xed\xa0", 2, "\xcf\x86\xc3\xa1"},      // a surrogate's start: φá
      {"\xf4\x90", 2, "\xe2\x8c\xa0\xc3\x89"},  // past U+10FFFF: ⌠É
      {"\xc0", 1, "\xe2\x94\x94"},              // begins no sequence: └
      {"\x82", 1, "\xc3\xa9"},                  // a continuation byte: é
      {"a\xc3\xa9", 3, "a\xc3\xa9"},            // whole
      {"\xc3\xa9\x1b", 3, "\xc3\xa9?"},
  };
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.bytes);
    std::string text;
    EXPECT_EQ(piece.taken, showOnTerminal(piece.bytes, false, text));
    EXPECT_EQ(piece.shown, text);
  }
}

// Cut into two pieces anywhere, every text shows as it does whole.
TEST(TerminalTextTest, ShowsATextCutAnywhereAsItShowsWhole) {
  for (const Case& c : kCases) {
    const std::string text = "x" + c.bytes + "\xe2\x82\xac" + c.bytes + "\xf0\x9f\x90\x89y";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(c.bytes + " cut at " + std::to_string(cut));
      std::string pieces;
      const std::size_t taken = showOnTerminal(text.substr(0, cut), false, pieces);
      EXPECT_LE(cut - taken, 3u);
      showOnTerminal(text.substr(taken), true, pieces);
      EXPECT_EQ(shown(text), pieces);
    }
  }
}

}  // namespace
