// "-p", "-P" and "-u" run as a whole: the pairs from the command line and from pair files, the
// dagger lines, the record written back in place with the slot's backup beside it.
#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "support/GameRun.h"
#include "support/PlatformText.h"

namespace {

using namespace fixture;

std::string asText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

Bytes asBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A player with no advantage or disadvantage, spell-point code 5 (0.5x), 8 hit points per
// level and the dagger 1.00 (65536) stored: its dagger figures are 1.01 (65536).
Record plainPlayer() {
  return playerRecord("Aldric Vane", "Spellsword")
      .set32(204, 1500)  // gold
      .set8(200, 3)      // level
      .set8(636, 0x14)   // spell-point code 5
      .set16(683, 8)     // hit points per level
      .set32(685, 65536);
}

const char* const kPlainDagger =
    "--   Difficulty dagger in use:     1.01 (65536)\n"
    "--   Calculated difficulty dagger: 1.01 (65536)\n";

/// One slot holding a guild record, the player record and an item record, in this order: the
/// player record is chunk 2 at 0x75 (header 19, first entry 4 + 6, guild 4 + 80, length 4).
class ModificationSlot : public TreeSlot {
 public:
  explicit ModificationSlot(const Record& player = plainPlayer()) : TreeSlot(treeWith(player)) {}

  static SaveTree treeWith(const Record& player) {
    SaveTree tree;
    tree.add(guildRecord(0x00001234, 41).parentId(0x00012713))
        .add(player)
        .add(itemRecord(0x00001000, 0x00012713, "Dagger"))
        .separator();
    EXPECT_EQ(tree.recordOffset(1), 0x75u);
    return tree;
  }
  /// The file as it must read when the player record has become player.
  Bytes fileWith(const Record& player) const { return treeWith(player).bytes(); }

  SkryResult run(const std::vector<std::string>& arguments) const {
    return TreeSlot::run(arguments);
  }
  SkryResult run(const SkryInvocation& invocation) const {
    return TreeSlot::run(invocation.arguments, invocation);
  }

  std::filesystem::path saveTree() const { return game().saveTreePath(0); }
  std::filesystem::path backup() const { return slotFile("SAVETREE.BAK"); }
  /// SAVETREE.DAT as skry names it.
  std::string shownSaveTree() const { return shownSaveTreePath(game(), 0); }
  const std::filesystem::path& directory() const { return root(); }
  void writePairFile(const std::string& name, const std::string& text) const {
    writeFile(root() / name, asBytes(text));
  }

