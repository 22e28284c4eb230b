// The command line, the slot line, the slot paths and the exit statuses of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

// Everything up to the modifiable field list, compared byte for byte, spelling included, so it has
// to change together with the program's text. The field list between this and kUsageTail is left
// free, which means a new player field needs no edit here.
const std::string kUsageHead =
    "\nUsage: skry [-diIlpPQrRtuxX]  slot#  [field1  value1 ...]\n"
    "           or\n"
    "       skry  -g[dfkmtu]  slot#\n"
    "           or\n"
    "       skry  -q  slot#  [item#1=item#2]\n\n"
    "       where #slot is between 0 and 5.\n"
    "       -d to set the maximal rendering detail\n"
    "       -gd to revoke a Dark Brotherhood membership\n"
    "       -gf to revoke a Fighters guild membership\n"
    "       -gk to revoke a Knightly order membership\n"
    "       -gm to revoke a Mage's guild membership\n"
    "       -gt to revoke a Temple membership\n"
    "       -gu to revoke a Thief's guildmembership\n"
    "       -i to list the player's possessions\n"
    "       -I to list all items\n"
    "       -l to list the character sheet\n"
    "       -p to modify player attributes\n"
    "       -P to modify player attributes (no change to difficulty dagger)\n"
    "       -q to examine and maniputae quest items\n"
    "       -Q to extract all open quests\n"
    "       -r to repair all used items\n"
    "       -R to reset all summoned daedra\n"
    "       -t to list the character sheet as TCL\n"
    "       -u to reverse the effects of -p\n"
    "       -x to dump selected chunk records\n"
    "       -X to diagnose each chunk records\n"
    "\nModifiable player fields:\n";
const std::string kUsageTail =
    "\nNumeric values can be given absolutely (100, e.g. change to 100)\n"
    "or relatively (+10, e.g. increase by 10, or -10, e.g. decrease by 10).\n"
    "Values overflowing the width of a storage field are silently truncated.\n"
    "Bitmapped fileds are changed by Yes, No or 1, 0 as values.\n";

// What --help prints after the usage text: a line for each long option, its arguments and what
// it does, the summaries in one column two blanks after the longest.
const std::string kLongOptions =
    "\nLong options, each the first argument:\n"
    "       --help                            to print this text\n"
    "       --version                         to print the version and the build\n"
    "       --json slot#                      to print the slot as one JSON document\n"
    "       --backups slot#                   to list the slot's backups, newest first\n"
    "       --undo slot# [backup]             to step back one edit, or put back the backup named\n"
    "       --redo slot#                      to step forward again over an edit undone\n"
    "       --dry-run option slot# ...        to run an edit up to its commit, writing nothing\n"
    "       --item slot# item# key value ...  to change an item's value, uses or maxUses\n";

// True when text is before, then the usage text (whatever the field list between its fixed
// parts holds), then after and nothing more.
::testing::AssertionResult isUsageAfter(const std::string& before, const std::string& text,
                                        const std::string& after = "") {
  // The caller's texts are joined to the fixed parts so that each end of the output is compared in
  // one piece, with no room for stray text between a message and the usage text.
  const std::string head = before + kUsageHead;
  const std::string tail = kUsageTail + after;
  // The length test must come before the second compare: with a text shorter than tail, the
  // subtraction would wrap around and compare would throw. Requiring the sum of both lengths also
  // keeps head and tail from matching overlapping parts of a short text.
  if (text.compare(0, head.size(), head) != 0 || text.size() < head.size() + tail.size() ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
    return ::testing::AssertionFailure()
           << "not \"" << before << "\", the usage text and \"" << after << "\":\n"
           << text;
  }
  return ::testing::AssertionSuccess();
}

// Builds the line expected on the error stream, such as "skry(2) ..." where ENOENT is 2. The
// wording is taken from platform::errorMessage, so the expectation follows the system that the
// tests run on. The name is "skry" for some failures and the path of the file for others.
std::string systemError(const std::string& name, int error) {
  return name + "(" + std::to_string(error) + ") " + platform::errorMessage(error) + "\n";
}

