// The player's view of the backup generations: --backups lists them with the character each
// holds, --undo puts one back as an edit of its own.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <sys/utime.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#endif

#include "platform/FileSystem.h"
#include "support/GameRun.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// 2026-12-24 10:00:00 UTC and the hours after it: the dates of the generations below.
constexpr std::int64_t kTenOClock = 1798106400;

// The tree holds one player record closed by a zero-length entry. The level is the byte at 200 and
// the gold the 32-bit value at 204 of that record, the two numbers that a row of --backups shows
// beside the name. Gold is signed, so a test can pass -20 and expect it to be listed as such.
SaveTree treeOf(const std::string& name, int level, std::int32_t gold) {
  SaveTree tree;
  tree.add(playerRecord(name, "Knight").set8(200, level).set32(204, gold)).separator();
  return tree;
}

// One faction record whose byte 60 carries the rank. No test reads the rank back; different ranks
// only make the SAVEVARS files differ in their bytes, so a restored file can be told from the one
// it replaced.
SaveVars varsOf(std::int8_t rank) {
  return SaveVars().add(factionRecord(41, "Mages", 10).set8(60, rank));
}

// Sets the access and modification times to the same whole second. An ASSERT in a helper returns
// from the helper and not from the calling test, which is also why the function has to return
// void.
void setModified(const fs::path& path, std::int64_t seconds) {
#ifdef _WIN32
  _utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  ASSERT_EQ(0, _wutime(path.c_str(), &times));
#else
  utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  ASSERT_EQ(0, utime(path.c_str(), &times));
#endif
}

class BackupsTest : public ::testing::Test {
 protected:
  BackupsTest() {
    game().writeSaveTree(0, treeOf("Aldric Vane", 5, 900));
    game().writeSaveVars(0, varsOf(5));
    setModified(slotFile("SAVETREE.DAT"), kTenOClock + 6 * 3600);
  }

  GameDirectory& game() { return run_.game(); }
  fs::path slotFile(const std::string& name) { return game().slotDirectory(0) / name; }
  /// A file of the slot's directory, its modification time hours after ten o'clock.
  void put(const std::string& name, const Bytes& bytes, int hours) {
    writeFile(slotFile(name), bytes);
    setModified(slotFile(name), kTenOClock + hours * 3600);
  }
  SkryResult run(const std::vector<std::string>& arguments, SkryInvocation invocation = {}) {
    invocation.environment["TZ"] = "UTC0";
    // A run that waits for a FIFO's writer is ended, and fails.
    invocation.timeoutSeconds = 20;
    return run_.run(arguments, invocation);
  }
  /// A file's modification time as --backups shows it (in UTC, as the runs have it).
  std::string timeOf(const fs::path& path) {
    platform::FileStatus status;
    EXPECT_TRUE(platform::statusOf(path.string(), status)) << path;
    const std::time_t seconds = static_cast<std::time_t>(status.modifiedSeconds);
    char time[32] = "";
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", std::gmtime(&seconds));
    return time;
  }
  /// The first line of a listing: the slot files as they are, at SAVETREE.DAT's time.
  std::string nowLine(const std::string& character) {
    return "-- now  " + madeName("SAVETREE.DAT") + " " + madeName("SAVEVARS.DAT") + "  " +
           timeOf(game().saveTreePath(0)) + "  " + character + "\n";
  }
  std::string directory() { return shownPath(game(), game().root() / "SAVE0"); }
  std::string shownFile(const std::string& name) {
    return shownPath(game(), game().root() / "SAVE0" / name);
  }

  GameRun run_;
};

