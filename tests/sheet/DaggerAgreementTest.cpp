// The sheet's calculated dagger and the one "-p" writes count the same advantages: on random
// advantage and disadvantage bytes, both lines name the same figure and value.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "player/PlayerRecord.h"
#include "player/SheetTable.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

using namespace player;

namespace {

using namespace fixture;

/// What follows "Calculated difficulty dagger:" up to the end of its line.
std::string calculatedDagger(const std::string& out) {
  const std::string label = "Calculated difficulty dagger:";
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return "(no dagger line)";
  const std::size_t from = at + label.size();
  return out.substr(from, out.find('\n', from) - from);
}

/// Every byte that an advantage or disadvantage row (sheet rows 44 to 137) reads.
std::set<std::size_t> advantageBytes() {
  std::set<std::size_t> bytes;
  for (std::size_t row = kFirstAdvantageRow; row <= kLastAdvantageRow; ++row) {
    const PlayerField* field = fieldOf(SheetTable[row]);
    if (field == nullptr) continue;
    for (std::size_t i = 0; i < 2; ++i) bytes.insert(field->offset + i);
  }
  bytes.insert(kAdvantageWordOffset);
  bytes.insert(kAdvantageWordOffset + 1);
  return bytes;
}

TEST(DaggerAgreementTest, SheetAndPlayerModificationCountTheSameAdvantages) {
  const std::set<std::size_t> bytes = advantageBytes();
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    Record player = playerRecord("Ilsa", "Spellsword", 2);
    for (const std::size_t offset : bytes) player.set8(offset, byte(random));
    // Now and then most flags set, so that large sums are met too.
    if (round % 6 == 5) {
      for (const std::size_t offset : bytes) player.set8(offset, 0xFF);
    }
    player.set16(kHpPerLevelOffset, byte(random) % 30);

    TempDir temp;
    GameDirectory game(temp.path() / "game");
    game.writeSaveTree(0, SaveTree().add(player).separator());
    const SkryResult sheet = runSkry({"0"}, game.skry(), temp.path());
    const SkryResult modified = runSkry({"-P", "0", "gold", "+0"}, game.skry(), temp.path());
    ASSERT_EQ(0, sheet.status) << sheet.out << sheet.err;
    ASSERT_EQ(0, modified.status) << modified.out << modified.err;
    EXPECT_NE("(no dagger line)", calculatedDagger(sheet.out));
    EXPECT_EQ(calculatedDagger(sheet.out), calculatedDagger(modified.out));
  }
}

}  // namespace