// A game directory whose slots 0 and 3 hold a chunk file without a player record.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() : game(temp.path() / "game") {
    SaveTree tree;
    // The -X cases print this record as a Location with ID 0x00000010, so the type, size and ID
    // here are tied to the line expected in RunsThatFindNoPlayerRecord. The other slots get no
    // file, which the tests of a missing or unreadable one build on.
    tree.add(Record(0x20, 50).chunkId(0x10));
    game.writeSaveTree(0, tree).writeSaveTree(3, tree);
  }

  // The full stop comes after the optional part: "' for input." or "' for input.  Updating it in
  // place.". Cases pass true for the options that edit, and for -q when an item pair follows it,
  // even if the run ends up changing nothing.
  std::string slotLine(int slot, bool updating = false) const {
    return "-- Using slot " + std::to_string(slot) + " `" + shownSaveTreePath(game, slot) +
           "' for input" + (updating ? ".  Updating it in place" : "") + ".\n";
  }

  // For tests that must alter the streams before the run; run() is the short form for the others.
  // Both use the same game directory and start in temp, so files with relative names, such as
  // player.qbn, land in temp.
  SkryInvocation invocationOf(const std::vector<std::string>& arguments) const {
    SkryInvocation invocation;
    invocation.arguments = arguments;
    invocation.skry = game.skry();
    invocation.workingDirectory = temp.path();
    return invocation;
  }

  SkryResult run(const std::vector<std::string>& arguments) {
    return runSkry(arguments, game.skry(), temp.path());
  }

  // Must stay declared before game, whose initializer calls temp.path(): members are constructed
  // in the order of declaration, whatever the initializer list says, and destroyed in reverse.
  TempDir temp;
  GameDirectory game;
};

TEST_F(CommandLineTest, UsageCases) {
  // Slot 6 is the first past the allowed 0 to 5. The two long numbers are 2^32 + 2 and 2^64 + 2:
  // cut to 32 or 64 bits they would become the valid slot 2, so they show that the range is judged
  // on the whole number.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"x"},
      {"-3"},
      {"x", "0"},  // two or more arguments must begin with an option
      {"x", "0", "gold"},
      {"-z", "0"},
      {"-", "0"},
      {"-l", "7"},
      {"-l", "-1"},
      {"-l", "6"},
      {"-l", "x"},  // no digit: read as slot 0 before
      {"7"},
      {"-l", "4294967298"},  // no slot 2 by its low bits
      {"-l", "18446744073709551618"},
  };
  // Compared once after all the cases, so a difference proves that some run touched the directory
  // but does not tell which one.
  const FileSnapshot before = snapshotFiles(temp.path());
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const SkryResult result = run(arguments);
    EXPECT_EQ(1, result.status);
    EXPECT_TRUE(isUsageAfter("", result.out));
    EXPECT_EQ("", result.err);
  }
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

TEST_F(CommandLineTest, HelpAndVersionAreLongOptionsOfTheFirstArgument) {
  const FileSnapshot before = snapshotFiles(temp.path());
  // The usage text, then the long options (the usage text alone before).
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"--help", "0"}, {"--dry-run", "--help"}}) {
    // An argument after --help is ignored, and --help is still recognized behind --dry-run. Status
    // 0 and the long options at the end set this apart from the usage text of a wrong command
    // line, which ends with status 1 and without them.
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const SkryResult result = run(arguments);
    EXPECT_EQ(0, result.status);
    EXPECT_TRUE(isUsageAfter("", result.out, kLongOptions));
    EXPECT_EQ("", result.err);
  }

  const SkryResult version = run({"--version"});
  EXPECT_EQ(0, version.status);
  const std::string first = std::string("skry ") + SKRY_PROJECT_VERSION + "\n";
  // Has to be an ASSERT: if the output were shorter than the first line, the substr below would
  // throw instead of reporting a plain failure.
  ASSERT_EQ(first, version.out.substr(0, first.size()));
  const std::string second = version.out.substr(first.size());
  EXPECT_EQ("built with ", second.substr(0, 11));
  // 11 is the length of "built with ". More than 15 characters in all means that at least four
  // characters of build text stand before the newline. The text itself differs between builds, so
  // only its shape is checked.
  EXPECT_GT(second.size(), 11u + 4u);
  // One newline in the rest, and that one at the very end, means that nothing follows the second
  // line.
  EXPECT_EQ(1, std::count(second.begin(), second.end(), '\n'));
  EXPECT_EQ('\n', second.back());
  EXPECT_EQ("", version.err);

  // Anything but the exact words in the first place parses as the option letters always did.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--HELP"},
                                             {"--helpx"},
                                             {"-help"},
                                             {"--json"},
                                             {"--json", "0", "gold"},
                                             {"0", "--help"},
                                             {"--jsonx", "0"}}) {
    // A long option also needs a fitting number of arguments: --json without a slot, or with a
    // word after it, falls back to the usage text like a misspelt name.
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const SkryResult result = run(arguments);
    EXPECT_EQ(1, result.status);
    EXPECT_TRUE(isUsageAfter("", result.out));
    EXPECT_EQ("", result.err);
  }
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