TEST_F(BackupsTest, ListsEveryGenerationNewestFirstWithTheCharacterItHolds) {
  put("SAVETREE.B01", treeOf("Aldric Vane", 2, 100).bytes(), 1);
  put("SAVETREE.B02", treeOf("Aldric Vane", 3, 250).bytes(), 2);
  put("SAVEVARS.B02", varsOf(2).bytes(), 2);
  put("SAVEVARS.B03", varsOf(3).bytes(), 3);
  put("SAVETREE.B04", bytesOf("not a save"), 4);
  put("SAVETREE.B05", treeOf("Aldric Vane", 4, -20).bytes(), 5);
  // The oldest state, no longer one of the numbered generations.
  put("SAVETREE.ORG", treeOf("Aldric", 1, 0).bytes(), 0);
  const FileSnapshot before = snapshotFiles(run_.root());

  const SkryResult result = run({"--backups", "0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                nowLine("Aldric Vane, level 5, 900 gold") +
                "-- 05   SAVETREE.B05               2026-12-24 15:00:00  Aldric Vane, level 4, "
                "-20 gold\n"
                "-- 04   SAVETREE.B04               2026-12-24 14:00:00  cannot be read: no "
                "player record\n"
                "-- 03   SAVEVARS.B03               2026-12-24 13:00:00  SAVEVARS.DAT only\n"
                "-- 02   SAVETREE.B02 SAVEVARS.B02  2026-12-24 12:00:00  Aldric Vane, level 3, "
                "250 gold\n"
                "-- 01   SAVETREE.B01               2026-12-24 11:00:00  Aldric Vane, level 2, "
                "100 gold\n"
                "-- ORG  SAVETREE.ORG               2026-12-24 10:00:00  Aldric, level 1, 0 gold\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

TEST_F(BackupsTest, ThreeEditsLeaveThreeGenerationsEachWithTheCharacterBeforeIt) {
  // Each generation keeps the time of the file it holds: the times are set before each edit.
  const std::vector<std::vector<std::string>> edits = {
      {"-p", "0", "gold", "1000"}, {"-p", "0", "level", "12"}, {"-p", "0", "name", "Brannoc"}};
  for (std::size_t number = 1; number <= edits.size(); ++number) {
    setModified(slotFile("SAVETREE.DAT"), kTenOClock + static_cast<std::int64_t>(number) * 60);
    ASSERT_EQ(0, run(edits[number - 1]).status);
  }
  const SkryResult result = run({"--backups", "0"});
  EXPECT_EQ(0, result.status);
  // The oldest state is generation 01 still: it is not listed twice. The files are listed by
  // the names skry gave them, each with the command that replaced it.
  EXPECT_EQ("-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                nowLine("Brannoc, level 12, 1000 gold") + "-- 03   " + madeName("SAVETREE.B03") +
                "               2026-12-24 10:03:00  Aldric Vane, level 12, 1000 gold"
                "  before `skry -p 0 name Brannoc`\n-- 02   " +
                madeName("SAVETREE.B02") +
                "               2026-12-24 10:02:00  Aldric Vane, level 5, 1000 gold"
                "  before `skry -p 0 level 12`\n-- 01   " +
                madeName("SAVETREE.B01") +
                "               2026-12-24 10:01:00  Aldric Vane, level 5, 900 gold"
                "  before `skry -p 0 gold 1000`\n"
                "-- Done.\n",
            result.out);
}

// A backup is the file as it was, its time too, whether linked or copied (a file system
// without links): the generation is listed at the time of the state it holds.
TEST_F(BackupsTest, ABackupKeepsTheTimeOfTheStateItHolds) {
  setModified(slotFile("SAVETREE.DAT"), kTenOClock);
  ASSERT_EQ(0, run({"-p", "0", "gold", "1000"}).status);
  for (const char* name : {"SAVETREE.BAK", "SAVETREE.ORG"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::last_write_time(slotFile("SAVETREE.B01")) ==
                fs::last_write_time(slotFile(name)));
  }
  EXPECT_EQ("-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                nowLine("Aldric Vane, level 5, 1000 gold") + "-- 01   " + madeName("SAVETREE.B01") +
                "               2026-12-24 10:00:00  Aldric Vane, level 5, 900 gold"
                "  before `skry -p 0 gold 1000`\n"
                "-- Done.\n",
            run({"--backups", "0"}).out);
}

TEST_F(BackupsTest, AnOldestStateThatIsANumberedGenerationIsListedOnce) {
  put("SAVETREE.B01", treeOf("Aldric Vane", 2, 100).bytes(), 1);
  const std::string expected = "-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                               nowLine("Aldric Vane, level 5, 900 gold") +
                               "-- 01   SAVETREE.B01               2026-12-24 11:00:00  Aldric "
                               "Vane, level 2, 100 gold\n"
                               "-- Done.\n";
  // A second name of the generation's file, and a copy where the file system has no links.
  fs::create_hard_link(slotFile("SAVETREE.B01"), slotFile("SAVETREE.ORG"));
  EXPECT_EQ(expected, run({"--backups", "0"}).out);
  fs::remove(slotFile("SAVETREE.ORG"));
  put("SAVETREE.ORG", treeOf("Aldric Vane", 2, 100).bytes(), 0);
  EXPECT_EQ(expected, run({"--backups", "0"}).out);
}

// Having nothing to list is a success with status 0, whereas --undo in the same situation ends
// with status 1.
TEST_F(BackupsTest, ASlotWithoutBackupsSaysSo) {
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult result = run({"--backups", "0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("-- Slot 0 `" + directory() + "' has no backups.\n-- Done.\n", result.out);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

// Slot 6 is out of range and gives the usage text with status 1. Slot 1 is a valid number without
// a save file, which gives status 2 and the message naming its path.
TEST_F(BackupsTest, TheSlotArgumentIsReadAsTheOptionLettersReadIt) {
  const SkryResult noSlot = run({"--backups", "6"});
  EXPECT_EQ(1, noSlot.status);
  EXPECT_NE(std::string::npos, noSlot.out.find("Usage: skry"));
  const SkryResult noSave = run({"--backups", "1"});
  EXPECT_EQ(2, noSave.status);
  EXPECT_NE(std::string::npos,
            noSave.out.find("skry: cannot access " + shownSaveTreePath(game(), 1) + ".\n"));
}

TEST_F(BackupsTest, UndoPutsBackTheNewestOrTheNamedGenerationAndKeepsWhatItReplaces) {
  // The current bytes are read before the first undo, as they are expected to turn up again in
  // generation 03.
  const Bytes edited = readFile(game().saveTreePath(0));
  const Bytes editedVars = readFile(game().saveVarsPath(0));
  const Bytes first = treeOf("Aldric Vane", 2, 100).bytes();
  const Bytes second = treeOf("Aldric Vane", 3, 250).bytes();
  const Bytes secondVars = varsOf(2).bytes();
  put("SAVETREE.B01", first, 1);
  put("SAVETREE.B02", second, 2);
  put("SAVEVARS.B02", secondVars, 2);

  // The newest holds both files: both come back, and the state they replace is generation 03.
  SkryResult result = run({"--undo", "0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("-- Restored `" + shownFile("SAVETREE.DAT") + "' from backup 02 (SAVETREE.B02).\n" +
                "-- Restored `" + shownFile("SAVEVARS.DAT") + "' from backup 02 (SAVEVARS.B02).\n" +
                "-- Done.\n",
            result.out);
  EXPECT_EQ(second, readFile(game().saveTreePath(0)));
  EXPECT_EQ(secondVars, readFile(game().saveVarsPath(0)));
  EXPECT_EQ(edited, readFile(slotFile("SAVETREE.B03")));
  EXPECT_EQ(editedVars, readFile(slotFile("SAVEVARS.B03")));

  // Generation 01 holds SAVETREE.DAT only: SAVEVARS.DAT stays as it is.
  result = run({"--undo", "0", "1"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "-- Restored `" + shownFile("SAVETREE.DAT") + "' from backup 01 (SAVETREE.B01).\n-- Done.\n",
      result.out);
  // The second undo takes the tree from 01 and saves the one it replaces, which came from 02, as
  // 04. SAVEVARS.DAT was not replaced, so there is no SAVEVARS.B04.
  EXPECT_EQ(first, readFile(game().saveTreePath(0)));
  EXPECT_EQ(secondVars, readFile(game().saveVarsPath(0)));
  EXPECT_EQ(second, readFile(slotFile("SAVETREE.B04")));
  EXPECT_FALSE(fs::exists(slotFile("SAVEVARS.B04")));

  // An undo of the undo: the state before it, by the name --backups gives it.
  result = run({"--undo", "0", "04"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(second, readFile(game().saveTreePath(0)));
  // Generation 04 holds SAVETREE.DAT only, so going back to it leaves the other file alone.
  EXPECT_EQ(secondVars, readFile(game().saveVarsPath(0)));
}

// The name is given in small letters and reported as ORG. The state being replaced gets the number
// after the highest one present, here 02, and the oldest state remains available for another undo.
TEST_F(BackupsTest, UndoPutsBackTheOldestStateByItsName) {
  const Bytes edited = readFile(game().saveTreePath(0));
  const Bytes oldest = treeOf("Aldric", 1, 0).bytes();
  put("SAVETREE.B01", treeOf("Aldric Vane", 2, 100).bytes(), 1);
  put("SAVETREE.ORG", oldest, 0);
  const SkryResult result = run({"--undo", "0", "org"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "-- Restored `" + shownFile("SAVETREE.DAT") + "' from backup ORG (SAVETREE.ORG).\n-- Done.\n",
      result.out);
  EXPECT_EQ(oldest, readFile(game().saveTreePath(0)));
  EXPECT_EQ(oldest, readFile(slotFile("SAVETREE.ORG")));  // never replaced
  EXPECT_EQ(edited, readFile(slotFile("SAVETREE.B02")));
}

// With no generation named, the newest is meant. When that one cannot be read, the undo refuses
// and does not fall back to the readable 01. A file suffix such as B01 is not accepted as a
// generation's name.
TEST_F(BackupsTest, UndoRefusesAGenerationThatIsNotThereOrCannotBeRead) {
  put("SAVETREE.B01", treeOf("Aldric Vane", 2, 100).bytes(), 1);
  put("SAVETREE.B02", bytesOf("not a save"), 2);
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"--undo", "0", "7"}, "skry: slot 0 has no backup `7'; nothing was changed.\n"},
      {{"--undo", "0", "ORG"}, "skry: slot 0 has no backup `ORG'; nothing was changed.\n"},
      {{"--undo", "0", "B01"}, "skry: slot 0 has no backup `B01'; nothing was changed.\n"},
      {{"--undo", "0"},
       "skry: backup 02 of slot 0 cannot be read (no player record); nothing was changed.\n"},
      {{"--undo", "0", "02"},
       "skry: backup 02 of slot 0 cannot be read (no player record); nothing was changed.\n"},
  };
  const FileSnapshot before = snapshotFiles(run_.root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const SkryResult result = run(c.arguments);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.line, result.out);
    EXPECT_EQ("", result.err);
    // Compared within the loop, so that a changed file is blamed on the case that changed it.
    EXPECT_EQ(before, snapshotFiles(run_.root()));
  }
}

// A backup that is no slot file's state is refused as a whole, at once, under --dry-run too.
TEST_F(BackupsTest, UndoRefusesAnEmptyBackupAndFactionDataTheReaderRefuses) {
  put("SAVETREE.B01", treeOf("Aldric Vane", 2, 100).bytes(), 1);
  Bytes longer = varsOf(2).bytes();
  longer.resize(longer.size() + 5);
  struct Case {
    const char* file;
    Bytes bytes;
    std::string why;
  };
  const std::string faction = "Faction data unavailable without at least patch .175.";
  const Case cases[] = {
      {"SAVEVARS.B02", {}, "SAVEVARS.B02 is empty"},
      {"SAVETREE.B02", {}, "SAVETREE.B02 is empty"},
      {"SAVEVARS.B02", bytesOf("not faction data"), faction},
      {"SAVEVARS.B02", longer, faction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why + " " + std::to_string(c.bytes.size()));
    put(c.file, c.bytes, 2);
    const FileSnapshot before = snapshotFiles(run_.root());
    const std::string line =
        "skry: backup 02 of slot 0 cannot be read (" + c.why + "); nothing was changed.\n";
    for (const bool dry : {false, true}) {
      const SkryResult result = run(dry ? std::vector<std::string>{"--dry-run", "--undo", "0"}
                                        : std::vector<std::string>{"--undo", "0"});
      EXPECT_EQ(1, result.status);
      EXPECT_EQ(dry ? line + "-- Dry run: nothing was written.\n" : line, result.out);
      EXPECT_EQ("", result.err);
      EXPECT_EQ(before, snapshotFiles(run_.root()));
    }
    fs::remove(slotFile(c.file));
  }
}

#ifndef _WIN32
// A backup is opened as the slot's files are: a FIFO is not waited for, a link is not
// followed, not to a file that holds a slot file's state either.
TEST_F(BackupsTest, UndoRefusesABackupThatIsALinkOrNoRegularFile) {
  const TempDir outside;
  const fs::path secret = outside.path() / "secret";
  writeFile(secret, varsOf(9).bytes());
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path save = outside.path() / "SAVETREE.DAT";
  writeFile(save, treeOf("Someone Else", 9, 9).bytes());
  put("SAVETREE.B01", treeOf("Aldric Vane", 2, 100).bytes(), 1);
  struct Case {
    const char* file;
    const char* made;
    std::string why;
  };
  const Case cases[] = {
      {"SAVEVARS.B02", "a FIFO", "SAVEVARS.B02 is not a regular file"},
      {"SAVEVARS.B02", "a link to the secret", "SAVEVARS.B02 is a symbolic link"},
      {"SAVEVARS.B02", "a link to /dev/zero", "SAVEVARS.B02 is a symbolic link"},
      {"SAVETREE.B02", "a link to another save", "SAVETREE.B02 is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    const std::string made = c.made;
    if (made == "a FIFO") {
      ASSERT_EQ(0, ::mkfifo(slotFile(c.file).c_str(), 0644));
    } else {
      fs::create_symlink(made == "a link to the secret"  ? secret
                         : made == "a link to /dev/zero" ? fs::path("/dev/zero")
                                                         : save,
                         slotFile(c.file));
    }
    const FileSnapshot before = snapshotFiles(run_.root());
    const std::string line =
        "skry: backup 02 of slot 0 cannot be read (" + c.why + "); nothing was changed.\n";
    for (const bool dry : {false, true}) {
      const SkryResult result = run(dry ? std::vector<std::string>{"--dry-run", "--undo", "0"}
                                        : std::vector<std::string>{"--undo", "0"});
      EXPECT_EQ(0, result.signal) << "the run waited";
      EXPECT_EQ(1, result.status);
      EXPECT_EQ(dry ? line + "-- Dry run: nothing was written.\n" : line, result.out);
      EXPECT_EQ("", result.err);
      EXPECT_EQ(before, snapshotFiles(run_.root()));
    }
    fs::remove(slotFile(c.file));
  }
}

// The list names what each backup is without reading through it, and waits for no FIFO (here
// the oldest state is compared with the generations' files).
TEST_F(BackupsTest, ListsABackupThatIsALinkOrNoRegularFileWithoutReadingIt) {
  const TempDir outside;
  writeFile(outside.path() / "SAVETREE.DAT", treeOf("Someone Else", 9, 9).bytes());
  ASSERT_EQ(0, ::mkfifo(slotFile("SAVETREE.B01").c_str(), 0644));
  fs::create_symlink(outside.path() / "SAVETREE.DAT", slotFile("SAVETREE.B02"));
  put("SAVETREE.B03", {}, 3);
  ASSERT_EQ(0, ::mkfifo(slotFile("SAVETREE.ORG").c_str(), 0644));
  for (const auto& [name, hours] :
       {std::pair<const char*, int>{"SAVETREE.B01", 1}, {"SAVETREE.B02", 2}, {"SAVETREE.ORG", 0}}) {
    const timespec times[2] = {{kTenOClock + hours * 3600, 0}, {kTenOClock + hours * 3600, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, slotFile(name).c_str(), times, AT_SYMLINK_NOFOLLOW));
  }
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult result = run({"--backups", "0"});
  EXPECT_EQ(0, result.signal) << "the run waited";
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                nowLine("Aldric Vane, level 5, 900 gold") +
                "-- 03   SAVETREE.B03               2026-12-24 13:00:00  cannot be read: "
                "SAVETREE.B03 is empty\n"
                "-- 02   SAVETREE.B02               2026-12-24 12:00:00  cannot be read: "
                "SAVETREE.B02 is a symbolic link\n"
                "-- 01   SAVETREE.B01               2026-12-24 11:00:00  cannot be read: "
                "SAVETREE.B01 is not a regular file\n"
                "-- ORG  SAVETREE.ORG               2026-12-24 10:00:00  cannot be read: "
                "SAVETREE.ORG is not a regular file\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

// The slot file an undo replaces is opened as a backup is: a FIFO there is not waited for.
TEST_F(BackupsTest, UndoOverASlotFileThatIsAFifoEndsAtOnce) {
  put("SAVEVARS.B01", varsOf(2).bytes(), 1);
  fs::remove(slotFile("SAVEVARS.DAT"));
  ASSERT_EQ(0, ::mkfifo(slotFile("SAVEVARS.DAT").c_str(), 0644));
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult result = run({"--undo", "0"});
  EXPECT_EQ(0, result.signal) << "the run waited";
  EXPECT_EQ(4, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(shownFile("SAVEVARS.DAT") + "(22) Invalid argument\n", result.err);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

// A backup that the player cannot read is refused with the system's error line. Root reads
// any file: the run drops to an ordinary user who owns the game.
TEST_F(BackupsTest, UndoRefusesABackupThatCannotBeRead) {
  put("SAVEVARS.B01", varsOf(2).bytes(), 1);
  fs::permissions(slotFile("SAVEVARS.B01"), fs::perms::owner_write);
  SkryInvocation invocation;
  if (::geteuid() == 0) {
    if (std::getenv("SKRY_TEST_PROGRAM") != nullptr) {
      GTEST_SKIP() << "another build's wrapper cannot be copied for the ordinary user";
    }
    constexpr unsigned kNobody = 65534;
    invocation.user = kNobody;
    for (const auto& entry : fs::recursive_directory_iterator(run_.root())) {
      ASSERT_EQ(0, ::lchown(entry.path().c_str(), kNobody, kNobody)) << entry.path();
    }
    ASSERT_EQ(0, ::chown(run_.root().c_str(), kNobody, kNobody));
    // The build may lie in a directory the ordinary user cannot enter: the user runs a copy.
    invocation.program = run_.root() / "skry";
    fs::copy_file(SKRY_PATH, invocation.program);
    fs::permissions(invocation.program,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  }
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult result = run({"--undo", "0"}, invocation);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("skry: backup 01 of slot 0 cannot be read (" + shownFile("SAVEVARS.B01") +
                "(13) Permission denied); nothing was changed.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

// The restored file is the slot file with the backup's bytes: its mode stays, whatever the
// backup's is.
TEST_F(BackupsTest, ARestoredFileKeepsTheSlotFilesMode) {
  const Bytes older = treeOf("Aldric Vane", 2, 100).bytes();
  const Bytes olderVars = varsOf(2).bytes();
  put("SAVETREE.B01", older, 1);
  put("SAVEVARS.B01", olderVars, 1);
  ASSERT_EQ(0, ::chmod(slotFile("SAVETREE.B01").c_str(), 0666));
  ASSERT_EQ(0, ::chmod(slotFile("SAVEVARS.B01").c_str(), 0600));
  ASSERT_EQ(0, ::chmod(slotFile("SAVETREE.DAT").c_str(), 0600));
  ASSERT_EQ(0, ::chmod(slotFile("SAVEVARS.DAT").c_str(), 0644));
  ASSERT_EQ(0, run({"--undo", "0"}).status);
  EXPECT_EQ(older, readFile(slotFile("SAVETREE.DAT")));
  EXPECT_EQ(olderVars, readFile(slotFile("SAVEVARS.DAT")));
  struct stat status {};
  ASSERT_EQ(0, ::stat(slotFile("SAVETREE.DAT").c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 07777);
  ASSERT_EQ(0, ::stat(slotFile("SAVEVARS.DAT").c_str(), &status));
  EXPECT_EQ(0644u, status.st_mode & 07777);
}
#endif

// The refusal goes to standard output with status 1, and no backup of the current state is made
// along the way.
TEST_F(BackupsTest, UndoWithoutBackupsChangesNothing) {
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult result = run({"--undo", "0"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("skry: slot 0 has no backups; nothing was changed.\n", result.out);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

}  // namespace

// Five edits, three undos, a redo and a new edit: after each step the slot files hold the
// state the step leads to, byte for byte, and --backups lists each generation with the
// command that replaced the state it holds.
class UndoHistoryTest : public BackupsTest {
 protected:
  struct State {
    std::string character;
    Bytes tree;
  };
  /// A generation's line: its number, SAVETREE's file of it, at that file's time.
  std::string generationLine(const std::string& number, const State& state,
                             const std::string& command) {
    const std::string file = madeName("SAVETREE.B" + number);
    EXPECT_EQ(state.tree, readFile(slotFile(file))) << file;
    return "-- " + number + "   " + file + "               " + timeOf(slotFile(file)) + "  " +
           state.character + (command.empty() ? "" : "  before `" + command + "`") + "\n";
  }
  void expectListing(const State& now, const std::vector<std::string>& generations) {
    EXPECT_EQ(now.tree, readFile(game().saveTreePath(0)));
    EXPECT_EQ(vars_, readFile(game().saveVarsPath(0)));
    std::string lines;
    for (const std::string& line : generations) lines += line;
    EXPECT_EQ("-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                  nowLine(now.character) + lines + "-- Done.\n",
              run({"--backups", "0"}).out);
  }
  std::string restored(const std::string& number) {
    return "-- Restored `" + shownFile("SAVETREE.DAT") + "' from backup " + number + " (" +
           madeName("SAVETREE.B" + number) + ").\n-- Done.\n";
  }

  Bytes vars_ = readFile(game().saveVarsPath(0));
};

TEST_F(UndoHistoryTest, UndoStepsBackRedoForwardAndANewEditEndsTheRedoChain) {
  const std::vector<std::vector<std::string>> edits = {{"-p", "0", "gold", "1000"},
                                                       {"-p", "0", "level", "12"},
                                                       {"-p", "0", "gold", "50"},
                                                       {"-p", "0", "name", "Brannoc"},
                                                       {"-p", "0", "level", "20"}};
  const std::vector<std::string> characters = {
      "Aldric Vane, level 5, 900 gold",   "Aldric Vane, level 5, 1000 gold",
      "Aldric Vane, level 12, 1000 gold", "Aldric Vane, level 12, 50 gold",
      "Brannoc, level 12, 50 gold",       "Brannoc, level 20, 50 gold"};
  std::vector<State> states{{characters[0], readFile(game().saveTreePath(0))}};
  const auto command = [&](std::size_t edit) {
    std::string text = "skry";
    for (const std::string& argument : edits[edit]) text += " " + argument;
    return text;
  };
  // Generation k (01 to 05) holds the state before edit k.
  std::vector<std::string> generations;
  for (std::size_t edit = 0; edit < edits.size(); ++edit) {
    SCOPED_TRACE(command(edit));
    const SkryResult result = run(edits[edit]);
    ASSERT_EQ(0, result.status) << result.out << result.err;
    states.push_back({characters[edit + 1], readFile(game().saveTreePath(0))});
    const std::string number = "0" + std::to_string(edit + 1);
    generations.insert(generations.begin(), generationLine(number, states[edit], command(edit)));
    expectListing(states.back(), generations);
  }

  // The first undo keeps the state it replaces as 06 and puts back 05; the next ones step
  // back through 04 and 03 and keep nothing.
  SkryResult result = run({"--undo", "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(restored("05"), result.out);
  generations.insert(generations.begin(), generationLine("06", states[5], "skry --undo 0"));
  expectListing(states[4], generations);
  result = run({"--undo", "0"});
  EXPECT_EQ(restored("04"), result.out);
  expectListing(states[3], generations);
  result = run({"--undo", "0"});
  EXPECT_EQ(restored("03"), result.out);
  expectListing(states[2], generations);

  // The redo steps forward to 04 again.
  result = run({"--redo", "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(restored("04"), result.out);
  expectListing(states[3], generations);

  // A new edit keeps the state it replaces as 07, and there is nothing to redo.
  result = run({"-p", "0", "gold", "7"});
  ASSERT_EQ(0, result.status) << result.err;
  const State seventh{"Aldric Vane, level 12, 7 gold", readFile(game().saveTreePath(0))};
  generations.insert(generations.begin(), generationLine("07", states[3], "skry -p 0 gold 7"));
  expectListing(seventh, generations);
  result = run({"--redo", "0"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("skry: slot 0 has no undone edit to redo; nothing was changed.\n", result.out);
  expectListing(seventh, generations);
  // And an undo steps back to the state before it.
  result = run({"--undo", "0"});
  EXPECT_EQ(restored("07"), result.out);
}

// The game saved after skry's last edit: a redo would lose what it saved, and is refused; an
// undo keeps the saved state as a generation first, says so, and steps back to the state
// skry left.
TEST_F(UndoHistoryTest, AStateTheGameSavedIsKeptByAnUndoAndRefusesARedo) {
  const State first{"Aldric Vane, level 5, 900 gold", readFile(game().saveTreePath(0))};
  ASSERT_EQ(0, run({"-p", "0", "gold", "1000"}).status);
  const State second{"Aldric Vane, level 5, 1000 gold", readFile(game().saveTreePath(0))};
  ASSERT_EQ(0, run({"-p", "0", "level", "12"}).status);
  const State third{"Aldric Vane, level 12, 1000 gold", readFile(game().saveTreePath(0))};
  ASSERT_EQ(restored("02"), run({"--undo", "0"}).out);
  // The game's save: a file of the same size, written in place at a time of its own (the
  // history knows the files by size, time and file number, and some builds read times to the
  // second only).
  game().writeSaveTree(0, treeOf("Aldric Vane", 6, 2000));
  setModified(game().saveTreePath(0), kTenOClock);
  const State saved{"Aldric Vane, level 6, 2000 gold", readFile(game().saveTreePath(0))};

  SkryResult result = run({"--redo", "0"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "skry: the files of slot 0 changed since skry's last edit; there is nothing to redo, and "
      "nothing was changed.\n",
      result.out);
  expectListing(saved, {generationLine("03", third, "skry --undo 0"),
                        generationLine("02", second, "skry -p 0 level 12"),
                        generationLine("01", first, "skry -p 0 gold 1000")});

  result = run({"--undo", "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("-- The files of slot 0 changed since skry's last edit: kept them as backup 04.\n" +
                restored("02"),
            result.out);
  expectListing(second, {generationLine("04", saved, "skry --undo 0"),
                         generationLine("03", third, "skry --undo 0"),
                         generationLine("02", second, "skry -p 0 level 12"),
                         generationLine("01", first, "skry -p 0 gold 1000")});
}

// After an undo, slot files that are other files than the undo left, or the same with another
// time, are still the state it put back when they hold its bytes: a redo steps forward and an
// undo steps back, keeping nothing. Any other bytes are a change, which the redo refuses.
TEST_F(UndoHistoryTest, FilesWithTheBytesOfTheStateUndoneToAreThatState) {
  const fs::path tree = game().saveTreePath(0);
  const fs::path vars = game().saveVarsPath(0);
  const std::string refused =
      "skry: the files of slot 0 changed since skry's last edit; there is nothing to redo, and "
      "nothing was changed.\n";
  struct Case {
    const char* what;
    std::function<void()> alter;
    std::vector<std::string> step;
    std::string out;  // "" for the refusal
    int status;
  };
  const Case cases[] = {
      {"SAVETREE.DAT given another time",
       [&] { setModified(tree, kTenOClock + 3600); },
       {"--redo", "0"},
       restored("03"),
       0},
      {"SAVETREE.DAT copied back from its generation",
       [&] {
         fs::remove(tree);
         fs::copy_file(slotFile(madeName("SAVETREE.B02")), tree);
         setModified(tree, kTenOClock + 7200);
       },
       {"--redo", "0"},
       restored("03"),
       0},
      {"SAVETREE.DAT saved over by the game, then its bytes put back in place",
       [&] {
         const Bytes kept = readFile(tree);
         game().writeSaveTree(0, treeOf("Aldric Vane", 6, 2000));
         writeFile(tree, kept);
         setModified(tree, kTenOClock + 3600);
       },
       {"--redo", "0"},
       restored("03"),
       0},
      {"SAVETREE.DAT given another time, then an undo",
       [&] { setModified(tree, kTenOClock + 3600); },
       {"--undo", "0"},
       restored("01"),
       0},
      {"SAVETREE.DAT saved over by the game, the same size",
       [&] {
         game().writeSaveTree(0, treeOf("Aldric Vane", 6, 2000));
         setModified(tree, kTenOClock + 3600);
       },
       {"--redo", "0"},
       "",
       1},
      {"SAVETREE.DAT saved by the game as a new file of the same size and time",
       [&] {
         // Made beside the old file, so that it cannot take its file number.
         const fs::path saved = slotFile("SAVED.NEW");
         writeFile(saved, treeOf("Aldric Vane", 6, 2000).bytes());
         fs::last_write_time(saved, fs::last_write_time(tree));
         fs::rename(saved, tree);
       },
       {"--redo", "0"},
       "",
       1},
      {"SAVEVARS.DAT with other bytes, which no generation holds",
       [&] {
         game().writeSaveVars(0, varsOf(6));
         setModified(vars, kTenOClock + 3600);
       },
       {"--redo", "0"},
       "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(game().slotDirectory(0))) {
      fs::remove(entry.path());
    }
    game().writeSaveTree(0, treeOf("Aldric Vane", 5, 900));
    game().writeSaveVars(0, varsOf(5));
    const Bytes first = readFile(tree);
    ASSERT_EQ(0, run({"-p", "0", "gold", "1000"}).status);
    ASSERT_EQ(0, run({"-p", "0", "level", "12"}).status);
    const Bytes third = readFile(tree);
    ASSERT_EQ(restored("02"), run({"--undo", "0"}).out);
    c.alter();
    const Bytes altered = readFile(tree);
    const Bytes alteredVars = readFile(vars);

    const SkryResult result = run(c.step);
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.out.empty() ? refused : c.out, result.out);
    EXPECT_EQ("", result.err);
    if (c.status != 0) {
      EXPECT_EQ(altered, readFile(tree));
      EXPECT_EQ(alteredVars, readFile(vars));
      continue;
    }
    // Nothing was kept: the generations are the three of the edits and the first undo.
    EXPECT_EQ(c.step[0] == "--redo" ? third : first, readFile(tree));
    EXPECT_FALSE(fs::exists(slotFile(madeName("SAVETREE.B04"))));
  }
}

// The oldest state can be put back whenever it is there, also while it is generation 01 too.
TEST_F(UndoHistoryTest, TheOldestStateIsRestoredByItsName) {
  const Bytes oldest = readFile(game().saveTreePath(0));
  ASSERT_EQ(0, run({"-p", "0", "gold", "1000"}).status);
  ASSERT_EQ(0, run({"-p", "0", "level", "12"}).status);
  const SkryResult result = run({"--undo", "0", "ORG"});
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_EQ("-- Restored `" + shownFile("SAVETREE.DAT") + "' from backup ORG (" +
                madeName("SAVETREE.ORG") + ").\n-- Restored `" + shownFile("SAVEVARS.DAT") +
                "' from backup ORG (" + madeName("SAVEVARS.ORG") + ").\n-- Done.\n",
            result.out);
  EXPECT_EQ(oldest, readFile(game().saveTreePath(0)));
  EXPECT_EQ(vars_, readFile(game().saveVarsPath(0)));
}

// A SKRY.HIS that skry did not write as this slot's history is left out: --backups lists the
// generations without commands, an undo puts back the newest, and nothing it names changes; the
// edit writes the history anew in its place.
TEST_F(UndoHistoryTest, AHistoryThatIsNotThisSlotsIsLeftOut) {
#ifndef _WIN32
  struct Case {
    const char* what;
    std::function<void(const fs::path& history, const fs::path& outside)> plant;
  };
  const auto identity = [](const fs::path& path) {
    platform::FileStatus status;
    EXPECT_TRUE(platform::statusOf(path.string(), status));
    struct stat info {};
    EXPECT_EQ(0, ::stat(path.c_str(), &info));
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + " " +
           std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ino);
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& history,
                     const fs::path&) { writeFile(history, bytesOf("\x01\x02not a history\n")); }},
      {"longer than a history",
       [](const fs::path& history, const fs::path&) {
         writeFile(history, bytesOf("skry history 1\n" + std::string(1 << 16, '#') + "\nend\n"));
       }},
      {"a link to a file elsewhere",
       [](const fs::path& history, const fs::path& outside) {
         fs::create_symlink(outside, history);
       }},
      {"generations that are other files",
       [&](const fs::path& history, const fs::path& outside) {
         const std::string other = identity(history.parent_path() / "NOTES.TXT");
         writeFile(history,
                   bytesOf("skry history 1\nfiles " + other + " " + other + "\ngen 01 " + other +
                           " " + identity(outside) + " 0 skry -p 0 gold 1\nchain 01\nat 0\nend\n"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir elsewhere;
    const fs::path outside = elsewhere.path() / "SKRY.HIS";
    writeFile(outside, bytesOf("skry history 1\nfiles - -\nchain\nat -\nend\n"));
    writeFile(slotFile("NOTES.TXT"), bytesOf("the player's notes"));
    game().writeSaveTree(0, treeOf("Aldric Vane", 5, 900));
    const State first{"Aldric Vane, level 5, 900 gold", readFile(game().saveTreePath(0))};
    for (const char* name : {"SAVETREE.B01", "SAVETREE.BAK", "SAVETREE.ORG", "SAVEVARS.ORG",
                             "SAVETREE.B02", "SKRY.HIS"}) {
      fs::remove(slotFile(name));
    }
    ASSERT_EQ(0, run({"-p", "0", "gold", "1000"}).status);
    const State second{"Aldric Vane, level 5, 1000 gold", readFile(game().saveTreePath(0))};
    fs::remove(slotFile("SKRY.HIS"));
    c.plant(slotFile("SKRY.HIS"), outside);
    const std::string leftOut = directory() +
                                ": SKRY.HIS is no history of this slot's edits; it is left out, "
                                "and the next edit writes it anew.\n";
    const FileSnapshot before = snapshotFiles(run_.root());
    const Bytes outsideBefore = readFile(outside);

    SkryResult result = run({"--backups", "0"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(leftOut, result.err);
    EXPECT_EQ("-- Backups of slot 0 `" + directory() + "', newest first:\n" +
                  nowLine(second.character) + generationLine("01", first, "") + "-- Done.\n",
              result.out);
    EXPECT_EQ(before, snapshotFiles(run_.root()));

    result = run({"--undo", "0"});
    EXPECT_EQ(0, result.status) << result.out;
    EXPECT_EQ(leftOut, result.err);
    EXPECT_EQ(restored("01"), result.out);
    EXPECT_EQ(first.tree, readFile(game().saveTreePath(0)));
    EXPECT_EQ(bytesOf("the player's notes"), readFile(slotFile("NOTES.TXT")));
    EXPECT_EQ(outsideBefore, readFile(outside));
    // The undo wrote the history anew, a file of its own.
    EXPECT_FALSE(fs::is_symlink(slotFile("SKRY.HIS")));
    const Bytes written = readFile(slotFile("SKRY.HIS"));
    EXPECT_EQ("skry history 1\n", std::string(written.begin(), written.begin() + 15));
  }
#endif
}

// The history names generations by their files: renamed up to 99 (as generations numbered so
// far are), renumbered from 01 at the next edit and pruned to the newest nine, each still lists
// the command that replaced the state it holds.
TEST_F(UndoHistoryTest, RenumberingAt99AndPruningKeepTheCommands) {
  const auto gold = [](int value) {
    return "Aldric Vane, level 5, " + std::to_string(value) + " gold";
  };
  std::map<int, Bytes> trees{{900, readFile(game().saveTreePath(0))}};
  const auto edit = [&](int value) {
    ASSERT_EQ(0, run({"-p", "0", "gold", std::to_string(value)}).status) << value;
    trees[value] = readFile(game().saveTreePath(0));
  };
  for (int value = 101; value <= 103; ++value) edit(value);
  for (int number = 3; number >= 1; --number) {
    fs::rename(slotFile(madeName("SAVETREE.B0" + std::to_string(number))),
               slotFile(madeName("SAVETREE.B9" + std::to_string(number + 6))));
  }
  expectListing({gold(103), trees[103]},
                {generationLine("99", {gold(102), trees[102]}, "skry -p 0 gold 103"),
                 generationLine("98", {gold(101), trees[101]}, "skry -p 0 gold 102"),
                 generationLine("97", {gold(900), trees[900]}, "skry -p 0 gold 101")});
  // Edit 4 numbers 97 to 99 anew as 01 to 03 and makes 04; edits 5 to 11 make 05 to 11, and
  // the newest nine are kept: generation n holds the state before edit n.
  for (int value = 104; value <= 111; ++value) edit(value);
  std::vector<std::string> lines;
  for (int number = 11; number >= 3; --number) {
    const std::string name = (number < 10 ? "0" : "") + std::to_string(number);
    const int held = 99 + number;
    lines.push_back(generationLine(name, {gold(held), trees[held]},
                                   "skry -p 0 gold " + std::to_string(100 + number)));
  }
  // The oldest state is no numbered generation any more: it is listed as ORG.
  lines.push_back("-- ORG  " + madeName("SAVETREE.ORG") + " " + madeName("SAVEVARS.ORG") + "  " +
                  timeOf(slotFile(madeName("SAVETREE.ORG"))) + "  " + gold(900) + "\n");
  EXPECT_EQ(trees[900], readFile(slotFile(madeName("SAVETREE.ORG"))));
  expectListing({gold(111), trees[111]}, lines);
  EXPECT_FALSE(fs::exists(slotFile(madeName("SAVETREE.B02"))));
}
