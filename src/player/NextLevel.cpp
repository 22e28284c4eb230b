#include <ostream>

#include "player/PlayerRecord.h"

// FIXME: The next-level rule.
std::ostream& PlayerRecord::printNextLevel(std::ostream& out) const {
  return out;
}
void LycanthropePlayerRecord::lowerConditionSkills(std::int16_t (&levels)[35]) const {
  (void)levels;
}
void VampirePlayerRecord::lowerConditionSkills(std::int16_t (&levels)[35]) const {
  (void)levels;
}
