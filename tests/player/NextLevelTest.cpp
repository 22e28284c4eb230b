/*
 * Builds 705-byte player records and checks the line that printNextLevel writes for them. The
 * expected count is n = base + starting total - sum + 1, where sum adds the three primaries, the
 * two highest majors and the highest minor. The base is 1 up to level 1, 15 at level 2 and 30 at
 * level 3. Vampire and lycanthrope records hold the same bytes and differ only in their class,
 * which lowers some of the skills counted.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/PlayerRecord.h"

using namespace savetree;
using namespace player;

namespace {

enum class Variant { Plain, Lycanthrope, Vampire };

// The level is stored under the skill's number, not per choice, so choices naming the same skill
// share one level and the last one written wins.
struct SkillChoice {
  std::uint8_t skill;
  std::int16_t level;
};

// A record whose primary, major and minor skills are the given skills at the given levels.
struct NextLevelRecord {
  std::array<SkillChoice, 3> primaries{};
  std::array<SkillChoice, 3> majors{};
  std::array<SkillChoice, 6> minors{};
  // Signed, so that a test can store a level byte below zero; -1 goes into the record as 0xFF.
  std::int8_t level = 1;
  std::int16_t startingSkill = 0;
};

std::string nextLevelLine(const NextLevelRecord& r, Variant variant) {
  std::vector<std::uint8_t> bytes(705, 0);
  bytes[0] = 3;
  putU8At(bytes, 200, static_cast<std::uint8_t>(r.level));
  putU16At(bytes, 159, static_cast<std::uint16_t>(r.startingSkill));
  // Writes the skill number into its slot and the level into the skill array, six bytes per skill:
  // skill 3 has its level at 228 + 18 = 246. A number of 35 or more gets no level, since that
  // write would land past the array.
  auto choose = [&](std::size_t at, const SkillChoice& choice) {
    putU8At(bytes, at, choice.skill);
    if (choice.skill < 35) {
      putU16At(bytes, 228 + 6 * choice.skill, static_cast<std::uint16_t>(choice.level));
    }
  };
  for (std::size_t i = 0; i < 3; ++i) choose(647 + i, r.primaries[i]);
  for (std::size_t i = 0; i < 3; ++i) choose(650 + i, r.majors[i]);
  for (std::size_t i = 0; i < 6; ++i) choose(653 + i, r.minors[i]);
  // The bytes are moved into the record, so they must be complete by this point.
  std::unique_ptr<PlayerRecord> record;
  switch (variant) {
    case Variant::Lycanthrope:
      record = std::make_unique<LycanthropePlayerRecord>(std::move(bytes), 0, 1);
      break;
    case Variant::Vampire:
      record = std::make_unique<VampirePlayerRecord>(std::move(bytes), 0, 1);
      break;
    case Variant::Plain:
      record = std::make_unique<PlayerRecord>(std::move(bytes), 0, 1);
      break;
  }
  std::ostringstream out;
  record->printNextLevel(out);
  return out.str();
}

std::string nextLevel(int level, int increases) {
  return "\n   Next level (" + std::to_string(level) + ") after " + std::to_string(increases) +
         " skill increases.\n";
}

// Expected once n falls below zero; n = 0 still names a next level.
const std::string kNoMoreLevels = "\n   No more levels possible.\n";

// Primaries Jump 40, Climb 35, Stealth 30; majors Medical 25, Etiquette 20, Street 10; minors
// Orc 5, Harpy 12, Giant 8, Dragon 3, Nymph 0, Daedric 0; level 3; starting skill total 150.
NextLevelRecord worked() {
  NextLevelRecord r;
  r.primaries = {{{3, 40}, {18, 35}, {16, 30}}};
  r.majors = {{{0, 25}, {1, 20}, {2, 10}}};
  r.minors = {{{4, 5}, {5, 12}, {6, 8}, {7, 3}, {8, 0}, {9, 0}}};
  r.level = 3;
  r.startingSkill = 150;
  return r;
}

TEST(NextLevelTest, TheWorkedExampleAndItsConditions) {
  // sum 105 + 45 + 12 = 162; n = 30 + 150 - 162 + 1 = 19.
  EXPECT_EQ(nextLevelLine(worked(), Variant::Plain), nextLevel(4, 19));
  // A vampire counts Jump, Climb and Stealth 30 lower each: n grows by 90.
  EXPECT_EQ(nextLevelLine(worked(), Variant::Vampire), nextLevel(4, 109));
  // A lycanthrope counts Climb and Stealth lower, not Jump: n grows by 60.
  EXPECT_EQ(nextLevelLine(worked(), Variant::Lycanthrope), nextLevel(4, 79));
}

TEST(NextLevelTest, CountingRules) {
  struct Case {
    const char* name;
    NextLevelRecord record;
    std::string expected;
  };
  // Primaries and minors all name skill 20 at level 0, so only the majors and the starting total
  // affect n. The level stays at its default of 1 unless the caller changes it.
  auto majorsOnly = [](std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t start) {
    NextLevelRecord r;
    r.primaries = {{{20, 0}, {20, 0}, {20, 0}}};
    r.majors = {{{0, a}, {1, b}, {2, c}}};
    r.minors = {{{20, 0}, {20, 0}, {20, 0}, {20, 0}, {20, 0}, {20, 0}}};
    r.startingSkill = start;
    return r;
  };
  NextLevelRecord level0 = majorsOnly(0, 0, 0, 10);
  level0.level = 0;
  NextLevelRecord negativeLevel = majorsOnly(0, 0, 0, 10);
  negativeLevel.level = -1;
  NextLevelRecord level2 = majorsOnly(0, 0, 0, 10);
  level2.level = 2;
  // Without Harpy's 12 the highest minor is Giant's 8, so the sum drops by 4 there and by 40 for
  // Jump: n = 19 + 44 = 63.
  NextLevelRecord damaged = worked();
  damaged.primaries[0] = {200, 0};  // no such skill: counts 0, so the 40 of Jump drops out
  damaged.minors[1] = {35, 0};      // just past the last skill: counts 0 (Harpy's 12 too)
  const Case cases[] = {
      // base 1: n = 1 + start - majors + 1.
      {"two equal highest majors both count", majorsOnly(30, 30, 10, 100), nextLevel(2, 42)},
      {"levels of 0 or less add nothing", majorsOnly(0, -5, 10, 100), nextLevel(2, 92)},
      {"the second highest follows the highest", majorsOnly(10, 20, 15, 100), nextLevel(2, 67)},
      {"n = 0 still names the next level", majorsOnly(30, 30, 10, 58), nextLevel(2, 0)},
      {"n = -1", majorsOnly(30, 30, 10, 57), kNoMoreLevels},
      {"level 0 uses base 1", level0, nextLevel(1, 12)},
      {"a negative level byte uses base 1", negativeLevel, nextLevel(0, 12)},
      {"level 2 uses base 15", level2, nextLevel(3, 26)},
      {"skill numbers outside the array", damaged, nextLevel(4, 19 + 40 + 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextLevelLine(c.record, Variant::Plain), c.expected) << c.name;
  }
}

}  // namespace
