#include "sheet/RaceNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "savetree/RecordView.h"
#include "sheet/CharacterSheet.h"

using namespace savetree;
using namespace sheet;

namespace {

// The title line of a player named Ardan, a Warrior of race and secondRace, without its
// centring spaces.
std::string titleOf(int race, int secondRace) {
  std::vector<std::uint8_t> player(705, 0);
  player[0] = 3;
  std::memcpy(&player[71], "Ardan", 5);
  player[138] = static_cast<std::uint8_t>(race);
  player[569] = static_cast<std::uint8_t>(secondRace);
  std::memcpy(&player[659], "Warrior", 7);
  std::ostringstream out;
  printTitleLine(RecordView(player), false, out);
  const std::string line = out.str();
  return line.substr(line.find_first_not_of(' '));
}

}  // namespace

// What the names are for: the title line names the race by its code; codes 8 to 10 are the
// conditions, which follow the name of the second race.
TEST(RaceNamesTest, TheTitleLineNamesEveryRaceByItsCode) {
  const struct {
    int race, secondRace;
    const char* title;
  } cases[] = {
      {0, 0, "Ardan, the Breton Warrior\n\n"},
      {1, 0, "Ardan, the Redguard Warrior\n\n"},
      {2, 0, "Ardan, the Nord Warrior\n\n"},
      {3, 0, "Ardan, the Dark Elf Warrior\n\n"},
      {4, 0, "Ardan, the High Elf Warrior\n\n"},
      {5, 0, "Ardan, the Wood Elf Warrior\n\n"},
      {6, 0, "Ardan, the Khajiit Warrior\n\n"},
      {7, 0, "Ardan, the Argonian Warrior\n\n"},
      {8, 1, "Ardan, the Redguard Vampire Warrior\n\n"},
      {9, 2, "Ardan, the Nord Werewolf Warrior\n\n"},
      {10, 3, "Ardan, the Dark Elf Wereboar Warrior\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.title, titleOf(c.race, c.secondRace)) << c.race;
}

TEST(RaceNamesTest, UnknownCodeReadsRaceAndCode) {
  EXPECT_EQ("Race 11", raceName(11));
  EXPECT_EQ("Race -1", raceName(-1));
  EXPECT_EQ("Race 127", raceName(127));
}
