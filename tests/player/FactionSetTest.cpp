/*
 * Checks lookups, updates and the daedra reset on faction records against real files in a scratch
 * directory. A test builds a SAVEVARS.DAT from patterned bytes, opens a FactionSet over a
 * SlotEdit, changes records through the set and then commits the edit. Writes are held back until
 * that commit, so a disk error shows there and not in writeRecord. Results are judged by comparing
 * the whole file with an expected copy, along with the backup and the two message streams that the
 * fixture shares.
 */
#include "player/FactionSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/FaultInjection.h"
#include "store/SlotWrite.h"

using namespace savetree;
using namespace player;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The first record starts here, so record i of the file is at 6096 + i * 92; the third one, i = 2,
// is at 6280.
constexpr std::size_t kDataOffset = 6096;
constexpr std::size_t kRecord = 92;

// A faction record with its name, id and guild type; every other byte is a pattern of the
// record's place, so that a write to the wrong record shows.
Bytes factionRecord(std::int16_t id, const std::string& name, std::uint8_t seed) {
  // The pattern wraps at 256: with seed 1, byte 60 is 1 + 420 = 421, stored as 165. The next seed
  // shifts each patterned byte by one, so neighbouring records differ.
  Bytes record(kRecord);
  for (std::size_t i = 0; i < kRecord; ++i) record[i] = static_cast<std::uint8_t>(seed + i * 7);
  // The name takes bytes 3 to 28 and is padded with zeros; 26 letters or more would fill them and
  // leave no closing zero.
  for (std::size_t i = 0; i < 26; ++i) record[3 + i] = i < name.size() ? name[i] : 0;
  // The id is stored low byte first, in two's complement: -3 becomes 0xFD, 0xFF.
  record[33] = static_cast<std::uint8_t>(id & 0xFF);
  record[34] = static_cast<std::uint8_t>((id >> 8) & 0xFF);
  return record;
}

// The part ahead of the records is patterned too, so a stray write there shows in a whole-file
// comparison. An extra of 1 leaves a tail that is no whole record.
Bytes saveVars(const std::vector<Bytes>& records, std::size_t extra = 0) {
  Bytes file(kDataOffset);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 13 + 5);
  for (const Bytes& record : records) file.insert(file.end(), record.begin(), record.end());
  file.insert(file.end(), extra, 0xAB);
  return file;
}

class FactionSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // files. Leftovers under the same name are removed first, since some tests count the
    // directory's entries.
    directory = fs::temp_directory_path() /
                ("skry-factions-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
    path = (directory / "SAVEVARS.DAT").string();
  }
  void TearDown() override {
    // Faults are armed by a free function and not by the fixture, so one left armed could
    // otherwise reach the next test.
    platform::disarmFaults();
    set.reset();  // Windows removes no file that is still open
    slot.reset();
    fs::remove_all(directory);
  }

  void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream file(directory / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Bytes readFile(const std::string& name) {
    std::ifstream file(directory / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) { return fs::exists(directory / name); }

  // One set at a time, as a run has, its writes going through the write protocol.
  FactionSet& makeSet() {
    // The old set was built on a file of the old slot, so it has to go before the slot is
    // replaced. The streams are not cleared here: a test that calls this in a loop still sees the
    // messages of earlier rounds.
    set.reset();
    slot = std::make_unique<store::SlotEdit>(directory.string(), std::vector<std::string>{path});
    set = std::make_unique<FactionSet>(slot->file(0), out, errors);
    return *set;
  }
  // The run's commit of what the set wrote.
  store::SlotEdit::CommitResult commit() { return slot->commit(errors); }

  fs::path directory;
  std::string path;
  std::ostringstream out;
  std::ostringstream err;
  // The declaration order matters: the reporter is built from the two streams above it, and the
  // set, declared after the slot, is destroyed before it.
  platform::ErrorReporter errors{out, err};
  std::unique_ptr<store::SlotEdit> slot;
  std::unique_ptr<FactionSet> set;
};

std::string nameOf(const FactionRecord& record) {
  return std::string(RecordView(record.data(), record.size()).textAt(3));
}

// A file that ends right after its 6096 leading bytes is valid and has zero records. A miss prints
// its line once per lookup and leaves the outcome unfailed, unlike a file of the wrong size.
TEST_F(FactionSetTest, NoRecordsMakeEveryLookupMissing) {
  writeFile("SAVEVARS.DAT", saveVars({}));
  FactionSet& factions = makeSet();
  EXPECT_FALSE(factions.find(41).has_value());
  EXPECT_FALSE(factions.find(0).has_value());
  EXPECT_EQ("-- Missing faction.\n-- Missing faction.\n", out.str());
  EXPECT_FALSE(factions.outcome().failed());
  EXPECT_EQ(0u, factions.count());
}

TEST_F(FactionSetTest, WrongSizeEndsTheRunWithStatus10) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // The sizes are 6189, 6095 and 0 bytes: one byte more than a whole record, one byte less than
  // the leading part, and nothing at all.
  const Case cases[] = {
      {"one byte over", saveVars({factionRecord(40, "Fighters", 1)}, 1)},
      {"short of the other state", Bytes(kDataOffset - 1, 0)},
      {"empty", Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stream outlives the round, so the message of the case before is dropped to let the exact
    // comparisons below hold.
    out.str("");
    writeFile("SAVEVARS.DAT", c.file);
    FactionSet& factions = makeSet();
    EXPECT_FALSE(factions.find(40).has_value());
    EXPECT_EQ("Faction data unavailable without at least patch .175.\n", out.str());
    EXPECT_EQ(platform::ExitStatus::WrongFactionData, factions.outcome().status());
    EXPECT_TRUE(factions.outcome().ended());
    // The run is over: later lookups say nothing more.
    EXPECT_FALSE(factions.findForUpdate(40).has_value());
    EXPECT_EQ(platform::ExitStatus::WrongFactionData,
              factions.writeRecord(40, FactionRecord{}).status());
    EXPECT_EQ("Faction data unavailable without at least patch .175.\n", out.str());
    EXPECT_EQ(c.file, readFile("SAVEVARS.DAT"));
  }
}

// No file is written before the set is made. The system's error goes to err with the path in
// front, and out stays empty: a failed load must not also print the missing-faction line.
TEST_F(FactionSetTest, MissingFileIsReportedWithStatus3) {
  FactionSet& factions = makeSet();
  EXPECT_FALSE(factions.find(1).has_value());
  EXPECT_EQ(platform::ExitStatus::SlotFileUnreadable, factions.outcome().status());
  EXPECT_TRUE(factions.outcome().ended());
  EXPECT_EQ(path + "(2) No such file or directory\n", err.str());
  EXPECT_EQ("", out.str());
}

// Runs the same lookups through find and findForUpdate, because a read-only load keeps its records
// in a different order from the file. Of the two records with id 300 the earlier one in the file
// must win in both modes, and a negative id must be found as well.
TEST_F(FactionSetTest, FindsEveryRecordByIdAndDuplicatesInFileOrder) {
  writeFile("SAVEVARS.DAT",
            saveVars({factionRecord(5, "Five", 1), factionRecord(-3, "Minus", 2),
                      factionRecord(300, "First 300", 3), factionRecord(7, "Seven", 4),
                      factionRecord(300, "Second 300", 5), factionRecord(1000, "Last", 6)}));
  for (bool forUpdate : {false, true}) {
    SCOPED_TRACE(forUpdate ? "read-write" : "read-only");
    // A fresh set for each mode, so that the second mode doesn't work on records loaded by the
    // first.
    FactionSet& factions = makeSet();
    auto find = [&](std::int16_t id) {
      return forUpdate ? factions.findForUpdate(id) : factions.find(id);
    };
    EXPECT_EQ("Last", nameOf(find(1000).value()));
    EXPECT_EQ("First 300", nameOf(find(300).value()));
    EXPECT_EQ("Minus", nameOf(find(-3).value()));
    EXPECT_EQ("Five", nameOf(find(5).value()));
    const FactionRecord seven = find(7).value();
    const Bytes expected = factionRecord(7, "Seven", 4);
    EXPECT_TRUE(std::equal(seven.begin(), seven.end(), expected.begin()));
    EXPECT_EQ(6u, factions.count());
    EXPECT_EQ("", out.str());
  }
}

TEST_F(FactionSetTest, WriteRecordOverwritesRecordIOfTheFile) {
  const Bytes original =
      saveVars({factionRecord(10, "A", 1), factionRecord(20, "B", 2), factionRecord(30, "C", 3)});
  writeFile("SAVEVARS.DAT", original);
  writeFile("SAVEVARS.BAK", Bytes(5, 1));  // an old backup becomes a generation
  FactionSet& factions = makeSet();
  // Id 30 is changed before id 10, so the writes run against file order; each must still land on
  // its own record.
  FactionRecord changed = factions.findForUpdate(30).value();
  putU16At(changed, 29, 0);
  changed[90] = 0xEE;
  EXPECT_FALSE(factions.writeRecord(30, changed).failed());
  FactionRecord first = factions.findForUpdate(10).value();
  first[0] = 0x11;
  EXPECT_FALSE(factions.writeRecord(10, first).failed());
  EXPECT_FALSE(factions.close().failed());
  ASSERT_TRUE(commit());

  Bytes expected = original;
  // Id 30 is the third record, at 6096 + 2 * 92 = 6280, and id 10 is the first, at 6096. The rest
  // of the file must match byte for byte.
  std::copy(changed.begin(), changed.end(), expected.begin() + kDataOffset + 2 * kRecord);
  std::copy(first.begin(), first.end(), expected.begin() + kDataOffset);
  EXPECT_EQ(expected, readFile("SAVEVARS.DAT"));
  // The backup holds the file from before both writes, not a state between them.
  EXPECT_EQ(original, readFile("SAVEVARS.BAK"));
  EXPECT_EQ("", out.str());
  EXPECT_EQ("", err.str());
}

TEST_F(FactionSetTest, WriteRecordOfAMissingIdWritesNothing) {
  const Bytes original = saveVars({factionRecord(10, "A", 1)});
  writeFile("SAVEVARS.DAT", original);
  FactionSet& factions = makeSet();
  EXPECT_FALSE(factions.writeRecord(11, FactionRecord{}).failed());  // said, and passed over
  EXPECT_EQ("-- Missing faction.\n", out.str());
  EXPECT_FALSE(factions.outcome().failed());
  EXPECT_FALSE(factions.close().failed());
  // With nothing written the commit still counts as a success, and it makes no backup.
  ASSERT_TRUE(commit());
  EXPECT_EQ(original, readFile("SAVEVARS.DAT"));
  EXPECT_FALSE(exists("SAVEVARS.BAK"));
}

TEST_F(FactionSetTest, WriteRecordAfterAReadOnlyLoadStillHitsItsFileRecord) {
  const Bytes original = saveVars({factionRecord(10, "A", 1), factionRecord(20, "B", 2)});
  writeFile("SAVEVARS.DAT", original);
  FactionSet& factions = makeSet();
  FactionRecord low = factions.find(10).value();  // sorted: 20 comes first in memory
  // The pattern has 165 (0xA5) at this place, so 0x5A is a real change. Using the record's place
  // in memory, which is second, would put it 92 bytes too far, into the record of id 20.
  low[60] = 0x5A;
  EXPECT_FALSE(factions.writeRecord(10, low).failed());
  EXPECT_FALSE(factions.close().failed());
  ASSERT_TRUE(commit());
  Bytes expected = original;
  expected[kDataOffset + 60] = 0x5A;
  EXPECT_EQ(expected, readFile("SAVEVARS.DAT"));
}

// The new file beside SAVEVARS.DAT (SAVEVARS.T?? in test builds) is written at the commit; its
// write fails.
TEST_F(FactionSetTest, FailedWriteIsReportedAndChangesNothing) {
  const Bytes original = saveVars({factionRecord(10, "A", 1), factionRecord(20, "B", 2)});
  writeFile("SAVEVARS.DAT", original);
  platform::armFault(platform::FaultKind::Write, "SAVEVARS.T??");
  FactionSet& factions = makeSet();
  FactionRecord changed = factions.findForUpdate(20).value();
  changed[29] = 0;
  // The write is only held for the commit here, so it succeeds although the fault is already
  // armed.
  EXPECT_FALSE(factions.writeRecord(20, changed).failed());
  EXPECT_FALSE(factions.close().failed());
  EXPECT_EQ(store::SlotEdit::Failure::Untouched, commit());
  // The message names SAVEVARS.DAT, although the write that failed was to the new file beside it.
  EXPECT_EQ(path + "(28) No space left on device\n", err.str());
  EXPECT_EQ("", out.str());
  EXPECT_EQ(original, readFile("SAVEVARS.DAT"));
  // One entry means that just SAVEVARS.DAT is left: neither the half-made new file nor a backup
  // stays behind.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST_F(FactionSetTest, FailedBackupAtTheCommitWritesNothing) {
  const Bytes original = saveVars({factionRecord(10, "A", 1)});
  writeFile("SAVEVARS.DAT", original);
  // The fault hits the link that makes the backup, and the error is then reported under the
  // backup's name. Without a backup the commit must not replace the file.
  platform::armFault(platform::FaultKind::Link, "SAVEVARS.B01");
  FactionSet& factions = makeSet();
  FactionRecord changed = factions.findForUpdate(10).value();
  changed[29] = 0;
  EXPECT_FALSE(factions.writeRecord(10, changed).failed());
  EXPECT_FALSE(factions.close().failed());
  EXPECT_EQ(store::SlotEdit::Failure::Untouched, commit());
  EXPECT_EQ((directory / "SAVEVARS.B01").string() + "(28) No space left on device\n", err.str());
  EXPECT_EQ(original, readFile("SAVEVARS.DAT"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST_F(FactionSetTest, DaedraResetSetsByte37OfIds2To16Only) {
  std::vector<Bytes> records;
  // The range ends 2 and 16 are here with their outer neighbours 1 and 17, plus zero, a negative
  // and a large id. They are unsorted, so the changed records are the second, fourth, fifth and
  // ninth of the file.
  const std::int16_t ids[] = {1, 2, 17, 9, 16, 0, -2, 500, 3};
  std::uint8_t seed = 1;
  for (std::int16_t id : ids) records.push_back(factionRecord(id, "F", seed++));
  const Bytes original = saveVars(records);
  writeFile("SAVEVARS.DAT", original);
  FactionSet& factions = makeSet();
  EXPECT_FALSE(resetSummonedDaedra(factions).failed());
  EXPECT_FALSE(factions.outcome().failed());
  EXPECT_FALSE(factions.close().failed());
  ASSERT_TRUE(commit());

  Bytes expected = original;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (ids[i] >= 2 && ids[i] <= 16) {
      // The flag is 16 bits wide, low byte first, so byte 38 is written as well. In the second
      // record the pattern had 5 and 12 there, which makes both writes visible.
      expected[kDataOffset + i * kRecord + 37] = 1;
      expected[kDataOffset + i * kRecord + 38] = 0;
    }
  }
  EXPECT_EQ(expected, readFile("SAVEVARS.DAT"));
  EXPECT_EQ(original, readFile("SAVEVARS.BAK"));
  EXPECT_EQ("", out.str());
  EXPECT_EQ("", err.str());
}

TEST_F(FactionSetTest, DaedraResetStopsAfter16Changes) {
  std::vector<Bytes> records;
  // All 18 records are identical, so what counts is the number of records changed and not the
  // number of different ids. The first 16 in file order get the flag; the last two keep their
  // pattern.
  for (int i = 0; i < 18; ++i) records.push_back(factionRecord(5, "Same", 0));
  const Bytes original = saveVars(records);
  writeFile("SAVEVARS.DAT", original);
  FactionSet& factions = makeSet();
  EXPECT_FALSE(resetSummonedDaedra(factions).failed());
  ASSERT_TRUE(commit());
  Bytes expected = original;
  for (std::size_t i = 0; i < 16; ++i) {
    expected[kDataOffset + i * kRecord + 37] = 1;
    expected[kDataOffset + i * kRecord + 38] = 0;
  }
  EXPECT_EQ(expected, readFile("SAVEVARS.DAT"));
}

TEST_F(FactionSetTest, DaedraResetWithoutDaedraWritesNothing) {
  const Bytes original = saveVars({factionRecord(1, "One", 1), factionRecord(17, "Seventeen", 2)});
  writeFile("SAVEVARS.DAT", original);
  FactionSet& factions = makeSet();
  EXPECT_FALSE(resetSummonedDaedra(factions).failed());
  // Ids 1 and 17 lie just outside the range, so no record is written. The commit then reports
  // Unchanged, and no backup is made.
  EXPECT_EQ(store::SlotEdit::Outcome::Unchanged, commit());
  EXPECT_EQ(original, readFile("SAVEVARS.DAT"));
  EXPECT_FALSE(exists("SAVEVARS.BAK"));
}

TEST_F(FactionSetTest, DaedraResetFailedWriteEndsWithStatus4AndTheFileAsItWas) {
  const Bytes original = saveVars({factionRecord(2, "Two", 1), factionRecord(3, "Three", 2)});
  writeFile("SAVEVARS.DAT", original);
  platform::armFault(platform::FaultKind::Write, "SAVEVARS.T??");
  FactionSet& factions = makeSet();
  // The reset itself reports no failure, since its writes reach the disk only at the commit; a
  // caller has to check the commit's result too.
  EXPECT_FALSE(resetSummonedDaedra(factions).failed());
  EXPECT_EQ(store::SlotEdit::Failure::Untouched, commit());
  EXPECT_NE(std::string::npos, err.str().find(path + "(28) No space left on device\n"));
  EXPECT_EQ(original, readFile("SAVEVARS.DAT"));
}

}  // namespace
