/*
 * Checks how a 16-bit effect code becomes a name: a matching table entry comes first, then a
 * built-in name, and otherwise there is none. Tests lay out entries as raw bytes with spellFile,
 * make a SpellTable from them and ask it through nameOf. The low byte of a code is the effect type
 * and the high byte its sub-type, where 0xFF in an entry means no sub-type. Entry order matters,
 * because the first match wins.
 */
#include "items/SpellTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "savetree/RecordView.h"

using namespace savetree;
using namespace items;

namespace {

// A code of 0xFFFF counts as absent. The name may have up to 42 letters, the room between offset
// 47 and the end of an entry.
struct Entry {
  std::uint16_t first, second, third;
  std::string name;
};

// Entries follow each other without a gap or header. Each starts out zeroed, so a name shorter
// than its field is ended by a zero.
std::vector<std::uint8_t> spellFile(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> bytes;
  for (const Entry& entry : entries) {
    std::vector<std::uint8_t> record(SpellTable::kEntryBytes, 0);
    putU16At(record, 0, entry.first);
    putU16At(record, 2, entry.second);
    putU16At(record, 4, entry.third);
    putBytesAt(record, 47, reinterpret_cast<const std::uint8_t*>(entry.name.data()),
               entry.name.size());
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::string nameOf(const SpellTable& table, std::uint16_t code) {
  const auto name = lookupSpellName(table, code);
  return name ? std::string(*name) : "<none>";
}

}  // namespace

TEST(SpellTableTest, NoEffectIsNeverSearched) {
  // The table does hold an entry for 0x00FF, so the fixed answer shows that the entry is passed
  // over. With a sub-type, as in 0x12FF, the same low byte gets no name at all.
  const SpellTable table(spellFile({{0x00FF, 0xFFFF, 0xFFFF, "Nothing at all"}}));
  EXPECT_EQ("-no effect-", nameOf(table, 0x00FF));
  EXPECT_EQ("<none>", nameOf(table, 0x12FF));
}

TEST(SpellTableTest, PlainEffectMatchesAnEntryWithoutSubType) {
  // Both entries can answer for 0x0027, so only their order decides; the second table swaps them
  // to show that an exact code has no priority.
  const SpellTable noSubTypeFirst(spellFile({{0xFF27, 0xFFFF, 0xFFFF, "Sense the Arcane"},
                                             {0x0027, 0xFFFF, 0xFFFF, "Detect Magic Plain"}}));
  EXPECT_EQ("Sense the Arcane", nameOf(noSubTypeFirst, 0x0027));
  const SpellTable exactFirst(spellFile({{0x0027, 0xFFFF, 0xFFFF, "Detect Magic Plain"},
                                         {0xFF27, 0xFFFF, 0xFFFF, "Sense the Arcane"}}));
  EXPECT_EQ("Detect Magic Plain", nameOf(exactFirst, 0x0027));
  // Only a code whose high byte is 0 takes an entry without sub-type.
  EXPECT_EQ("Detect enemy", nameOf(noSubTypeFirst, 0x0127));
  // An entry with a sub-type never answers for the plain type.
  const SpellTable subTyped(spellFile({{0x0127, 0xFFFF, 0xFFFF, "Enemy Sense"}}));
  // The entry for 0x0127 is skipped here, and the name comes from the built-in ones.
  EXPECT_EQ("Detect magic", nameOf(subTyped, 0x0027));
  EXPECT_EQ("Enemy Sense", nameOf(subTyped, 0x0127));
}

TEST(SpellTableTest, TheLastPresentCodeDecides) {
  // An entry answers only for its last code that is not 0xFFFF: {0x0004, 0x0005, 0xFFFF} is found
  // by 0x0005 but not by 0x0004.
  const SpellTable table(spellFile({{0x0001, 0x0002, 0x0003, "Third Decides"},
                                    {0x0004, 0x0005, 0xFFFF, "Second Decides"},
                                    {0x0006, 0xFFFF, 0xFFFF, "First Decides"}}));
  EXPECT_EQ("<none>", nameOf(table, 0x0001));
  EXPECT_EQ("<none>", nameOf(table, 0x0002));
  EXPECT_EQ("Third Decides", nameOf(table, 0x0003));
  EXPECT_EQ("<none>", nameOf(table, 0x0004));
  EXPECT_EQ("Second Decides", nameOf(table, 0x0005));
  EXPECT_EQ("First Decides", nameOf(table, 0x0006));
}

TEST(SpellTableTest, TheFirstMatchInALongListWins) {
  // 2000 entries, each code four times; the plain and the sub-type-less forms far apart.
  for (const bool exactFirst : {true, false}) {
    std::vector<Entry> entries;
    for (int i = 0; i < 2000; ++i) {
      // The codes run from 0x2000 to 0x21F3 and repeat every 500 entries, so 0x2000 stands at 0,
      // 500, 1000 and 1500 and must give "Spell 0".
      const auto code = static_cast<std::uint16_t>(0x2000 + i % 500);
      entries.push_back({code, 0xFFFF, 0xFFFF, "Spell " + std::to_string(i)});
    }
    entries[10] = {static_cast<std::uint16_t>(exactFirst ? 0x0033 : 0xFF33), 0xFFFF, 0xFFFF,
                   "Early"};
    entries[1990] = {static_cast<std::uint16_t>(exactFirst ? 0xFF33 : 0x0033), 0xFFFF, 0xFFFF,
                     "Late"};
    const SpellTable table(spellFile(entries));
    EXPECT_EQ("Spell 0", nameOf(table, 0x2000));
    EXPECT_EQ("Spell 499", nameOf(table, 0x2000 + 499));
    EXPECT_EQ("Spell 510", nameOf(table, 0x2000 + 10));  // entry 10 was replaced
    EXPECT_EQ("Early", nameOf(table, 0x0033));
    // Asked for directly, 0xFF33 matches just the entry with that very code, wherever it stands;
    // 0x0033 above takes either form and so gets the early one both times.
    EXPECT_EQ(exactFirst ? "Late" : "Early", nameOf(table, 0xFF33));
    // 0x21F4 is one past the last code in the list.
    EXPECT_EQ("<none>", nameOf(table, 0x2000 + 500));
  }
}

TEST(SpellTableTest, EmptyTableGivesTheBuiltInNames) {
  const SpellTable empty;
  EXPECT_EQ("Resist magic", nameOf(empty, 0x0408));
  // The built-in names accept 0xFF as the high byte too.
  EXPECT_EQ("Identify", nameOf(empty, 0xFF28));
  EXPECT_EQ("<none>", nameOf(empty, 0x0101));
  // A table entry wins over the built-in name.
  const SpellTable table(spellFile({{0x0408, 0xFFFF, 0xFFFF, "Spell Shield"}}));
  EXPECT_EQ("Spell Shield", nameOf(table, 0x0408));
}

TEST(SpellTableTest, NameStopsAtTheEntryEnd) {
  // 42 letters fill the field to its last byte and leave no zero, so the name has to end by
  // length; reading on to a zero would take in bytes of the next entry.
  const SpellTable table(spellFile(
      {{0x0030, 0xFFFF, 0xFFFF, std::string(42, 'n')}, {0x0031, 0xFFFF, 0xFFFF, "Next"}}));
  EXPECT_EQ(std::string(42, 'n'), nameOf(table, 0x0030));
}

TEST(SpellTableTest, LoadsWholeEntriesOnly) {
  // The random suffix keeps test runs at the same time out of each other's directory.
  const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                          ("skry-spells-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(directory);
  const std::filesystem::path path = directory / "SPELLS.STD";
  std::vector<std::uint8_t> bytes = spellFile({{0x0101, 0xFFFF, 0xFFFF, "Drain Stamina"}});
  bytes.resize(100, 0x01);  // 11 trailing bytes: they look like a code 0x0101 entry
  {
    // The inner scope closes the stream, so the bytes are in the file before it is loaded.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const SpellTable loaded = SpellTable::load(path.string());
  EXPECT_EQ(1u, loaded.entryCount());
  EXPECT_EQ("Drain Stamina", nameOf(loaded, 0x0101));

  // A missing file and a path that is a directory both give an empty table instead of an error.
  EXPECT_EQ(0u, SpellTable::load((directory / "missing.std").string()).entryCount());
  EXPECT_EQ(0u, SpellTable::load(directory.string()).entryCount());
  std::filesystem::remove_all(directory);
}
