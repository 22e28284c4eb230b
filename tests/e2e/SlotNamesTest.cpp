// Every name that skry makes or looks for is one of the slot's own, in the slot's own
// directory: a game beside another one whose folder differs only in letter case never sees the
// other's files, and a journal that no commit of the slot wrote renames nothing. It is set
// aside as SKRY.BAD, said so in one line, and the run goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "support/GameRun.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

SaveTree treeOf(const std::string& name, std::int32_t gold) {
  SaveTree tree;
  tree.add(playerRecord(name, "Knight").set8(200, 4).set32(204, gold)).separator();
  return tree;
}

SaveVars varsOf(std::int8_t rank) {
  return SaveVars().add(factionRecord(41, "Mages", 10).set8(60, rank));
}

// Two copies of a game in folders "DF" and "df": an edit of DF keeps its backups in DF, and
// df, whatever backups it has, stays as it was.
TEST(SlotNamesTest, AGameInAFolderOfAnotherLetterCaseIsAnotherGame) {
  struct Case {
    const char* what;
    std::vector<std::string> backups;  // in df/SAVE0
  };
  const Case cases[] = {
      {"the latest backup", {"SAVETREE.BAK"}},
      {"numbered generations",
       {"SAVETREE.BAK", "SAVETREE.B01", "SAVETREE.ORG", "SAVEVARS.B01", "SAVEVARS.ORG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    GameDirectory upper(temp.path() / "DF");
    upper.writeSaveTree(0, treeOf("Aldric Vane", 100)).writeSaveVars(0, varsOf(3));
    if (fs::exists(temp.path() / "df")) GTEST_SKIP() << "the file system ignores letter case";
    GameDirectory lower(temp.path() / "df");
    lower.writeSaveTree(0, treeOf("Brynja", 7)).writeSaveVars(0, varsOf(9));
    for (const std::string& backup : c.backups) {
      lower.writeFile("SAVE0/" + backup, bytesOf("df's " + backup));
    }
    const FileSnapshot before = snapshotFiles(temp.path());

    const SkryResult result = runSkry({"-p", "0", "gold", "+5"}, upper.skry(), temp.path());
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);

    FileSnapshot expected = before;
    const std::string oldTree = before.at("DF/SAVE0/SAVETREE.DAT");
    for (const char* backup : {"BAK", "B01", "ORG"}) {
      expected["DF/SAVE0/SAVETREE." + std::string(backup)] = oldTree;
    }
    // The slot's first edit keeps the oldest state of both files.
    expected["DF/SAVE0/SAVEVARS.ORG"] = before.at("DF/SAVE0/SAVEVARS.DAT");
    const FileSnapshot after = snapshotFiles(temp.path());
    EXPECT_NE(oldTree, after.at("DF/SAVE0/SAVETREE.DAT"));
    expected["DF/SAVE0/SAVETREE.DAT"] = after.at("DF/SAVE0/SAVETREE.DAT");
    fixture::addFirstEditHistory(
        expected, [](const std::string& name) { return "DF/SAVE0/" + name; }, "skry -p 0 gold +5");
    EXPECT_EQ(expected, after);
  }
}

std::string checksumOf(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a, 64 bits
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4) hex += "0123456789abcdef"[(hash >> shift) & 0xF];
  return hex;
}

// A journal as skry writes one, of the given version, with a checksum that holds: each name
// after its length, and the end line.
std::string journal(int version, const std::vector<std::string>& names) {
  std::string text = "skry journal " + std::to_string(version) + "\n";
  for (const std::string& name : names) text += std::to_string(name.size()) + " " + name + "\n";
  return text + "end " + checksumOf(text) + "\n";
}

class JournalTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game().writeSaveTree(0, treeOf("Aldric Vane", 100)).writeSaveVars(0, varsOf(3));
    game().writeFile("SAVE0/SAVETREE.BAK", bytesOf("an earlier state"));
    writeFile(other() / "notes.txt", bytesOf("the player's notes"));
    writeFile(other() / "notes.T00", bytesOf("planted"));
    // The run's output without a journal.
    const SkryResult clean = run_.run({"0"});
    ASSERT_EQ(0, clean.status) << clean.err;
    ASSERT_EQ("", clean.err);
    sheet_ = clean.out;
  }

  GameDirectory& game() { return run_.game(); }
  fs::path slot() { return game().slotDirectory(0); }
  fs::path other() const { return run_.root() / "other"; }
  std::string inSlot(const std::string& name) { return (slot() / name).string(); }
  std::string inOther(const std::string& name) const { return (other() / name).string(); }
  std::string key(const std::string& name) { return snapshotKey("game/SAVE0/" + name); }

  // A read-only run on the slot with SKRY.JNL as planted (a file, or as made by plant): the
  // journal is SKRY.BAD afterwards, and nothing else has changed.
  void expectSetAside(const std::function<void()>& plant) {
    plant();
    const FileSnapshot before = snapshotFiles(run_.root());
    const SkryResult result = run_.run({"0"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(sheet_, result.out);
    const std::string directory = platform::directoryOf(shownSaveTreePath(game(), 0));
    EXPECT_EQ(directory +
                  ": set aside SKRY.JNL as SKRY.BAD: it is no journal of this slot, and nothing it "
                  "names was touched.\n",
              result.err);
    FileSnapshot expected;
    const std::string journalKey = key("SKRY.JNL");
    for (const auto& [name, bytes] : before) {
      const bool journal = name.compare(0, journalKey.size(), journalKey) == 0;
      expected[journal ? key("SKRY.BAD") + name.substr(journalKey.size()) : name] = bytes;
    }
    EXPECT_EQ(expected, snapshotFiles(run_.root()));
  }
  void expectSetAside(const std::string& text) {
    expectSetAside([&] { writeFile(slot() / "SKRY.JNL", bytesOf(text)); });
  }

  GameRun run_;
  std::string sheet_;
};

TEST_F(JournalTrustTest, AJournalOfAnEarlierBuildNamingFilesElsewhere) {
  expectSetAside(journal(1, {inOther("notes.T00"), inOther("notes.txt")}));
}

TEST_F(JournalTrustTest, NamesWithADirectoryPart) {
  expectSetAside(journal(2, {"../../other/notes.txt", "../../other/notes.T00"}));
}

TEST_F(JournalTrustTest, AbsolutePaths) {
  expectSetAside(journal(2, {inOther("notes.txt"), inOther("notes.T00")}));
}

TEST_F(JournalTrustTest, ADirectoryInPlaceOfTheNewFile) {
  fs::create_directories(slot() / "SAVETREE.T00");
  expectSetAside(journal(2, {"SAVETREE.DAT", "SAVETREE.T00"}));
  fs::remove_all(slot() / "SKRY.BAD");
  expectSetAside(journal(1, {inSlot("SAVETREE.T00"), inSlot("SAVETREE.DAT")}));
}

// A two-file edit of the earlier build, cut between its renames, in the folder its journal
// names: the next run finishes it as that build would have.
TEST_F(JournalTrustTest, AJournalOfAnEarlierBuildInThisFolderIsFinished) {
  const Bytes tree = treeOf("Brynja", 7).bytes();
  const Bytes vars = varsOf(9).bytes();
  writeFile(slot() / "SAVEVARS.T00", vars);  // SAVETREE.T00 is renamed already
  writeFile(slot() / "SAVETREE.DAT", tree);
  writeFile(slot() / "SKRY.JNL",
            bytesOf(journal(1, {inSlot("SAVETREE.T00"), inSlot("SAVETREE.DAT"),
                                inSlot("SAVEVARS.T00"), inSlot("SAVEVARS.DAT")})));
  FileSnapshot expected = snapshotFiles(run_.root());
  expected.erase(key("SKRY.JNL"));
  expected.erase(key("SAVEVARS.T00"));
  expected[key("SAVEVARS.DAT")] = textOf(vars);

  const SkryResult result = run_.run({"0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(platform::directoryOf(shownSaveTreePath(game(), 0)) +
                ": finished the edit of a skry run that was interrupted.\n",
            result.err);
  EXPECT_EQ(expected, snapshotFiles(run_.root()));
}

TEST_F(JournalTrustTest, AFolderThatDoesNotExist) {
  const std::string gone = (run_.root() / "gone").string();
  expectSetAside(journal(1, {gone + "/SAVETREE.T00", gone + "/SAVETREE.DAT"}));
}

TEST_F(JournalTrustTest, AnEmptyNewFile) {
  writeFile(slot() / "SAVETREE.T00", {});
  writeFile(slot() / "SAVEVARS.T00", bytesOf("vars"));
  expectSetAside(journal(2, {"SAVETREE.DAT", "SAVETREE.T00", "SAVEVARS.DAT", "SAVEVARS.T00"}));
}

TEST_F(JournalTrustTest, ABackupInPlaceOfASlotFile) {
  writeFile(slot() / "SAVETREE.T00", bytesOf("tree"));
  expectSetAside(journal(2, {"SAVETREE.BAK", "SAVETREE.T00"}));
}

// A commit renames in the journal's order: the second new file cannot be gone while the first
// is still there.
TEST_F(JournalTrustTest, ANewFileMissingWhereItMustBe) {
  writeFile(slot() / "SAVETREE.T00", bytesOf("tree"));
  expectSetAside(journal(2, {"SAVETREE.DAT", "SAVETREE.T00", "SAVEVARS.DAT", "SAVEVARS.T00"}));
}

TEST_F(JournalTrustTest, ADirectoryInPlaceOfTheJournal) {
  expectSetAside([&] { writeFile(slot() / "SKRY.JNL" / "inside", bytesOf("x")); });
}

}  // namespace
