// Values that used to mean something other than what was typed: a slot argument or a number
// field given no digit, a flag given neither yes nor no, text typed in UTF-8. Each row says what
// the run printed before (`was`) and what it prints now; a refused value ends the run with status 1
// and writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/FuzzHarness.h"
#include "support/GameRun.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

class MendedInputTest : public testing::Test {
 protected:
  MendedInputTest() {
    writeFile(run_.game().saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
    writeFile(run_.game().saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
    writeFile(run_.game().spellsPath(), bytesOf(fuzzing::soundSpells()));
  }

  GameRun run_;
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(MendedInputTest, ValuesThatReadAsNothingAreRefused) {
  struct Row {
    std::vector<std::string> arguments;
    const char* was;  // the line the run printed before, with status 0 and a file written
    const char* now;
  };
  const Row rows[] = {
      {{"-p", "0", "gold", "abc"},
       "-- Changed gold to abc.",
       "-- Changing gold to abc didn't work."},
      {{"-P", "0", "gold", ""}, "-- Changed gold to .", "-- Changing gold to  didn't work."},
      {{"-p", "0", "gold", "+"}, "-- Changed gold by +.", "-- Changing gold to + didn't work."},
      {{"-u", "0", "level", "-"}, "-- Changed level by -.", "-- Changing level to - didn't work."},
      {{"-p", "0", "acuteHearing", "maybe"},
       "-- Changed acuteHearing to maybe.",
       "-- Changing acuteHearing to maybe didn't work."},
      {{"-p", "0", "acuteHearing", ""},
       "-- Changed acuteHearing to .",
       "-- Changing acuteHearing to  didn't work."},
      {{"-p", "0", "name", "\xE2\x82\xAC"},  // the euro sign: not in code page 437
       "-- Changed name to \xE2\x82\xAC.",
       "-- Changing name to \xE2\x82\xAC didn't work."},
  };
  const FileSnapshot before = snapshotFiles(run_.root());
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments) + " was: " + row.was);
    const SkryResult result = run_.run(row.arguments);
    EXPECT_EQ(1, result.status);
    EXPECT_TRUE(endsWith(result.out, std::string(row.now) +
                                         "\n-- Errors encountered; player not updated.\n"
                                         "-- Done.\n"))
        << result.out;
    EXPECT_EQ("", result.err);
    EXPECT_EQ(before, snapshotFiles(run_.root()));
  }
}

TEST_F(MendedInputTest, SlotArgumentsWithNoDigitNameNoSlot) {
  // Now each gets the usage text and status 1, as slot 7 does, and nothing is written.
  struct Row {
    std::vector<std::string> arguments;
    const char* was;  // what the run did before, the argument read as slot 0
  };
  const Row rows[] = {
      {{"-P", "two", "gold", "123"}, "set slot 0's gold to 123, status 0"},
      {{"-p", "", "gold", "+1"}, "added 1 to slot 0's gold, status 0"},
      {{"-i", ""}, "listed slot 0's possessions, status 0"},
      {{"-l", "+"}, "printed slot 0's sheet, status 0"},
      {{"--backups", ""}, "\"-- Slot 0 `...' has no backups.\", status 0"},
      {{"--undo", "two"}, "\"skry: slot 0 has no backups; nothing was changed.\", status 1"},
      {{"--undo", "x", "01"}, "\"skry: slot 0 has no backup `01'; nothing was changed.\""},
      {{"--dry-run", "-r", "x"}, "repaired slot 0's items, then the dry run's line"},
      {{"--json", "x"}, "the usage text already (a lone slot number begins with a digit)"},
  };
  const FileSnapshot before = snapshotFiles(run_.root());
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments) + " was: " + row.was);
    const SkryResult result = run_.run(row.arguments);
    EXPECT_EQ(1, result.status);
    // --json keeps its standard output for the document: the usage text goes to the errors.
    const std::string& usage = row.arguments[0] == "--json" ? result.err : result.out;
    EXPECT_EQ(0u, usage.find("\nUsage: skry ")) << usage;
    EXPECT_TRUE(endsWith(usage, "Bitmapped fileds are changed by Yes, No or 1, 0 as values.\n"));
    EXPECT_EQ("", row.arguments[0] == "--json" ? result.out : result.err);
    EXPECT_EQ(before, snapshotFiles(run_.root()));
  }
  // A blank, a sign and what follows the digits still read as ever.
  for (const char* slot : {" +0", "0abc", "-0"}) {
    SCOPED_TRACE(slot);
    const SkryResult result = run_.run({"-i", slot});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.out.find("-- Using slot 0 `")) << result.out;
  }
}

TEST_F(MendedInputTest, TrueAndFalseAnswerAsJsonWritesThem) {
  // acuteHearing true cleared the flag before: only y, Y and 1 meant yes.
  ASSERT_EQ(0, run_.run({"-P", "0", "acuteHearing", "true"}).status);
  const std::string set = run_.run({"--json", "0"}).out;
  EXPECT_NE(std::string::npos, set.find("\"acuteHearing\": true")) << set;
  ASSERT_EQ(0, run_.run({"-P", "0", "acuteHearing", "False"}).status);
  const std::string cleared = run_.run({"--json", "0"}).out;
  EXPECT_NE(std::string::npos, cleared.find("\"acuteHearing\": false")) << cleared;
}

TEST_F(MendedInputTest, TextTypedInUtf8IsStoredInTheGamesCodePage) {
  // "S\xC3\xA9ra" was stored as its five UTF-8 bytes; now as the four code page 437 bytes that
  // the same name typed as "S\x82ra" stores, so both runs leave the same file.
  GameRun typedRaw;
  writeFile(typedRaw.game().saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
  writeFile(typedRaw.game().saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
  writeFile(typedRaw.game().spellsPath(), bytesOf(fuzzing::soundSpells()));

  const SkryResult utf8 = run_.run({"-P", "0", "name", "S\xC3\xA9ra"});
  EXPECT_EQ(0, utf8.status);
  EXPECT_NE(std::string::npos, utf8.out.find("-- Changed name to S\xC3\xA9ra.\n"));
  // Through a pair file: a command line of other builds (node's) may not carry such bytes.
  writeFile(typedRaw.root() / "raw.txt", bytesOf("name S\x82ra\n"));
  ASSERT_EQ(0, typedRaw.run({"-P", "0", "@raw.txt"}).status);
  EXPECT_EQ(readFile(typedRaw.game().saveTreePath(0)), readFile(run_.game().saveTreePath(0)));
  // The sheet shows the name as code page 437 read back: é.
  EXPECT_NE(std::string::npos, run_.run({"--json", "0"}).out.find("\"name\": \"S\xC3\xA9ra\""));
}

}  // namespace
