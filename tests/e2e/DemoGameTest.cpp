// The bundled demo game directory, as the README's main command uses it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DemoGame.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

TEST(DemoGameTest, DiagnosisShowsOneLinePerChunk) {
  TempDir temp;
  demo::writeGame(temp.path() / "game");
  const SkryResult result = runSkry({"-X", "0"}, (temp.path() / "game").string(), temp.path());
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ("", result.err);
  std::istringstream lines(result.out);
  std::string line;
  int diagnosticLines = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("-- 0x", 0) == 0) ++diagnosticLines;
  }
  // Every record up to the second zero-length entry: 43 records, the last one a Logbook.
  EXPECT_EQ(43, diagnosticLines);
  EXPECT_NE(std::string::npos, result.out.find("-- Chunk legend:\n"));
  EXPECT_NE(std::string::npos, result.out.find("]  Logbook.\n-- Legend:"));
  EXPECT_EQ(0u, result.out.rfind("-- Using slot 0 `", 0));
  EXPECT_EQ("-- Done.\n", result.out.substr(result.out.size() - 9));
}

TEST(DemoGameTest, ExtractionWritesBothQbnImagesFramed) {
  TempDir temp;
  demo::writeGame(temp.path() / "game");
  const SkryResult result = runSkry({"-Q", "0"}, (temp.path() / "game").string(), temp.path());
  ASSERT_EQ(0, result.status) << result.err;

  // The demo's two Qbn images, in file order, each after its 32-bit length.
  Bytes expected;
  for (const Record& image : demo::qbnImages()) {
    ASSERT_EQ(14, image[0]);
    const Bytes length{static_cast<std::uint8_t>(image.size()), 0, 0, 0};
    expected.insert(expected.end(), length.begin(), length.end());
    expected.insert(expected.end(), image.bytes().begin(), image.bytes().end());
  }
  EXPECT_EQ(expected, readFile(temp.path() / "player.qbn"));
}

// The listing of the demo, reduced to its headers and the chunk numbers of the lines under them:
// "Item" lines give "N" (with "*" when equipped), spell lines the spell's name.
std::vector<std::string> listingOutline(const std::string& out) {
  std::vector<std::string> outline;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > 9 && line.compare(line.size() - 9, 9, " Contents") == 0) {
      outline.push_back(line.substr(line.find_first_not_of(' ')));
    } else if (line.rfind("Item ", 0) == 0) {
      std::istringstream words(line.substr(5));
      std::string marker;
      words >> marker;
      const bool equipped = marker.find('*') != std::string::npos;
      outline.push_back(std::to_string(std::stoi(marker)) + (equipped ? "*" : ""));
    } else if (line.rfind("Active spell", 0) == 0 || line.rfind("    Spell", 0) == 0) {
      outline.push_back(line.substr(line.find_last_of(' ') + 1));
    } else if (line.rfind("-- Reported ", 0) == 0) {
      outline.push_back(line);
    }
  }
  return outline;
}

// Chunk 1 is the player's parent, 2 the player; the inventory container is chunk 3, the weapons
// 15, the clothing 19, the spellbook (a container the listing names by its spells) 22, the cart
// 25, the fallen foe's body 36. The player wears the longsword, cuirass, kite shield, helm,
// ring and cloak.
TEST(DemoGameTest, PossessionsAreListedUnderTheirContainers) {
  TempDir temp;
  demo::writeGame(temp.path() / "game");
  const std::vector<std::string> possessions{"Inventory Contents",
                                             "4*",
                                             "5*",
                                             "6*",
                                             "7*",
                                             "8*",
                                             "9",
                                             "10",
                                             "11",
                                             "12",
                                             "13",
                                             "Ward",
                                             "Weapons Contents",
                                             "16",
                                             "17",
                                             "18",
                                             "Clothing Contents",
                                             "20*",
                                             "21",
                                             "Foe Contents",
                                             "Lanternlight",
                                             "Stonefist",
                                             "Cart Contents",
                                             "26",
                                             "27"};

  const SkryResult mine = runSkry({"-i", "0"}, (temp.path() / "game").string(), temp.path());
  ASSERT_EQ(0, mine.status) << mine.err;
  std::vector<std::string> expected = possessions;
  expected.push_back("-- Reported 17 items out of 43 chunks.");
  EXPECT_EQ(expected, listingOutline(mine.out));

  // Every item: the foe's helm and claymore as well.
  const SkryResult all = runSkry({"-I", "0"}, (temp.path() / "game").string(), temp.path());
  ASSERT_EQ(0, all.status) << all.err;
  expected = possessions;
  for (const char* line : {"Foe Contents", "37", "38", "-- Reported 19 items out of 43 chunks."})
    expected.push_back(line);
  EXPECT_EQ(expected, listingOutline(all.out));
}

}  // namespace