TEST_F(CommandLineTest, UnknownGuildGroupAndBadQuestPair) {
  // The valid d does not save the x behind it. The message stands first in the output, with no
  // slot line before it, so the group letters are checked before the slot is announced.
  SkryResult result = run({"-gdx", "0"});
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(isUsageAfter("`x' is an unknown guild-group.\n", result.out));

  // The pair needs "=", not ":". Here the error comes late: the slot line, already in its updating
  // form because a pair was given, and the heading are printed before the pair is parsed.
  result = run({"-q", "3", "16:7"});
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(isUsageAfter(
      slotLine(3, true) + "-- Quest-related items:\nCan't recognize quest item syntax.\n",
      result.out));
  EXPECT_EQ("", result.err);
}

TEST_F(CommandLineTest, RunsThatFindNoPlayerRecord) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
    int status = 0;  // an edit of the player with no player to edit has failed
  };
  const std::string legend =
      "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
      "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n";
  // The offset is that of the length field: 19 bytes of header, 4 of the first entry's length and
  // 6 of the first entry make 29, or 0x1d.
  const std::string line = "-- 0x00001d: 0x20 (  50) 0x00000000 -> 0x00000010 [0]  Location.\n";
  // Slot numbers may have a leading blank and sign, and letters after the digits are ignored. Item
  // numbers also take a base prefix: 0x10 is 16, 010 is octal 8 and 0X11 is 17. An item number
  // keeps its low 16 bits as a signed value, so 65537, which is 0x10001, becomes 1 while -1 stays
  // -1.
  const std::vector<Case> cases = {
      {{"3"}, slotLine(3) + "-- Done.\n"},
      {{"-l", " +3"}, slotLine(3) + "-- Done.\n"},
      {{"-l", "3rd"}, slotLine(3) + "-- Done.\n"},
      {{"-lq", "0"}, slotLine(0) + "-- Done.\n"},
      {{"-gdm", "0"}, slotLine(0, true) + "-- Done.\n"},
      {{"-g", "0"}, slotLine(0, true) + "-- Done.\n"},
      {{"-p", "0", "gold", "+100"}, slotLine(0, true) + "-- Done.\n", 1},
      {{"-P", "0", "gold", "+100"}, slotLine(0, true) + "-- Done.\n", 1},
      {{"-u", "0", "gold", "+100"}, slotLine(0, true) + "-- Done.\n", 1},
      {{"-d", "0"}, slotLine(0, true) + "-- Done.\n"},
      {{"-q", "3"}, slotLine(3) + "-- Quest-related items:\n-- Done.\n"},
      {{"-q", "3", "0x10=7"},
       slotLine(3, true) +
           "-- Quest-related items:\n-- Mutating item 16 from quest master item7\n-- Done.\n"},
      {{"-q", "3", "-1=010xyz"},
       slotLine(3, true) +
           "-- Quest-related items:\n-- Mutating item -1 from quest master item8\n-- Done.\n"},
      {{"-q", "3", "65537=0X11"},
       slotLine(3, true) +
           "-- Quest-related items:\n-- Mutating item 1 from quest master item17\n-- Done.\n"},
      {{"-X", "0"}, slotLine(0) + legend + line + "-- Done.\n"},
      {{"-XQ", "0"}, slotLine(0) + legend + line + "-- Done.\n"},
  };
  const FileSnapshot before = snapshotFiles(temp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const SkryResult result = run(c.arguments);
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.expected, result.out);
    EXPECT_EQ("", result.err);
  }
  // Nothing was written, so no backup was made either.
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

TEST_F(CommandLineTest, MissingSaveTreeIsNotAccessible) {
  const std::string path = shownSaveTreePath(game, 1);
  // The fixture writes no file for slot 1. The slot line still appears, because it is printed
  // before the file is looked for.
  SkryInvocation invocation = invocationOf({"-l", "1"});
  SkryResult result = runSkry(invocation);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("-- Using slot 1 `" + path + "' for input.\nskry: cannot access " + path + ".\n",
            result.out);
  EXPECT_EQ(systemError("skry", ENOENT), result.err);

  // Standard output is flushed before the error line, so the two interleave as written.
  invocation.combineStreams = true;
  result = runSkry(invocation);
  EXPECT_EQ("-- Using slot 1 `" + path + "' for input.\n" + systemError("skry", ENOENT) +
                "skry: cannot access " + path + ".\n",
            result.out);
}

