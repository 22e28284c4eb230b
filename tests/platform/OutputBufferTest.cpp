// The output buffer on a terminal shows its bytes a buffer at a time, and a UTF-8 sequence
// that a full buffer cuts shows whole; to a file or a pipe the same writes give the exact bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "platform/OutputBuffer.h"
#include "support/SlotBuilder.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kBuffer = 1 << 16;  // the buffer's size

// What the writes give on a descriptor of the display's kind (a file stands for the terminal:
// its bytes are those a terminal would be given).
template <typename Writes>
std::string writtenThrough(platform::Display display, Writes writes) {
  fixture::TempDir temp;
  const std::string path = (temp.path() / "out").string();
#ifdef _WIN32
  const int descriptor =
      ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#endif
  EXPECT_GE(descriptor, 0);
  {
    platform::OutputBuffer buffer(descriptor, display);
    std::ostream out(&buffer);
    writes(out);
  }
#ifdef _WIN32
  ::_close(descriptor);
#else
  ::close(descriptor);
#endif
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// "é" in UTF-8 across the buffer's end, then a save's ESC and é.
const std::string kText = std::string(kBuffer - 1, 'a') + "\xc3\xa9\x1b\x82\n";
const std::string kShown = std::string(kBuffer - 1, 'a') + "\xc3\xa9?\xc3\xa9\n";

TEST(OutputBufferTest, ASequenceCutByAFullBufferShowsWhole) {
  const auto inOneWrite = [](std::ostream& out) { out << kText; };
  const auto inTwoWrites = [](std::ostream& out) {
    out << kText.substr(0, kBuffer - 10) << kText.substr(kBuffer - 10);
  };
  const auto aByteAtATime = [](std::ostream& out) {
    for (const char c : kText) out.put(c);
  };
  // Longer than the buffer in one write, twice over, the cut further on.
  const auto pastTheBuffer = [](std::ostream& out) { out << "bb" + kText + kText; };
  EXPECT_EQ(kShown, writtenThrough(platform::Display::Terminal, inOneWrite));
  EXPECT_EQ(kShown, writtenThrough(platform::Display::Terminal, inTwoWrites));
  EXPECT_EQ(kShown, writtenThrough(platform::Display::Terminal, aByteAtATime));
  EXPECT_EQ("bb" + kShown + kShown, writtenThrough(platform::Display::Terminal, pastTheBuffer));
  EXPECT_EQ(kText, writtenThrough(platform::Display::None, inOneWrite));
  EXPECT_EQ(kText, writtenThrough(platform::Display::None, aByteAtATime));
  EXPECT_EQ("bb" + kText + kText, writtenThrough(platform::Display::None, pastTheBuffer));
}

// A flush ends the text written so far: a sequence's start then shows as code page 437. Every
// writer flushes between whole texts only, as the error stream's lines come between them.
TEST(OutputBufferTest, AFlushShowsEveryByteWritten) {
  const auto cutByAFlush = [](std::ostream& out) { out << "\xc3" << std::flush << "\xa9"; };
  EXPECT_EQ("\xe2\x94\x9c\xe2\x8c\x90", writtenThrough(platform::Display::Terminal, cutByAFlush));
  EXPECT_EQ("\xc3\xa9", writtenThrough(platform::Display::None, cutByAFlush));
}

}  // namespace