  std::string opening() const {
    return "-- Using slot 0 `" + shownSaveTree() +
           "' for input.  Updating it in place.\n"
           "-- SaveTree player record is 2 at 0x75\n";
  }
};

// The run changed SAVETREE.DAT to expected and kept the file as it was as SAVETREE.BAK, and the
// oldest state of the slot as SAVETREE.ORG. A record that comes out as it was is not written.
void expectWritten(const ModificationSlot& slot, const Bytes& expected, const Bytes& before) {
  EXPECT_EQ(asText(readFile(slot.saveTree())), asText(expected));
  if (expected == before) return;
  ASSERT_TRUE(std::filesystem::exists(slot.backup()));
  EXPECT_EQ(asText(readFile(slot.backup())), asText(before));
  EXPECT_TRUE(std::filesystem::exists(slot.backup().parent_path() / "SAVETREE.ORG"));
}

TEST(PlayerModificationTest, ChangesTwoFieldsAndWritesTheRecordBack) {
  const ModificationSlot slot;
  const SkryResult result = slot.run({"-p", "0", "gold", "+100", "level", "5"});
  EXPECT_EQ(result.out, slot.opening() +
                            "-- Changed gold by +100.\n"
                            "-- Changed level to 5.\n" +
                            kPlainDagger +
                            "-- Player record updated.\n"
                            "-- Done.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Every other chunk, and every other byte of the player record, stays as it was.
  expectWritten(slot, slot.fileWith(plainPlayer().set32(204, 1600).set8(200, 5)), slot.original());
}

TEST(PlayerModificationTest, AFailingPairWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string lines;
  };
  const Case cases[] = {
      {"an unknown key in the middle; later pairs are not read",
       {"-p", "0", "gold", "+100", "nosuchkey", "5", "level", "5"},
       "-- Changed gold by +100.\n"
       "-- nosuchkey is an unknown player field.\n"},
      {"a missing value", {"-p", "0", "gold"}, "-- Change value is missing.\n"},
      {"no pair at all", {"-p", "0"}, "-- Change value is missing.\n"},
      {"a key of the shown fields only",
       {"-u", "0", "className", "Mage"},
       "-- className is an unknown player field.\n"},
      {"a spell-point answer",
       {"-P", "0", "2.0xInt", "maybe", "gold", "1"},
       "-- Changing 2.0xInt to maybe didn't work.\n"},
  };
  for (const Case& c : cases) {
    const ModificationSlot slot;
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run(c.arguments);
    EXPECT_EQ(result.out, slot.opening() + c.lines +
                              "-- Errors encountered; player not updated.\n"
                              "-- Done.\n")
        << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(slot.snapshot(), before) << c.name << ": nothing written, no backup";
  }
}

// text in UTF-16 after its byte-order mark, as Windows tools save it.
std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST(PlayerModificationTest, PairFiles) {
  const Record withGoldAndHearing =
      plainPlayer().set32(204, 1600).set8(635, 0x01).set32(685, 68813);
  const std::string hearingDagger =
      "--   Difficulty dagger in use:     1.06 (68813)\n"
      "--   Calculated difficulty dagger: 1.06 (68813)\n";
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> arguments;
    std::string lines;
    Record expected;
  };
  const Case cases[] = {
      {"a comment line, with the final line break",
       "-- raise the gold, and hear well\ngold +100\nacuteHearing yes\n",
       {"-p", "0", "@changes.txt"},
       "- raise the gold, and hear well\n"
       "-- Changed gold by +100.\n"
       "-- Changed acuteHearing to yes.\n" +
           hearingDagger,
       withGoldAndHearing},
      {"without the final line break the last pair is applied too",
       "-- raise the gold, and hear well\ngold +100\nacuteHearing yes",
       {"-p", "0", "@changes.txt"},
       "- raise the gold, and hear well\n"
       "-- Changed gold by +100.\n"
       "-- Changed acuteHearing to yes.\n" +
           hearingDagger,
       withGoldAndHearing},
      {"white space of every kind; a comment line with carriage returns",
       "-comment\r\n\t gold\t+100 \r\n\n  acuteHearing\v\fyes  \r\n\n",
       {"-p", "0", "@changes.txt"},
       "-\n"  // the first word is not echoed, only what follows it
       "-- Changed gold by +100.\n"
       "-- Changed acuteHearing to yes.\n" +
           hearingDagger,
       withGoldAndHearing},
      {"a pair file and then command-line pairs",
       "gold +100\n",
       {"-p", "0", "@changes.txt", "level", "5"},
       std::string("-- Changed gold by +100.\n"
                   "-- Changed level to 5.\n") +
           kPlainDagger,
       plainPlayer().set32(204, 1600).set8(200, 5)},
      {"command-line pairs and then a pair file",
       "gold +100\n",
       {"-p", "0", "level", "5", "@changes.txt"},
       std::string("-- Changed level to 5.\n"
                   "-- Changed gold by +100.\n") +
           kPlainDagger,
       plainPlayer().set32(204, 1600).set8(200, 5)},
      {"an empty pair file", "", {"-p", "0", "@changes.txt"}, kPlainDagger, plainPlayer()},
      {"only comments",
       "--one\n  -two  words\n",
       {"-p", "0", "@changes.txt"},
       std::string("-\n-  words\n") + kPlainDagger,
       plainPlayer()},
      // The first 255 bytes after the first word are the comment; the rest are words.
      {"a comment line longer than 255 bytes",
       "--" + std::string(" ") + std::string(254, 'x') + "level 7\n",
       {"-p", "0", "@changes.txt"},
       "-" + std::string(" ") + std::string(254, 'x') + "\n-- Changed level to 7.\n" + kPlainDagger,
       plainPlayer().set8(200, 7)},
      // Notepad saves UTF-8 with a byte-order mark; it is no part of the first key.
      {"a UTF-8 byte-order mark",
       "\xEF\xBB\xBFgold +100\nacuteHearing yes\n",
       {"-p", "0", "@changes.txt"},
       "-- Changed gold by +100.\n"
       "-- Changed acuteHearing to yes.\n" +
           hearingDagger,
       withGoldAndHearing},
      // Windows PowerShell 5.1's ">" writes UTF-16 little-endian: read as the same text in
      // UTF-8, whose e acute the name stores as code page 437's 0x82.
      {"UTF-16 little-endian, with CR LF",
       utf16(u"-- from PowerShell\r\ngold +100\r\nname S\u00e9ra\r\n", false),
       {"-p", "0", "@changes.txt"},
       std::string(
           "- from PowerShell\n-- Changed gold by +100.\n-- Changed name to S\xC3\xA9ra.\n") +
           kPlainDagger,
       plainPlayer().set32(204, 1600).setText(71, "S\x82ra")},
      {"UTF-16 big-endian, a character beyond the first plane",
       utf16(u"level 5 name \U0001F600", true),
       {"-p", "0", "@changes.txt"},
       "-- Changed level to 5.\n"
       "-- Changing name to \xF0\x9F\x98\x80 didn't work.\n",  // not in code page 437
       plainPlayer()},
      {"UTF-16 with a lone surrogate: U+FFFD, which no field takes",
       utf16(u"gold +1\n", false) + std::string("n\0a\0m\0e\0 \0\x00\xD8", 12),
       {"-p", "0", "@changes.txt"},
       "-- Changed gold by +1.\n"
       "-- Changing name to \xEF\xBF\xBD didn't work.\n",
       plainPlayer()},
      // Words of 63 bytes: the name's 70 bytes are a key of 63 and a key of 7.
      {"a word longer than 63 bytes is two words",
       "name " + std::string(63, 'n') + "ABCDEFG\n",
       {"-p", "0", "@changes.txt"},
       "-- Changed name to " + std::string(63, 'n') + ".\n-- ABCDEFG is an unknown player field.\n",
       plainPlayer()},
  };
  for (const Case& c : cases) {
    const ModificationSlot slot;
    slot.writePairFile("changes.txt", c.file);
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run(c.arguments);
    const bool fails = c.lines.find("unknown") != std::string::npos ||
                       c.lines.find("didn't work") != std::string::npos;
    EXPECT_EQ(result.out, slot.opening() + c.lines +
                              (fails ? "-- Errors encountered; player not updated.\n"
                                     : "-- Player record updated.\n") +
                              "-- Done.\n")
        << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.status, fails ? 1 : 0) << c.name;
    if (fails) {
      EXPECT_EQ(slot.snapshot(), before) << c.name;
    } else {
      expectWritten(slot, slot.fileWith(c.expected), slot.original());
    }
  }
}

