// "-g": the revoked memberships' chunks cut from SAVETREE.DAT through the new file and the
// backup, the factions' membership fields set to 0 in SAVEVARS.DAT.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "structural/StructuralSlot.h"

namespace {

using namespace fixture;
using structural::asText;
using structural::Slot;

// Faction ids and guild types of the fixtures.
constexpr std::int16_t kFighters = 40;
constexpr std::int16_t kTemple = 82;
constexpr std::int16_t kMages = 41;
constexpr std::int8_t kFightersType = 11;
constexpr std::int8_t kTempleType = 0;
constexpr std::int8_t kMagesType = 10;

// A faction record with a nonzero membership field, so that the revocation shows.
Record faction(std::int16_t id, const std::string& name, std::int8_t type) {
  return factionRecord(id, name, type).set16(29, 0x0203).set16(37, 7).set8(80, 0x5C);
}

/// The first lines of every "-g" run on a slot whose player record comes first.
std::string opening(const Slot& slot) {
  return slot.slotLine(true) + "-- SaveTree player record is 1 at 0x21\n";
}

// Player, an item, the Fighters guild (older), a container, the temple (newer).
void fightersAndTemple(Slot& slot) {
  slot.add(playerRecord("Aldric Vane"))
      .add(itemRecord(0x1000, 0x00012714, "Dagger"))
      .add(guildRecord(0x2001, kFighters, 3))
      .add(containerRecord(0x00012714, 0x00012713))
      .add(guildRecord(0x2002, kTemple, 1))
      .faction(faction(kMages, "The Mages Guild", kMagesType))
      .faction(faction(kFighters, "The Fighters Guild", kFightersType))
      .faction(faction(kTemple, "Temple of Kynareth", kTempleType));
  slot.write();
}
constexpr std::size_t kFightersChunk = 2;
constexpr std::size_t kTempleChunk = 4;

/// The files after a run that revoked: the new tree and faction data, the old ones kept as
/// the backups.
FileSnapshot afterRevocation(const Slot& slot, const FileSnapshot& before,
                             const std::set<std::size_t>& cut,
                             const std::set<std::int16_t>& revoked,
                             const std::string& treeBackup = "SAVETREE.BAK",
                             const std::string& varsBackup = "SAVEVARS.BAK") {
  FileSnapshot expected = before;
  const std::string treeName = slot.game().saveTreePath(0).filename().string();
  const std::string varsName = slot.game().saveVarsPath(0).filename().string();
  expected[slot.key(treeBackup)] = before.at(slot.key(treeName));
  expected[slot.key(varsBackup)] = before.at(slot.key(varsName));
  expected[slot.key(treeName)] = asText(slot.tree(cut).bytes());
  expected[slot.key(varsName)] = asText(slot.vars(revoked).bytes());
  return expected;
}

TEST(GuildRevocationTest, CutsOnlyTheSelectedGroup) {
  Slot slot;
  fightersAndTemple(slot);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gf", "0"});
  EXPECT_EQ(opening(slot) + "-- Removing affiliation for The Fighters Guild.\n-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  const FileSnapshot after = slot.snapshot();
  EXPECT_EQ(afterRevocation(slot, before, {kFightersChunk}, {kFighters}), after);
  // The file is shorter by the chunk: its record and its length field.
  EXPECT_EQ(before.at(slot.key("SAVETREE.DAT")).size() - kGuildRecordBytes - 4,
            after.at(slot.key("SAVETREE.DAT")).size());
}

TEST(GuildRevocationTest, RevokesSeveralGroupsNewestFirst) {
  Slot slot;
  fightersAndTemple(slot);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gft", "0"});
  EXPECT_EQ(opening(slot) +
                "-- Removing affiliation for Temple of Kynareth.\n"
                "-- Removing affiliation for The Fighters Guild.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(afterRevocation(slot, before, {kFightersChunk, kTempleChunk}, {kFighters, kTemple}),
            slot.snapshot());
}

TEST(GuildRevocationTest, LettersMatchingNoMembershipStillRewriteTheFiles) {
  Slot slot;
  fightersAndTemple(slot);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gkmdu", "0"});
  EXPECT_EQ(opening(slot) + "-- Done.\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  // A byte-for-byte copy, the backups holding the old files, the factions written unchanged.
  EXPECT_EQ(afterRevocation(slot, before, {}, {}), slot.snapshot());
}

TEST(GuildRevocationTest, EveryLetterSelectsItsGuildTypes) {
  struct Case {
    const char* option;
    std::vector<std::int8_t> revokedTypes;
  };
  // Types 1, 2 and 5 to 8 belong to no group; below 0 and above 11 count as a temple.
  const std::vector<std::int8_t> types = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, 127};
  const Case cases[] = {
      {"-gd", {3}}, {"-gf", {11}}, {"-gk", {9}}, {"-gm", {10}}, {"-gt", {0, 12, -1, 127}},
      {"-gu", {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Slot slot;
    slot.add(playerRecord("Aldric Vane"));
    for (std::size_t i = 0; i < types.size(); ++i) {
      const std::int16_t id = static_cast<std::int16_t>(100 + i);
      slot.add(guildRecord(0x3000 + static_cast<std::uint32_t>(i), id));
      slot.faction(faction(id, "Faction of type " + std::to_string(types[i]), types[i]));
    }
    slot.write();
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({c.option, "0"});

    std::set<std::size_t> cut;
    std::set<std::int16_t> revoked;
    std::string lines;
    for (std::size_t i = types.size(); i-- > 0;) {  // newest first
      for (std::int8_t type : c.revokedTypes) {
        if (types[i] != type) continue;
        cut.insert(i + 1);
        revoked.insert(static_cast<std::int16_t>(100 + i));
        lines += "-- Removing affiliation for Faction of type " + std::to_string(type) + ".\n";
      }
    }
    EXPECT_EQ(opening(slot) + lines + "-- Done.\n", result.out);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(afterRevocation(slot, before, cut, revoked), slot.snapshot());
  }
}

TEST(GuildRevocationTest, TwoMembershipsOfOneGroupAreBothCut) {
  Slot slot;
  slot.add(playerRecord("Aldric Vane"))
      .add(guildRecord(0x2001, 60))
      .add(itemRecord(0x1000, 0x00012714, "Dagger"))
      .add(guildRecord(0x2002, 61))
      .faction(faction(60, "Temple of Arkay", 0))
      .faction(faction(61, "Temple of Zenithar", 0));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gt", "0"});
  EXPECT_EQ(opening(slot) +
                "-- Removing affiliation for Temple of Zenithar.\n"
                "-- Removing affiliation for Temple of Arkay.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(afterRevocation(slot, before, {1, 3}, {60, 61}), slot.snapshot());
}

TEST(GuildRevocationTest, MembershipOfAMissingFactionIsLeftAlone) {
  Slot slot;
  slot.add(playerRecord("Aldric Vane"))
      .add(guildRecord(0x2001, kFighters))
      .add(guildRecord(0x2002, 99))  // no such faction
      .faction(faction(kFighters, "The Fighters Guild", kFightersType));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gfdkmtu", "0"});
  EXPECT_EQ(opening(slot) +
                "-- Missing faction.\n"
                "-- Removing affiliation for The Fighters Guild.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(afterRevocation(slot, before, {1}, {kFighters}), slot.snapshot());
}

TEST(GuildRevocationTest, LeftoverNewAndBackupFilesAreReplaced) {
  Slot slot(Letters::Lower);
  fightersAndTemple(slot);
  const Bytes oldTree = readFile(slot.game().saveTreePath(0));
  writeFile(slot.path("savetree.new"), Bytes(3000, 0xEE));  // longer than the result
  writeFile(slot.path("savetree.bak"), Bytes(10, 0x11));
  writeFile(slot.path("savevars.bak"), Bytes(10, 0x22));
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gt", "0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  FileSnapshot expected =
      afterRevocation(slot, before, {kTempleChunk}, {kTemple}, "savetree.bak", "savevars.bak");
  expected.erase(slot.key("savetree.new"));
  EXPECT_EQ(expected, slot.snapshot());
  EXPECT_EQ(oldTree, readFile(slot.path("savetree.bak")));
}

TEST(GuildRevocationTest, NoMembershipsWritesNothing) {
  Slot slot;
  slot.add(playerRecord("Aldric Vane")).add(itemRecord(0x1000, 0x00012714, "Dagger"));
  slot.faction(faction(kFighters, "The Fighters Guild", kFightersType));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gf", "0"});
  EXPECT_EQ(opening(slot) + "-- There are no affiliations for this player.\n-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

TEST(GuildRevocationTest, UnusableFactionDataEndsTheRunBeforeAnyWrite) {
  struct Case {
    const char* what;
    bool present;
    Bytes vars;
    int status;
  };
  const Case cases[] = {
      {"missing", false, {}, 3},
      {"one byte over", true,
       SaveVars().add(faction(kFighters, "F", kFightersType)).raw({0}).bytes(), 10},
      {"short of the other state", true, Bytes(100, 0), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slot slot;
    slot.add(playerRecord("Aldric Vane")).add(guildRecord(0x2001, kFighters));
    slot.write();
    if (c.present) writeFile(slot.path("SAVEVARS.DAT"), c.vars);
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({"-gf", "0"});
    EXPECT_EQ(c.status, result.status);
    if (c.status == 10) {
      EXPECT_EQ(opening(slot) + "Faction data unavailable without at least patch .175.\n",
                result.out);
      EXPECT_EQ("", result.err);
    } else {
      EXPECT_EQ(opening(slot), result.out);
      EXPECT_EQ(slot.shownVars() + "(2) No such file or directory\n", result.err);
    }
    EXPECT_EQ(before, slot.snapshot());
  }
}

TEST(GuildRevocationTest, NewFileTooLargeForTheDiskChangesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit for a child process on Windows";
#endif
  Slot slot;
  slot.add(playerRecord("Aldric Vane"))
      .add(Record(0x0C, 20000))  // a large record, so that the new file passes the limit
      .add(guildRecord(0x2001, kFighters))
      .faction(faction(kFighters, "The Fighters Guild", kFightersType));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.fileSizeLimit = 8192;
  const SkryResult result = slot.run({"-gf", "0"}, invocation);
  EXPECT_EQ(opening(slot) + "-- Removing affiliation for The Fighters Guild.\n", result.out);
  EXPECT_EQ(slot.shownTreeSibling("new") + "(27) File too large\n", result.err);
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

/// A file of the slot as skry names it: "SAVETREE.NEW", "SAVEVARS.BAK", ...
std::string shown(const Slot& slot, const std::string& name) {
  const bool tree = name.compare(0, 8, "SAVETREE") == 0;
  if (name.compare(9, 3, "DAT") == 0) return tree ? slot.shownTree() : slot.shownVars();
  const std::string extension = name == "SAVETREE.NEW" ? "new" : "bak";
  return tree ? slot.shownTreeSibling(extension.c_str()) : slot.shownVarsSibling(extension.c_str());
}

TEST(GuildRevocationTest, FailureBeforeTheReplaceLeavesBothFilesAsTheyWere) {
  struct Case {
    const char* fault;
    const char* reported;  // the file named by the error line
    std::vector<std::string> backupsLeft;
  };
  const Case cases[] = {
      {"open:SAVETREE.NEW", "SAVETREE.NEW", {}},
      {"write:SAVETREE.NEW", "SAVETREE.NEW", {}},
      {"flush:SAVETREE.NEW", "SAVETREE.NEW", {}},
      {"close:SAVETREE.NEW", "SAVETREE.NEW", {}},
      {"write:SAVEVARS.BAK.tmp", "SAVEVARS.BAK", {}},
      // The backup of SAVETREE.DAT is the old file under a second name, made by a rename.
      {"rename:SAVETREE.BAK.tmp", "SAVETREE.BAK", {"SAVEVARS.BAK"}},
      {"rename:SAVETREE.NEW", "SAVETREE.DAT", {"SAVEVARS.BAK", "SAVETREE.BAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Slot slot;
    fightersAndTemple(slot);
    const FileSnapshot before = slot.snapshot();
    SkryInvocation invocation;
    invocation.program = SKRY_FAULTS_PATH;
    invocation.environment["SKRY_FAULT"] = c.fault;
    const SkryResult result = slot.run({"-gf", "0"}, invocation);
    EXPECT_EQ(opening(slot) + "-- Removing affiliation for The Fighters Guild.\n", result.out);
    EXPECT_EQ(shown(slot, c.reported) + "(28) No space left on device\n", result.err);
    EXPECT_EQ(4, result.status);
    // The slot's files as they were, no new file; a backup made before the failure stays.
    FileSnapshot expected = before;
    for (const std::string& backup : c.backupsLeft) {
      const std::string original = backup == "SAVEVARS.BAK" ? "SAVEVARS.DAT" : "SAVETREE.DAT";
      expected[slot.key(backup)] = before.at(slot.key(original));
    }
    EXPECT_EQ(expected, slot.snapshot());
  }
}

TEST(GuildRevocationTest, FailedFactionWritePutsBothFilesBack) {
  Slot slot;
  fightersAndTemple(slot);
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.program = SKRY_FAULTS_PATH;
  // The temple's record is written first (newest first), the Fighters guild's write fails.
  invocation.environment["SKRY_FAULT"] = "write:SAVEVARS.DAT:2";
  const SkryResult result = slot.run({"-gft", "0"}, invocation);
  EXPECT_EQ(opening(slot) +
                "-- Removing affiliation for Temple of Kynareth.\n"
                "-- Removing affiliation for The Fighters Guild.\n",
            result.out);
  const std::string vars = slot.shownVars();
  const std::string tree = slot.shownTree();
  EXPECT_EQ(vars + "(28) No space left on device\n" + vars + ": put back as it was from " +
                slot.shownVarsSibling("bak") + "\n" + tree + ": put back as it was from " +
                slot.shownTreeSibling("bak") + "\n",
            result.err);
  EXPECT_EQ(4, result.status);
  FileSnapshot expected = before;
  expected[slot.key("SAVETREE.BAK")] = before.at(slot.key("SAVETREE.DAT"));
  expected[slot.key("SAVEVARS.BAK")] = before.at(slot.key("SAVEVARS.DAT"));
  EXPECT_EQ(expected, slot.snapshot());
}

}  // namespace