TEST_F(CommandLineTest, SaveTreeThatCannotBeRead) {
  // A directory in place of the file gets past the check that ends with status 2 and fails only on
  // reading, with status 3. Unlike removed permissions, this also works when the tests run as
  // root. The legend is already out by then, but "-- Done." must not follow.
  std::filesystem::create_directories(game.saveTreePath(2));
  const SkryResult result = run({"-X", "2"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ(slotLine(2) +
                "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
                "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n",
            result.out);
  EXPECT_EQ(systemError(shownSaveTreePath(game, 2), EISDIR), result.err);
}

TEST_F(CommandLineTest, TclFileThatCannotBeCreated) {
  // The file name is attached directly to -t. Its parent directory does not exist, hence ENOENT,
  // and the unchanged snapshot shows that the run does not create it.
  const std::string tcl = (temp.path() / "no" / "such.tcl").string();
  const FileSnapshot before = snapshotFiles(temp.path());
  const SkryResult result = run({"-t" + tcl, "0"});
  EXPECT_EQ(5, result.status);
  EXPECT_EQ(slotLine(0), result.out);
  EXPECT_EQ(systemError(tcl, ENOENT), result.err);
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

TEST_F(CommandLineTest, QuestExtractionOpensPlayerQbnFirst) {
  // "-Q" with a bad slot has already emptied player.qbn in the current directory.
  writeFile(temp.path() / "player.qbn", {1, 2, 3});
  SkryResult result = run({"-Q", "7"});
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(isUsageAfter("", result.out));
  EXPECT_EQ(Bytes{}, readFile(temp.path() / "player.qbn"));

  // A slot without Qbn images leaves it empty.
  writeFile(temp.path() / "player.qbn", {1, 2, 3});
  result = run({"-Q", "0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(slotLine(0) + "-- Done.\n", result.out);
  EXPECT_EQ(Bytes{}, readFile(temp.path() / "player.qbn"));
  // The extract belongs in the working directory, not beside the save that it came from.
  EXPECT_FALSE(std::filesystem::exists(game.slotDirectory(0) / "player.qbn"));

  // One that cannot be opened is reported before the slot number is looked at.
  std::filesystem::remove(temp.path() / "player.qbn");
  // A directory under that name makes the open fail. Slot 7 would give status 1 and the usage
  // text, so status 4 with empty output proves which check comes first.
  std::filesystem::create_directory(temp.path() / "player.qbn");
  result = run({"-Q", "7"});
  EXPECT_EQ(4, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(systemError("player.qbn", EISDIR), result.err);
}

TEST_F(CommandLineTest, QuestExtractionCopiesEveryQbnImageFramed) {
  const Record first = qbnImageRecord(0x31, 3, 100).fill(87, 13, 0xAB);
  const Record second = qbnImageRecord(0x32, 5, 91);
  SaveTree tree;
  // The Location between the images must be skipped. The second separator ends the walk, so the
  // last copy of the first image must not appear in the output.
  tree.add(first).add(Record(0x20, 50)).add(second).separator().separator().add(first);
  game.writeSaveTree(1, tree);
  const SkryResult result = run({"-Q", "1"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(slotLine(1) + "-- Done.\n", result.out);
  // Each image follows its length as four bytes, lowest first; 100 and 91 fit in one byte, so the
  // other three are zero.
  Bytes expected{100, 0, 0, 0};
  expected.insert(expected.end(), first.bytes().begin(), first.bytes().end());
  expected.insert(expected.end(), {91, 0, 0, 0});
  expected.insert(expected.end(), second.bytes().begin(), second.bytes().end());
  EXPECT_EQ(expected, readFile(temp.path() / "player.qbn"));
}

TEST_F(CommandLineTest, WithoutSkryThePathsAreRelative) {
  GameDirectory lower(temp.path() / "lower", Letters::Lower);
  lower.writeSaveTree(1, SaveTree());
  // With no SKRY set, the program starts inside the game directory, and the path it shows is
  // relative to that. The lower-case layout makes the names on disk equal to the spelling expected
  // here.
  const SkryResult result = runSkry({"-d", "1"}, std::nullopt, lower.root());
  EXPECT_EQ(0, result.status);
  const std::string path = std::string("save1") + platform::pathSeparator() + "savetree.dat";
  EXPECT_EQ("-- Using slot 1 `" + path + "' for input.  Updating it in place.\n-- Done.\n",
            result.out);
}

TEST_F(CommandLineTest, SlotPathsAreMatchedWithoutRegardToCase) {
  if (platform::fileNamesIgnoreCase()) GTEST_SKIP() << "the file system ignores letter case";
  // The SKRY part too; when several entries match, the first in byte order wins.
  const auto root = temp.path() / "Game";
  writeFile(root / "Save4" / "SaveTree.Dat", SaveTree().bytes());
  writeFile(root / "save5" / "SAVETREE.DAT", SaveTree().bytes());
  writeFile(root / "save5" / "SaveTree.dat", SaveTree().bytes());
  writeFile(root / "save5" / "savetree.dat_", SaveTree().bytes());
  const std::string skry = (temp.path() / "GAME").string();
  // GAME has to find Game, and below it each part of the path is matched the same way.
  SkryResult result = runSkry({"-l", "4"}, skry, temp.path());
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "-- Using slot 4 `" + (root / "Save4" / "SaveTree.Dat").string() + "' for input.\n-- Done.\n",
      result.out);

  // Both SAVETREE.DAT and SaveTree.dat match; they differ first at the second letter, where A
  // (0x41) sorts before a (0x61). The name with the trailing underscore is no match, since only
  // letter case is disregarded.
  result = runSkry({"-l", "5"}, skry, temp.path());
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "-- Using slot 5 `" + (root / "save5" / "SAVETREE.DAT").string() + "' for input.\n-- Done.\n",
      result.out);

  // A name that exists as spelled is kept as it is.
  writeFile(root / "save5" / "savetree.dat", SaveTree().bytes());
  // By byte order SAVETREE.DAT would still win, as S sorts before s, so this result shows that the
  // exact name is tried before any matching.
  result = runSkry({"-l", "5"}, (temp.path() / "Game").string(), temp.path());
  EXPECT_EQ(
      "-- Using slot 5 `" + (root / "save5" / "savetree.dat").string() + "' for input.\n-- Done.\n",
      result.out);
}

TEST_F(CommandLineTest, FailedStandardOutputIsReported) {
  // A target for standard output whose writes fail, and the error number that the run must then
  // report.
  struct Case {
    const char* what;
    std::filesystem::path file;
    bool readOnly;
    int error;
  };
  std::vector<Case> cases;
#ifndef _WIN32
  cases.push_back({"a full device", "/dev/full", false, ENOSPC});
#endif
  // Windows has no full device; a descriptor opened for reading only fails every write, there
  // too with EBADF (the C runtime's number for a handle without write access).
  const std::filesystem::path readOnly = temp.path() / "read-only";
  // The file has to exist beforehand, since opening for reading does not create it.
  writeFile(readOnly, {});
  cases.push_back({"a file opened for reading only", readOnly, true, EBADF});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This command line ends with status 0 when its output can be written, so the 4 comes from the
    // failed output alone.
    SkryInvocation invocation = invocationOf({"3"});
    invocation.outputFile = c.file;
    invocation.outputReadOnly = c.readOnly;
    SkryResult result = runSkry(invocation);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ(systemError("skry", c.error), result.err);

    // Other statuses stand.
    invocation.arguments = {"x"};
    // The usage error keeps its status 1 although its text was lost too; the output error is still
    // reported on the error stream.
    result = runSkry(invocation);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(systemError("skry", c.error), result.err);
  }
}

}  // namespace

namespace {

TEST_F(CommandLineTest, PathsOfAnyLength) {
  std::filesystem::path root = temp.path();
  // Four parts of 80 letters, each with a separator, add 324 characters, while each single name
  // stays well below the usual limit of 255. Only the length of the whole path is put to the test.
  for (char letter : {'a', 'b', 'c', 'd'}) root /= std::string(80, letter);
  GameDirectory deep(root);
  deep.writeSaveTree(0, SaveTree());
  ASSERT_GT(deep.saveTreePath(0).string().size(), 300u);
  SkryResult result = runSkry({"-l", "0"}, deep.skry(), temp.path());
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("-- Using slot 0 `" + shownSaveTreePath(deep, 0) + "' for input.\n-- Done.\n",
            result.out);

#ifndef _WIN32
  // Past what the system takes: its own error.
  const std::string skry = temp.path().string() + "/" + std::string(5000, 'x');
  // Spelled out by hand, with the lower-case names that the program falls back on when it finds
  // nothing on disk to match. The status is 2, as for a missing file; only the error number tells
  // the two apart.
  const std::string path = skry + "/save0/savetree.dat";
  result = runSkry({"-l", "0"}, skry, temp.path());
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("-- Using slot 0 `" + path + "' for input.\nskry: cannot access " + path + ".\n",
            result.out);
  EXPECT_EQ(systemError("skry", ENAMETOOLONG), result.err);
#endif
}

}  // namespace