TEST(PlayerModificationTest, PairFilesThatEndEarlyOrCannotBeRead) {
  struct Case {
    const char* name;
    std::string file;  // written as changes.txt unless empty
    std::string argument;
    std::string lines;
    std::string err;
  };
  const Case cases[] = {
      {"a key without a value at the end", "gold +100\nlevel", "@changes.txt",
       "-- Changed gold by +100.\n-- Change value is missing.\n", ""},
      {"a key without a value before white space at the end", "gold +100\nlevel \n\n",
       "@changes.txt", "-- Changed gold by +100.\n-- Change value is missing.\n", ""},
      {"a zero byte in a key", std::string("go\0ld +100\n", 11), "@changes.txt",
       std::string("-- go\0ld is an unknown player field.\n", 37), ""},
      {"a file that does not exist", "", "@missing.txt", "",
       "missing.txt(2) No such file or directory\n"},
      {"a directory", "", "@.", "", ".(21) Is a directory\n"},
  };
  for (const Case& c : cases) {
    const ModificationSlot slot;
    if (!c.file.empty()) slot.writePairFile("changes.txt", c.file);
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({"-p", "0", c.argument, "level", "5"});
    EXPECT_EQ(result.out, slot.opening() + c.lines +
                              "-- Errors encountered; player not updated.\n"
                              "-- Done.\n")
        << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(slot.snapshot(), before) << c.name;
  }
}

// A pair file is read up to 64 MiB; a longer one is refused unread, like one that cannot be
// read, with the error line of a file too large.
TEST(PlayerModificationTest, PairFilesUpTo64MiB) {
  constexpr std::uintmax_t kLimit = std::uintmax_t{64} << 20;
  const std::string tooLarge =
      "big.txt(" + std::to_string(EFBIG) + ") " + platform::errorMessage(EFBIG) + "\n";
  struct Case {
    const char* name;
    std::uintmax_t size;  // of zero bytes: words of 63 zero bytes, the first an unknown key
    std::string lines;
    std::string err;
  };
  const Case cases[] = {
      {"64 MiB", kLimit, "-- " + std::string(63, '\0') + " is an unknown player field.\n", ""},
      {"a byte more", kLimit + 1, "", tooLarge},
  };
  for (const Case& c : cases) {
    const ModificationSlot slot;
    slot.writePairFile("big.txt", "");
    std::filesystem::resize_file(slot.directory() / "big.txt", c.size);
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({"-p", "0", "@big.txt", "level", "5"});
    EXPECT_EQ(result.out, slot.opening() + c.lines +
                              "-- Errors encountered; player not updated.\n"
                              "-- Done.\n")
        << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(slot.snapshot(), before) << c.name;
  }
}

