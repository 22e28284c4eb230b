/*
 * Works out how many skill increases a character still needs for the next level and prints the
 * answer as a sentence. The 35 skill levels are copied out of the record, lowered through a
 * virtual call for a vampire's or lycanthrope's condition skills, and summed over the primary,
 * major and minor skills. That sum is then set against a threshold made from the character level
 * and the starting skill value. The record itself is left unchanged.
 */
#include <initializer_list>
#include <ostream>

#include "player/PlayerRecord.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace player {

namespace {

// The rule counts in signed 16-bit numbers, wrapping as they do.
std::int16_t add16(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) + static_cast<std::uint16_t>(b));
}

std::int16_t subtract16(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b));
}

// The level of the skill whose number is at offset; a number outside the skill array (a
// damaged record) counts 0.
std::int16_t levelOfSkillAt(const RecordView& record, const std::int16_t (&levels)[kSkillCount],
                            std::size_t offset) {
  const std::uint8_t skill = record.u8At(offset);
  return skill < kSkillCount ? levels[skill] : std::int16_t{0};
}

}  // namespace

std::int16_t PlayerRecord::skillIncreasesNeeded() const {
  const RecordView record = view();
  std::int16_t levels[kSkillCount];
  for (std::size_t n = 0; n < kSkillCount; ++n) {
    levels[n] = record.s16At(kSkillsOffset + kSkillEntryBytes * n);
  }
  // Comes before the sums so that all three skill groups see the lowered levels.
  lowerConditionSkills(levels);

  std::int16_t sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    sum = add16(sum, levelOfSkillAt(record, levels, kPrimarySkillsOffset + i));
  }
  // Both start at 0, so a major skill lowered below 0 adds nothing, while a primary one still
  // pulls the sum down. Majors of 30, 50 and 40 end with top 50 and second 40.
  std::int16_t top = 0;
  std::int16_t second = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::int16_t level = levelOfSkillAt(record, levels, kMajorSkillsOffset + i);
    if (level > top) {
      if (top > second) second = top;
      top = level;
    } else if (level > second) {
      second = level;
    }
  }
  std::int16_t highestMinor = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::int16_t level = levelOfSkillAt(record, levels, kMinorSkillsOffset + i);
    if (level > highestMinor) highestMinor = level;
  }
  sum = add16(add16(add16(sum, top), second), highestMinor);

  const std::int16_t level = record.s8At(kLevelOffset);
  const std::int16_t base =
      level <= 1 ? std::int16_t{1} : static_cast<std::int16_t>(15 * (level - 1));
  // Level 5, a starting value of 150 and a sum of 205 give 60 + 150 - 205 + 1 = 6.
  return add16(subtract16(add16(base, record.s16At(kStartingSkillOffset)), sum), 1);
}

std::ostream& PlayerRecord::printNextLevel(std::ostream& out) const {
  const std::int16_t level = view().s8At(kLevelOffset);
  const std::int16_t needed = skillIncreasesNeeded();
  out << '\n';
  // A result of 0 still names the next level, "after 0 skill increases".
  if (needed < 0) {
    out << "   No more levels possible";
  } else {
    out << "   Next level (";
    putDec(out, level + 1);
    out << ") after ";
    putDec(out, needed);
    out << " skill increases";
  }
  out << ".\n";
  return out;
}

namespace {

void lowerBy30(std::int16_t (&levels)[kSkillCount], std::initializer_list<std::size_t> skills) {
  // The numbers index the array unchecked, so each must be below kSkillCount.
  for (const std::size_t skill : skills) levels[skill] = subtract16(levels[skill], 30);
}

}  // namespace

// Swim, Hand-to-hand, Climb, Running, Stealth, Critical Hit.
void LycanthropePlayerRecord::lowerConditionSkills(std::int16_t (&levels)[kSkillCount]) const {
  lowerBy30(levels, {17, 30, 18, 21, 16, 34});
}

// Jump, Hand-to-hand, Climb, Running, Stealth, Critical Hit.
void VampirePlayerRecord::lowerConditionSkills(std::int16_t (&levels)[kSkillCount]) const {
  lowerBy30(levels, {3, 30, 18, 21, 16, 34});
}

}  // namespace player
