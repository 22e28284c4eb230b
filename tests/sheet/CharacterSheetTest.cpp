/*
 * Checks the sheet's title line by building a raw player record in memory, printing it to a string
 * stream and comparing the whole text, blanks and trailing empty line included. The name is
 * right-aligned in 24 columns, so Ardan gets 19 blanks. The race, the second race and the
 * class-seen flag then decide the words between "the" and the class name.
 */
#include "sheet/CharacterSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "savetree/RecordView.h"

using namespace savetree;
using namespace sheet;

namespace {

// The texts are copied without a terminator; the zero fill ends them, as long as the name stays
// below 32 bytes and the class name below 24.
std::vector<std::uint8_t> playerBytes(const char* name, int race, int secondRace,
                                      const char* className) {
  std::vector<std::uint8_t> bytes(705, 0);
  bytes[0] = 3;
  std::memcpy(&bytes[71], name, std::strlen(name));
  bytes[138] = static_cast<std::uint8_t>(race);
  bytes[569] = static_cast<std::uint8_t>(secondRace);
  std::memcpy(&bytes[659], className, std::strlen(className));
  return bytes;
}

std::string titleLine(const std::vector<std::uint8_t>& bytes, bool originalClassSeen) {
  std::ostringstream out;
  printTitleLine(RecordView(bytes), originalClassSeen, out);
  return out.str();
}

}  // namespace

TEST(CharacterSheetTest, TitleLineNamesRaceAndClass) {
  EXPECT_EQ("                   Ardan, the Nord Warrior\n\n",
            titleLine(playerBytes("Ardan", 2, 0, "Warrior"), false));
}

TEST(CharacterSheetTest, TitleLineOfAConditionNamesTheSecondRaceFirst) {
  EXPECT_EQ("                   Ardan, the Breton Vampire Mage\n\n",
            titleLine(playerBytes("Ardan", 8, 0, "Mage"), false));
  // Code 9 already names the werewolf, so the flag adds no second one.
  EXPECT_EQ("                   Ardan, the Khajiit Werewolf Mage\n\n",
            titleLine(playerBytes("Ardan", 9, 6, "Mage"), true));
  EXPECT_EQ("                   Ardan, the Argonian Wereboar Mage\n\n",
            titleLine(playerBytes("Ardan", 10, 7, "Mage"), false));
  // Race codes outside the table, both read signed.
  EXPECT_EQ("                   Ardan, the Race -3 Race 11 Mage\n\n",
            titleLine(playerBytes("Ardan", 11, 0xFD, "Mage"), false));
}

TEST(CharacterSheetTest, TitleLineAfterAnOriginalClassRecordIsAWerewolf) {
  EXPECT_EQ("                   Ardan, the Werewolf Dark Elf Spellsword\n\n",
            titleLine(playerBytes("Ardan", 3, 0, "Spellsword"), true));
  // A negative race code is not above 7.
  EXPECT_EQ("                   Ardan, the Werewolf Race -1 Spellsword\n\n",
            titleLine(playerBytes("Ardan", 0xFF, 8, "Spellsword"), true));
}

TEST(CharacterSheetTest, TitleLineTextsStopAtTheirFieldsAndLongNamesAreWhole) {
  std::vector<std::uint8_t> bytes = playerBytes("", 0, 0, "");
  std::memset(&bytes[71], 'n', 32);   // no terminator: the name is its 32 bytes
  std::memset(&bytes[659], 'c', 24);  // the class name is its 24 bytes
  // The first byte past the class field, 659 + 24; it must not show in the title.
  bytes[683] = 'x';
  EXPECT_EQ(std::string(32, 'n') + ", the Breton " + std::string(24, 'c') + "\n\n",
            titleLine(bytes, false));
}

// Only byte 0 exists, so the race reads as 0, Breton, and the empty name becomes 24 blanks.
TEST(CharacterSheetTest, TitleLineOfAShortRecordReadsZeros) {
  const std::vector<std::uint8_t> bytes = {3};
  EXPECT_EQ("                        , the Breton \n\n", titleLine(bytes, false));
}