#ifndef _WIN32
// A device without end is not read until memory runs out.
TEST(PlayerModificationTest, APairFileWithoutEnd) {
  const ModificationSlot slot;
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-p", "0", "@/dev/zero"});
  EXPECT_EQ(result.out, slot.opening() +
                            "-- Errors encountered; player not updated.\n"
                            "-- Done.\n");
  EXPECT_EQ(result.err.rfind("/dev/zero(", 0), 0u) << result.err;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(slot.snapshot(), before);
}
#endif

TEST(PlayerModificationTest, ReversingUndoesRelativeChangesAndFlags) {
  const ModificationSlot slot;
  const SkryResult first = slot.run(
      {"-p", "0", "gold", "+100", "level", "-2", "acuteHearing", "yes", "forbidTower", "1"});
  ASSERT_EQ(first.status, 0);
  // acuteHearing +3277, forbidTower -3277: the dagger stays 65536.
  const Bytes changed =
      slot.fileWith(plainPlayer().set32(204, 1600).set8(200, 1).set8(635, 0x01).set8(646, 0x10));
  expectWritten(slot, changed, slot.original());

  const SkryResult second = slot.run(
      {"-u", "0", "gold", "+100", "level", "-2", "acuteHearing", "yes", "forbidTower", "1"});
  EXPECT_EQ(second.out, slot.opening() +
                            "-- Changed gold by +100.\n"
                            "-- Changed level by -2.\n"
                            "-- Changed acuteHearing to yes.\n"
                            "-- Changed forbidTower to 1.\n" +
                            kPlainDagger +
                            "-- Player record updated.\n"
                            "-- Done.\n");
  EXPECT_EQ(second.status, 0);
  // Back to the original bytes; the backup is the file as the first run left it.
  expectWritten(slot, slot.original(), changed);
}

TEST(PlayerModificationTest, ReversingNegatesAbsoluteValues) {
  const ModificationSlot slot;
  const SkryResult result = slot.run({"-u", "0", "gold", "100", "acuteHearing", "no"});
  EXPECT_EQ(result.status, 0);
  expectWritten(slot,
                slot.fileWith(plainPlayer().set32(204, -100).set8(635, 0x01).set32(685, 68813)),
                slot.original());
}

TEST(PlayerModificationTest, TheDaggerLines) {
  struct Case {
    const char* name;
    Record player;
    std::vector<std::string> arguments;
    std::string lines;  // the change line and the two dagger lines
    Record expected;
  };
  const Record old = plainPlayer().set32(685, 100000);
  const Case cases[] = {
      // The calculated figure adds the hit-point term (+0.1); the stored one does not.
      {"10 hit points per level",
       plainPlayer().set16(683, 10),
       {"-p", "0", "gold", "1"},
       "-- Changed gold to 1.\n"
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 1.11 (72090, delta=-6554)\n",
       plainPlayer().set16(683, 10).set32(204, 1)},
      // "-P" stores nothing: the old dagger stays in use and in the record.
      {"no change to the dagger",
       old,
       {"-P", "0", "athleticism", "yes"},
       "-- Changed athleticism to yes.\n"
       "--   Difficulty dagger in use:     1.53 (100000)\n"
       "--   Calculated difficulty dagger: 1.21 (78644, delta=21356)\n",
       Record(old).set8(635, 0x02)},
      {"a vampire",
       plainPlayer().set8(138, 8),
       {"-p", "0", "gold", "+0"},
       "-- Changed gold by +0.\n"
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 0.00 (0, delta=65536)\n",
       plainPlayer().set8(138, 8)},
      {"a werewolf",
       plainPlayer().set8(138, 9),
       {"-p", "0", "gold", "+0"},
       "-- Changed gold by +0.\n"
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 0.51 (32768, delta=32768)\n",
       plainPlayer().set8(138, 9)},
  };
  for (const Case& c : cases) {
    const ModificationSlot slot(c.player);
    const SkryResult result = slot.run(c.arguments);
    EXPECT_EQ(result.out, slot.opening() + c.lines + "-- Player record updated.\n-- Done.\n")
        << c.name;
    EXPECT_EQ(result.status, 0) << c.name;
    expectWritten(slot, slot.fileWith(c.expected), slot.original());
  }
}

