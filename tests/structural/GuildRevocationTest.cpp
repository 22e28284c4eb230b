// "-g": the revoked memberships' chunks cut from SAVETREE.DAT and the factions' membership
// fields set to 0 in SAVEVARS.DAT, both files committed together, the old ones kept as backups.
#include <gtest/gtest.h>

#include <filesystem>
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

/// The files after a run that revoked: the new tree and faction data, the old ones kept as the
/// newest backups, the first generations and the oldest states.
FileSnapshot afterRevocation(const Slot& slot, const FileSnapshot& before,
                             const std::set<std::size_t>& cut,
                             const std::set<std::int16_t>& revoked) {
  FileSnapshot expected = before;
  const std::string treeName = slot.game().saveTreePath(0).filename().string();
  const std::string varsName = slot.game().saveVarsPath(0).filename().string();
  for (const char* backup : {"BAK", "B01", "ORG"}) {
    expected[slot.key("SAVETREE." + std::string(backup))] = before.at(slot.key(treeName));
    expected[slot.key("SAVEVARS." + std::string(backup))] = before.at(slot.key(varsName));
  }
  expected[slot.key(treeName)] = asText(slot.tree(cut).bytes());
  expected[slot.key(varsName)] = asText(slot.vars(revoked).bytes());
  fixture::addFirstEditHistory(
      expected, [&](const std::string& name) { return slot.key(name); }, slot.lastCommand());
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

// Nothing to revoke: the files would come out as they are, so nothing is written and no
// backup replaced.
TEST(GuildRevocationTest, LettersMatchingNoMembershipWriteNothing) {
  Slot slot;
  fightersAndTemple(slot);
  writeFile(slot.path("SAVEVARS.BAK"), Bytes(10, 0x22));  // of an earlier "-R"
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gkmdu", "0"});
  EXPECT_EQ(opening(slot) + "-- Done.\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(before, slot.snapshot());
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

// Every lookup of a faction that SAVEVARS.DAT lacks says so, at the membership's place in the
// walk: two memberships of one missing faction give two lines. Nothing changes, so nothing is
// written.
TEST(GuildRevocationTest, EveryMembershipOfAMissingFactionSaysSo) {
  Slot slot;
  slot.add(playerRecord("Aldric Vane"))
      .add(guildRecord(0x2001, 99))  // no such faction
      .add(itemRecord(0x1000, 0x00012714, "Dagger"))
      .add(guildRecord(0x2002, 99))
      .faction(faction(kFighters, "The Fighters Guild", kFightersType));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gfdkmtu", "0"});
  EXPECT_EQ(opening(slot) + "-- Missing faction.\n-- Missing faction.\n-- Done.\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

// A missing faction named again between present ones: its lines keep their places among the
// others' lines, newest first.
TEST(GuildRevocationTest, MissingFactionLinesKeepTheirPlaces) {
  Slot slot;
  slot.add(playerRecord("Aldric Vane"))
      .add(guildRecord(0x2001, 99))  // no such faction
      .add(guildRecord(0x2002, kFighters))
      .add(guildRecord(0x2003, 99))
      .add(guildRecord(0x2004, kTemple))
      .faction(faction(kFighters, "The Fighters Guild", kFightersType))
      .faction(faction(kTemple, "Temple of Kynareth", kTempleType));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gft", "0"});
  EXPECT_EQ(opening(slot) +
                "-- Removing affiliation for Temple of Kynareth.\n"
                "-- Missing faction.\n"
                "-- Removing affiliation for The Fighters Guild.\n"
                "-- Missing faction.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(afterRevocation(slot, before, {2, 4}, {kFighters, kTemple}), slot.snapshot());
}

// Each letter on one slot of memberships of every kind, missing factions and two memberships
// of one faction among them: a line for every missing faction whatever the letters, one for
// every membership of the letters' groups, each at its membership's place, newest first.
TEST(GuildRevocationTest, EveryLetterWithMissingFactionsBetween) {
  // The faction of id 100 + i has guild type kTypes[i]; ids 7 and 8 are missing.
  const std::vector<std::int8_t> kTypes = {0, 3, 4, 9, 10, 11, 1, 12, -1};
  const std::vector<std::int16_t> memberships = {7,   100, 7,   101, 8,   102, 103, 7,
                                                 104, 105, 106, 101, 107, 108, 8,   105};
  // The group letters of the guild types 0 to 11; other types count as 0.
  const std::string kLetterByType = "t..du....kmf";
  auto letterOf = [&](std::int8_t type) { return kLetterByType[type < 0 || type > 11 ? 0 : type]; };
  for (const char* option : {"-gd", "-gf", "-gk", "-gm", "-gt", "-gu", "-gdfkmtu"}) {
    SCOPED_TRACE(option);
    const std::string letters = option + 2;
    Slot slot;
    slot.add(playerRecord("Aldric Vane"));
    for (std::size_t i = 0; i < memberships.size(); ++i) {
      slot.add(guildRecord(0x3000 + static_cast<std::uint32_t>(i), memberships[i]));
    }
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
      const std::int16_t id = static_cast<std::int16_t>(100 + i);
      slot.faction(faction(id, "Faction of type " + std::to_string(kTypes[i]), kTypes[i]));
    }
    slot.write();
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({option, "0"});

    std::set<std::size_t> cut;
    std::set<std::int16_t> revoked;
    std::string lines;
    for (std::size_t i = memberships.size(); i-- > 0;) {  // newest first
      const std::int16_t id = memberships[i];
      if (id < 100) {
        lines += "-- Missing faction.\n";
        continue;
      }
      const std::int8_t type = kTypes[static_cast<std::size_t>(id - 100)];
      if (letters.find(letterOf(type)) == std::string::npos) continue;
      cut.insert(i + 1);
      revoked.insert(id);
      lines += "-- Removing affiliation for Faction of type " + std::to_string(type) + ".\n";
    }
    EXPECT_EQ(opening(slot) + lines + "-- Done.\n", result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(afterRevocation(slot, before, cut, revoked), slot.snapshot());
  }
}

// An earlier build left a new file of a killed run and a backup of each file: the new file is
// removed unread (the run says so), and each backup is kept as the first generation.
TEST(GuildRevocationTest, LeftoversOfAnEarlierBuildAreRemovedAndItsBackupsKept) {
  Slot slot(Letters::Lower);
  fightersAndTemple(slot);
  writeFile(slot.path("savetree.new"), Bytes(3000, 0xEE));
  writeFile(slot.path("savetree.bak"), Bytes(10, 0x11));
  writeFile(slot.path("savevars.bak"), Bytes(10, 0x22));
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-gt", "0"});
  EXPECT_EQ(0, result.status);
  const std::string directory = slot.shownTree().substr(0, slot.shownTree().size() - 13);
  EXPECT_EQ(directory + ": removed what an interrupted skry run left; the slot is as it was.\n",
            result.err);
  FileSnapshot expected = before;
  expected.erase(slot.key("savetree.new"));
  for (const char* name : {"savetree", "savevars"}) {
    const std::string file(name);
    expected[slot.key(file + ".b01")] = before.at(slot.key(file + ".bak"));
    for (const char* backup : {".bak", ".b02", ".org"}) {
      expected[slot.key(file + backup)] = before.at(slot.key(file + ".dat"));
    }
  }
  expected[slot.key("savetree.dat")] = asText(slot.tree({kTempleChunk}).bytes());
  expected[slot.key("savevars.dat")] = asText(slot.vars({kTemple}).bytes());
  // The history knows only the generation that this run made.
  auto size = [&](const char* name) { return std::to_string(expected.at(slot.key(name)).size()); };
  expected[slot.key("SKRY.HIS")] = "skry history 1\nfiles " + size("savetree.dat") + " * " +
                                   size("savevars.dat") + " *\ngen 02 " + size("savetree.b02") +
                                   " * " + size("savevars.b02") +
                                   " * * skry -gt 0\nchain 02\nat -\nend\n";
  EXPECT_EQ(expected, slot.snapshot());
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
  EXPECT_EQ(slot.shownTree() + "(27) File too large\n", result.err);
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

/// A file of the slot as skry names it: "SAVETREE.DAT", "SAVEVARS.B01", "SKRY.JNL", ...
std::string shown(const Slot& slot, const std::string& name) {
  const std::string tree = slot.shownTree();
  if (name.compare(0, 8, "SAVETREE") != 0 && name.compare(0, 8, "SAVEVARS") != 0) {
    return tree.substr(0, tree.size() - 12) + name;
  }
  const bool isTree = name.compare(0, 8, "SAVETREE") == 0;
  std::string extension = name.substr(9);
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return isTree ? slot.shownTreeSibling(extension.c_str())
                : slot.shownVarsSibling(extension.c_str());
}

// The new files are SAVETREE.T?? and SAVEVARS.T?? in test builds; so are the temporary names of
// the backups SAVETREE.BAK and SAVEVARS.BAK, renamed into place before the commit's renames.
TEST(GuildRevocationTest, FailureBeforeTheCommitLeavesBothFilesAndTheBackupsAsTheyWere) {
  struct Case {
    const char* fault;
    const char* reported;  // the file named by the error line
  };
  const Case cases[] = {
      {"open:SAVETREE.T??", "SAVETREE.DAT"},  {"write:SAVETREE.T??", "SAVETREE.DAT"},
      {"sync:SAVETREE.T??", "SAVETREE.DAT"},  {"close:SAVETREE.T??", "SAVETREE.DAT"},
      {"write:SAVEVARS.T??", "SAVEVARS.DAT"}, {"link:SAVETREE.B02", "SAVETREE.B02"},
      {"link:SAVEVARS.B02", "SAVEVARS.B02"},  {"rename:SAVETREE.T??:1", "SAVETREE.BAK"},
      {"link:SAVEVARS.ORG", "SAVEVARS.ORG"},  {"open:SKRY.JNL", "SKRY.JNL"},
      {"sync:SKRY.JNL", "SKRY.JNL"},          {"rename:SAVETREE.T??:2", "SAVETREE.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Slot slot;
    fightersAndTemple(slot);
    writeFile(slot.path("SAVEVARS.BAK"), Bytes(10, 0x22));  // of an earlier "-R"
    const FileSnapshot before = slot.snapshot();
    SkryInvocation invocation;
    invocation.program = SKRY_FAULTS_PATH;
    invocation.environment["SKRY_FAULT"] = c.fault;
    const SkryResult result = slot.run({"-gf", "0"}, invocation);
    EXPECT_EQ(opening(slot) + "-- Removing affiliation for The Fighters Guild.\n", result.out);
    EXPECT_EQ(shown(slot, c.reported) + "(28) No space left on device\n", result.err);
    EXPECT_EQ(4, result.status);
    // Every file as it was: the earlier backup too, which the edit would have kept as the
    // first generation.
    EXPECT_EQ(before, slot.snapshot());
  }
}

// Killed, or failed, between the commit's two renames: SAVETREE.DAT is new, SAVEVARS.DAT old.
// The next run on the slot, whatever it does, first finishes the commit from the journal.
TEST(GuildRevocationTest, ACommitCutBetweenItsRenamesIsFinishedByTheNextRun) {
  Slot slot;
  fightersAndTemple(slot);
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.program = SKRY_FAULTS_PATH;
  invocation.environment["SKRY_FAULT"] = "rename:SAVEVARS.T??:2";
  const SkryResult cut = slot.run({"-gf", "0"}, invocation);
  EXPECT_EQ(4, cut.status);
  const std::string directory = shown(slot, "");
  const std::string slotName = directory.substr(0, directory.size() - 1);
  EXPECT_EQ(shown(slot, "SAVEVARS.DAT") + "(28) No space left on device\n" + slotName +
                ": the next run of skry on this slot finishes this edit.\n",
            cut.err);

  const FileSnapshot expected = afterRevocation(slot, before, {kFightersChunk}, {kFighters});
  const SkryResult next = slot.run({"-l", "0"});
  EXPECT_EQ(0, next.status);
  EXPECT_EQ(slotName + ": finished the edit of a skry run that was interrupted.\n", next.err);
  EXPECT_EQ(expected, slot.snapshot());
}

// A commit of "-gf" cut between its renames, as above; the slot's directory as skry names it.
std::string cutBetweenTheRenames(const Slot& slot) {
  SkryInvocation invocation;
  invocation.program = SKRY_FAULTS_PATH;
  invocation.environment["SKRY_FAULT"] = "rename:SAVEVARS.T??:2";
  EXPECT_EQ(4, slot.run({"-gf", "0"}, invocation).status);
  const std::string directory = shown(slot, "");
  return directory.substr(0, directory.size() - 1);
}

// The journal names the slot's files by their names alone: a copy of the game folder made
// while the commit was cut is finished in the copy, and the original stays as it was cut; a
// moved folder is finished where it is now.
TEST(GuildRevocationTest, ACutCommitIsFinishedInACopiedOrMovedFolder) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "copied");
    Slot slot;
    fightersAndTemple(slot);
    const FileSnapshot before = slot.snapshot();
    const std::string slotName = cutBetweenTheRenames(slot);
    const FileSnapshot cut = slot.snapshot();
    const std::filesystem::path game = slot.game().root();
    const std::filesystem::path copy = slot.root() / "copy";
    if (moved) {
      std::filesystem::rename(game, copy);
    } else {
      std::filesystem::copy(game, copy, std::filesystem::copy_options::recursive);
    }

    SkryInvocation invocation;
    invocation.arguments = {"-l", "0"};
    invocation.skry = copy.string();
    invocation.workingDirectory = slot.root();
    const SkryResult next = runSkry(invocation);
    EXPECT_EQ(0, next.status);
    const std::string copyName = copy.string() + slotName.substr(game.string().size());
    EXPECT_EQ(copyName + ": finished the edit of a skry run that was interrupted.\n", next.err);
    FileSnapshot expected = moved ? FileSnapshot() : cut;
    const std::string gamePrefix = snapshotKey("game/");
    for (const auto& [name, bytes] : afterRevocation(slot, before, {kFightersChunk}, {kFighters})) {
      expected[snapshotKey("copy/") + name.substr(gamePrefix.size())] = bytes;
    }
    EXPECT_EQ(expected, slot.snapshot());
  }
}

// A journal is trusted only when its checksum holds: with one byte of it changed, nothing it
// names is renamed, and it is kept aside as SKRY.BAD.
TEST(GuildRevocationTest, AJournalWithAByteChangedIsSetAside) {
  Slot slot;
  fightersAndTemple(slot);
  const std::string slotName = cutBetweenTheRenames(slot);
  Bytes journal = readFile(slot.path("SKRY.JNL"));
  ASSERT_GT(journal.size(), 2u);
  // The last digit of the checksum, before the line's end.
  std::uint8_t& digit = journal[journal.size() - 2];
  digit = digit == '0' ? '1' : '0';
  std::filesystem::remove(slot.path("SKRY.JNL"));
  writeFile(slot.path("SKRY.JNL"), journal);
  FileSnapshot expected = slot.snapshot();
  expected.erase(slot.key("SKRY.JNL"));
  expected[slot.key("SKRY.BAD")] = asText(journal);

  const SkryResult next = slot.run({"-l", "0"});
  EXPECT_EQ(0, next.status);
  EXPECT_EQ(slotName +
                ": set aside SKRY.JNL as SKRY.BAD: it is no journal of this slot, and nothing it "
                "names was touched.\n",
            next.err);
  EXPECT_EQ(expected, slot.snapshot());
}

// The new SAVEVARS.DAT cannot be written at the commit: the new files are dropped, and neither
// slot file has changed.
TEST(GuildRevocationTest, FailedFactionWriteChangesNeitherFile) {
  Slot slot;
  fightersAndTemple(slot);
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.program = SKRY_FAULTS_PATH;
  invocation.environment["SKRY_FAULT"] = "write:SAVEVARS.T??";
  const SkryResult result = slot.run({"-gft", "0"}, invocation);
  EXPECT_EQ(opening(slot) +
                "-- Removing affiliation for Temple of Kynareth.\n"
                "-- Removing affiliation for The Fighters Guild.\n",
            result.out);
  EXPECT_EQ(slot.shownVars() + "(28) No space left on device\n", result.err);
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

}  // namespace
