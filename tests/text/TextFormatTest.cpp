/*
 * Checks the functions that write hex, decimal and aligned text to a stream, and the TextLine that
 * composes the same pieces in memory. Expected hex comes from snprintf, so the code under test is
 * measured against an independent formatter; decimals and aligned texts are compared with
 * written-out strings. Lengths and widths reach well past ordinary use, to cross the limits of
 * internal buffers. Further tests cover a stream that fails midway and the moment at which a
 * composed line reaches its stream.
 */
#include "text/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

using namespace text;

namespace {

// The expected text of bytes, built one byte at a time by the C library.
std::string hexOf(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    // Two digits and the terminating zero that snprintf adds.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
  std::ostringstream out;
  putHexBytes(out, bytes.data(), bytes.size());
  return out.str();
}

TEST(TextFormatTest, HexBytesOfEveryValueAndEveryTailLength) {
  std::vector<std::uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  EXPECT_EQ(hexOf(all), hexBytes(all));
  // A written-out value beside the computed ones: leading zeros stay, and letters are lower case.
  EXPECT_EQ("02000aff10", hexBytes({0x02, 0x00, 0x0A, 0xFF, 0x10}));
  // Groups of four and the bytes left over: lengths 0 to 12 from every start in the values.
  for (std::size_t start = 0; start < 256; start += 7) {
    // The second condition keeps the piece inside the 256 values: from the last start, 252, only
    // lengths 0 to 4 are tried.
    for (std::size_t length = 0; length <= 12 && start + length <= 256; ++length) {
      const std::vector<std::uint8_t> piece(all.begin() + start, all.begin() + start + length);
      EXPECT_EQ(hexOf(piece), hexBytes(piece)) << start << " " << length;
    }
  }
}

TEST(TextFormatTest, HexBytesOfALongRecordAcrossTheFormatterBuffer) {
  for (const std::size_t size : {4095u, 4096u, 4097u, 8195u, 65535u}) {
    std::vector<std::uint8_t> bytes(size);
    // 131 is odd, so each run of 256 bytes holds every value once. Adding i / 256 shifts each run
    // by one against the run before; without it all runs would be equal, and a block written twice
    // or out of order could go unnoticed.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
    EXPECT_EQ(hexOf(bytes), hexBytes(bytes)) << size;
  }
}

TEST(TextFormatTest, HexZeroFilledToTheWidthAndWholeWhenWider) {
  struct Case {
    std::uint32_t value;
    int width;
  };
  for (const Case c :
       {Case{0, 0}, Case{0, 6}, Case{0x1a2b, 2}, Case{0x1a2b, 8}, Case{0xffffffff, 0},
        Case{0xffffffff, 4}, Case{0x17, 70}, Case{0xabcdef01, 130}}) {
    std::ostringstream out;
    putHex(out, c.value, c.width);
    // Room for the widest case, 130 digits, and the terminating zero.
    char expected[200];
    std::snprintf(expected, sizeof expected, "%0*x", c.width, c.value);
    EXPECT_EQ(expected, out.str()) << c.value << " " << c.width;
  }
}

TEST(TextFormatTest, DecimalRightAlignedWithItsFillBeforeTheSign) {
  struct Case {
    std::int64_t value;
    int width;
    char fill;
    const char* expected;
  };
  // The width counts the sign: -5 at width 4 gets two fill characters, and with '0' they still
  // stand before the minus. The smallest int64 is included because its magnitude does not fit in
  // the signed type.
  const Case cases[] = {
      {0, 0, ' ', "0"},
      {57, 3, ' ', " 57"},
      {1034, 3, ' ', "1034"},
      {-5, 4, ' ', "  -5"},
      {-5, 4, '0', "00-5"},
      {std::numeric_limits<std::int64_t>::min(), 0, ' ', "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), 21, '*', "**9223372036854775807"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    putDec(out, c.value, c.width, c.fill);
    EXPECT_EQ(c.expected, out.str()) << c.value;
  }
  std::ostringstream wide;
  putDec(wide, -12, 100, '.');
  EXPECT_EQ(std::string(97, '.') + "-12", wide.str());
}

TEST(TextFormatTest, TextsAlignedAndLongerTextsWhole) {
  std::ostringstream out;
  putRight(out, "Foe", 8);
  putText(out, "|");
  putLeft(out, "ab", 4);
  putText(out, "|");
  // Seven characters in a width of 3: the text is neither cut nor filled, so no '-' appears in the
  // result.
  putRight(out, "toolong", 3, '-');
  putSpaces(out, 2);
  // A negative count writes nothing.
  putSpaces(out, -1);
  putRight(out, "x", 70, '#');
  EXPECT_EQ("     Foe|ab  |toolong  " + std::string(69, '#') + "x", out.str());
}

// A stream buffer that takes at most limit characters.
class ShortBuffer : public std::streambuf {
 public:
  explicit ShortBuffer(std::size_t limit) : limit_(limit) {}
  std::string text;

 protected:
  // Takes what still fits and returns that count; a count below n is how a stream buffer reports a
  // failed write. With a limit of 5 and "abc" stored, "1234" leaves "12" behind and returns 2.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t room = limit_ - text.size();
    const std::size_t taken =
        static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
    text.append(s, taken);
    return static_cast<std::streamsize>(taken);
  }
  // Single characters arrive here because the buffer sets up no put area; when full it answers
  // with eof, so both ways of writing obey the same limit.
  int_type overflow(int_type c) override {
    if (text.size() >= limit_) return traits_type::eof();
    text += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t limit_;
};

TEST(TextFormatTest, StreamStatesAreKeptAsByOrdinaryWrites) {
  // A write the buffer cannot take sets badbit, and nothing more is written after it.
  ShortBuffer buffer(5);
  std::ostream out(&buffer);
  putText(out, "abc");
  putHex(out, 0x1234, 4);
  EXPECT_TRUE(out.bad());
  putText(out, "z");
  EXPECT_EQ("abc12", buffer.text);

  // A stream tied to another flushes that one first; a unit-buffered one flushes itself.
  std::ostringstream first;
  std::ostringstream second;
  second.tie(&first);
  second << std::unitbuf;
  first << "one ";
  putDec(second, 2);
  EXPECT_EQ("one ", first.str());
  EXPECT_EQ("2", second.str());
}

TEST(TextFormatTest, ALineComposedInMemoryReadsAsThePiecesWritten) {
  const std::string longText(300, 'x');  // longer than the line's own room
  std::ostringstream pieces;
  putText(pieces, "-- 0x");
  putHex(pieces, 0x17, 6);
  putText(pieces, " (");
  putDec(pieces, -42, 5, '.');
  putText(pieces, longText);
  putHex(pieces, 0xbeef, 90);
  putDec(pieces, 7, 70, '*');
  putRight(pieces, "Foe", 8, '.');
  putRight(pieces, "x", 270, '#');  // more fill than the line has room for
  putRight(pieces, "toolong", 3);
  putText(pieces, "end\n");

  std::ostringstream composed;
  {
    // The inner block ends the line's life before composed is read, since no flush is called here
    // and the last pieces arrive when the line is destroyed.
    TextLine line(composed);
    line.text("-- 0x").hex(0x17, 6).text(" (").dec(-42, 5, '.').text(longText);
    line.hex(0xbeef, 90).dec(7, 70, '*').right("Foe", 8, '.').right("x", 270, '#');
    line.right("toolong", 3).text("end\n");
  }
  EXPECT_EQ(pieces.str(), composed.str());
  // Anchors the start to a literal, which comparing two outputs of the same library cannot do. The
  // 18 characters are 5 for "-- 0x", 6 hex digits, 2 for " (" and 5 for "..-42"; the 300 of
  // longText follow.
  EXPECT_EQ("-- 0x000017 (..-42" + longText, composed.str().substr(0, 18 + 300));

  // Nothing reaches the stream before the line is flushed.
  std::ostringstream later;
  TextLine line(later);
  line.text("abc").dec(12);
  EXPECT_EQ("", later.str());
  // An explicit flush delivers the text while the line is still alive.
  line.flush();
  EXPECT_EQ("abc12", later.str());
}

}  // namespace
