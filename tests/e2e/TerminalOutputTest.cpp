// Output on a terminal: a save's bytes must not drive it. Control bytes show as "?", code page
// 437 text of the save as its characters in UTF-8, and UTF-8 typed on the command line as it
// was typed; a pipe gets the exact bytes all the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using namespace fixture;

// ESC sequences that would clear the screen and retitle the window, a BEL, a CR, and é
// (0x82) in code page 437.
const std::string kHostileName = "\x1b[2J\x1b]0;owned\x07Se\x82ra\rX";
const std::string kShownName = "?[2J?]0;owned?Se\xc3\xa9ra?X";

// A slot whose player has the hostile name; a run on a terminal or into a pipe.
struct HostileSlot : TreeSlot {
  HostileSlot() : TreeSlot({playerRecord(kHostileName)}) {}
  SkryResult run(std::vector<std::string> arguments, bool terminal) const {
    SkryInvocation invocation;
    invocation.terminal = terminal;
    return TreeSlot::run(std::move(arguments), invocation);
  }
};

// text with each from replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

#ifdef _WIN32
#define SKIP_WITHOUT_A_TERMINAL() GTEST_SKIP() << "the test harness gives Windows runs pipes"
#else
#define SKIP_WITHOUT_A_TERMINAL()
#endif

TEST(TerminalOutputTest, ASavedNameShowsAsTextOnATerminalAndExactlyInAPipe) {
  SKIP_WITHOUT_A_TERMINAL();
  const HostileSlot slot;
  const SkryResult piped = slot.run({"0"}, false);
  ASSERT_EQ(0, piped.status);
  EXPECT_NE(std::string::npos, piped.out.find(kHostileName + ", the Breton \n"));
  const SkryResult shown = slot.run({"0"}, true);
  EXPECT_EQ(0, shown.status);
  EXPECT_EQ(replaced(piped.out, kHostileName, kShownName), shown.out);
  EXPECT_EQ("", shown.err);
}

// The echo of a name typed in UTF-8 reaches the terminal unchanged.
TEST(TerminalOutputTest, AnArgumentTypedInUtf8PassesThrough) {
  SKIP_WITHOUT_A_TERMINAL();
  const HostileSlot onTerminal, inPipe;
  const std::vector<std::string> edit = {"-p", "0", "name", "S\xc3\xa9ra"};
  const SkryResult shown = onTerminal.run(edit, true);
  const SkryResult piped = inPipe.run(edit, false);
  EXPECT_EQ(0, shown.status);
  EXPECT_NE(std::string::npos, shown.out.find("\n-- Changed name to S\xc3\xa9ra.\n"));
  EXPECT_EQ(replaced(piped.out, inPipe.game().skry(), onTerminal.game().skry()), shown.out);
  EXPECT_EQ("", shown.err);
}

// The error stream echoes paths: on a terminal its control bytes show as "?" too, and UTF-8
// as typed.
TEST(TerminalOutputTest, TheErrorStreamOnATerminalShowsControlBytesAsQuestionMarks) {
  SKIP_WITHOUT_A_TERMINAL();
  const HostileSlot slot;
  const std::vector<std::string> run = {"-tno-such\x1b[2J\x07/s\xc3\xa9.tcl", "0"};
  const SkryResult piped = slot.run(run, false);
  const SkryResult shown = slot.run(run, true);
  EXPECT_EQ(5, piped.status);
  EXPECT_EQ("no-such\x1b[2J\x07/s\xc3\xa9.tcl(2) No such file or directory\n", piped.err);
  EXPECT_EQ(5, shown.status);
  EXPECT_EQ(piped.out, shown.out);
  EXPECT_EQ("no-such?[2J?/s\xc3\xa9.tcl(2) No such file or directory\n", shown.err);
}

}  // namespace