TEST(PlayerModificationTest, AShortRecordIsWrittenBackWithinItsOwnLength) {
  // 600 bytes: no advantage word (it reads 0, code 0: 3.0x), no hit points per level (0:
  // -0.8), no dagger to store or show.
  const Record shortPlayer = playerRecord("Shorty").set32(204, 5).resize(600);
  const ModificationSlot slot(shortPlayer);
  const SkryResult result = slot.run({"-p", "0", "gold", "+1"});
  EXPECT_EQ(result.out, slot.opening() +
                            "-- Changed gold by +1.\n"
                            "--   Difficulty dagger in use:     0.00 (0)\n"
                            "--   Calculated difficulty dagger: 0.71 (45872, delta=-45872)\n"
                            "-- Player record updated.\n"
                            "-- Done.\n");
  EXPECT_EQ(result.status, 0);
  expectWritten(slot, slot.fileWith(Record(shortPlayer).set32(204, 6)), slot.original());

  const FileSnapshot before = slot.snapshot();
  const SkryResult past = slot.run({"-p", "0", "hpPerLevel", "10"});
  EXPECT_EQ(past.out, slot.opening() +
                          "-- Changing hpPerLevel to 10 didn't work.\n"
                          "-- Errors encountered; player not updated.\n"
                          "-- Done.\n");
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(slot.snapshot(), before);
}

TEST(PlayerModificationTest, ASaveTreeThatCannotBeOpenedForWriting) {
  const ModificationSlot slot;
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.arguments = {"-p", "0", "gold", "+100"};
  invocation.program = SKRY_FAULTS_PATH;
  invocation.environment["SKRY_FAULT"] = "open:SAVETREE.DAT";
  const SkryResult result = slot.run(invocation);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out,
            "-- Using slot 0 `" + slot.shownSaveTree() + "' for input.  Updating it in place.\n");
  EXPECT_EQ(result.err, slot.shownSaveTree() + "(28) No space left on device\n");
  EXPECT_EQ(slot.snapshot(), before);
}

#ifndef _WIN32
TEST(PlayerModificationTest, AReadOnlySaveTree) {
  const ModificationSlot slot;
  std::filesystem::permissions(
      slot.saveTree(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  SkryInvocation invocation;
  invocation.arguments = {"-p", "0", "gold", "+100"};
  // Root may write any file: the run drops to an ordinary user who owns the game.
  if (geteuid() == 0) {
    constexpr unsigned kNobody = 65534;
    invocation.user = kNobody;
    const std::filesystem::path root = slot.saveTree().parent_path().parent_path().parent_path();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      ASSERT_EQ(0, ::lchown(entry.path().c_str(), kNobody, kNobody)) << entry.path();
    }
    ASSERT_EQ(0, ::chown(root.c_str(), kNobody, kNobody));
    // The build may lie in a directory the ordinary user cannot enter (a clone made by
    // mktemp -d): the user runs a copy of the program inside the game's directory.
    if (std::getenv("SKRY_TEST_PROGRAM") != nullptr) {
      GTEST_SKIP() << "another build's wrapper cannot be copied for the ordinary user";
    }
    invocation.program = root / "skry";
    std::filesystem::copy_file(SKRY_PATH, invocation.program);
    std::filesystem::permissions(invocation.program, std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::others_read |
                                                         std::filesystem::perms::others_exec);
  }
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run(invocation);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, slot.shownSaveTree() + "(13) Permission denied\n");
  EXPECT_EQ(slot.snapshot(), before);
}
#endif

TEST(PlayerModificationTest, AFailedWriteBackChangesNothing) {
  const ModificationSlot slot;
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.arguments = {"-p", "0", "gold", "+100"};
  invocation.program = SKRY_FAULTS_PATH;
  // The record goes into a new file beside SAVETREE.DAT, named SAVETREE.T?? in test builds.
  invocation.environment["SKRY_FAULT"] = "write:SAVETREE.T??";
  const SkryResult result = slot.run(invocation);
  EXPECT_EQ(result.status, 4);
  // The record is written into the new file's buffer; the write itself comes at the commit.
  EXPECT_EQ(result.out, slot.opening() + "-- Changed gold by +100.\n" + kPlainDagger +
                            "-- Player record updated.\n");
  EXPECT_EQ(result.err, slot.shownSaveTree() + "(28) No space left on device\n");
  EXPECT_EQ(slot.snapshot(), before);
}

}  // namespace
