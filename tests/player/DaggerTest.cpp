/*
 * Checks the arithmetic and the printed text of the difficulty dagger, a signed 32-bit sum that
 * starts here at 65536. applyAdvantageWeights adds the worth of the record's flag bytes to the
 * caller's sum. printDifficultyDagger then adds the hit-point term and an amount for a vampire or
 * lycanthrope, and shows the result under the value stored in the record. The tests take figure,
 * term and weights one at a time, then the two lines, and last the whole path from a flag byte to
 * the text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "player/Dagger.h"
#include "player/PlayerRecord.h"

using namespace savetree;
using namespace player;

namespace {

// A player record of 705 bytes with no advantage or disadvantage, spell-point code 5 (0.5x).
std::vector<std::uint8_t> plainRecord() {
  std::vector<std::uint8_t> bytes(705, 0);
  bytes[0] = 3;
  // The spell-point code sits in bits 2 to 4: 0x14 >> 2 is 5. Left at zero the byte would mean
  // code 0, which adds 32768 to every sum.
  bytes[636] = 0x14;
  return bytes;
}

// Stores the dagger in use in the four bytes from 685. The cast keeps the bit pattern of a
// negative value, so -98304 goes in as 0xFFFE8000.
void putDagger(std::vector<std::uint8_t>& bytes, std::int32_t value) {
  putU32At(bytes, 685, static_cast<std::uint32_t>(value));
}

std::string figure(std::int32_t value) {
  std::ostringstream out;
  putDaggerFigure(out, value);
  return out.str();
}

TEST(DaggerTest, FigureIsHundredthsCutTowardZero) {
  struct Case {
    std::int32_t value;
    const char* expected;
  };
  // The expected figures fit (value + 654) / 655 hundredths, with the division cut toward zero:
  // 65536 gives 66190 / 655 = 101, shown as 1.01, and -1308 gives -654 / 655 = 0. At INT_MAX that
  // addition needs more than 32 bits.
  const Case cases[] = {
      {65536, "1.01"},   {72090, "1.11"},  {0, "0.00"},           {-32768, "-0.49"},
      {-98304, "-1.49"}, {68813, "1.06"},  {654, "0.01"},         {1, "0.01"},
      {-654, "0.00"},    {-1308, "0.00"},  {-1309, "-0.01"},      {45874, "0.71"},
      {6550, "0.10"},    {100000, "1.53"}, {INT_MAX, "32786.01"}, {INT_MIN, "-32785.99"},
  };
  for (const Case& c : cases) EXPECT_EQ(figure(c.value), c.expected) << c.value;
}

TEST(DaggerTest, HitPointTerm) {
  struct Case {
    std::int16_t hpPerLevel;
    std::int32_t term;
  };
  // Eight hit points per level is the neutral point. Each point above it adds 3277 and each point
  // below takes off twice that, 6554, so 5 gives 3 * -6554 = -19662.
  const Case cases[] = {
      {8, 0}, {10, 6554}, {9, 3277}, {7, -6554}, {5, -19662}, {0, -52432}, {-1, -58986},
  };
  for (const Case& c : cases) EXPECT_EQ(hitPointTerm(c.hpPerLevel), c.term) << c.hpPerLevel;
}

TEST(DaggerTest, AdvantageWeights) {
  struct Case {
    const char* name;
    // Offset 0 marks the case that leaves the plain record as it is.
    std::size_t offset;
    std::uint8_t bits;
    std::int32_t added;
  };
  // Each case starts from the plain record (code 5, which adds nothing) and sets bits in one
  // byte. Setting byte 636 replaces the spell-point code too.
  const Case cases[] = {
      {"nothing", 0, 0, 0},
      {"acute hearing", 635, 0x01, 3277},
      {"every resistance", 631, 0x7F, 7 * 16384},
      {"critical fire", 634, 0x08, -45875},
      {"no mana in light (sheet bit 0x0100)", 636, 0x14 | 0x01, -32768},
      {"reduced mana in light (sheet bit 0x0200)", 636, 0x14 | 0x02, -22938},
      {"3.0x", 636, 0x00, 32768},
      {"2.0x", 636, 0x04, 26214},
      {"1.75x", 636, 0x08, 19661},
      {"1.5x", 636, 0x0C, 13108},
      {"1.0x", 636, 0x10, 6554},
      {"code 6 counts nothing", 636, 0x18, 0},
      {"code 7 counts nothing", 636, 0x1C, 0},
      {"a negative code counts nothing", 636, 0x94, 0},
      {"forbid tower shield", 646, 0x10, -3277},
      {"forbid leather armor", 645, 0x40, -3277},
      {"bonus and dread on one byte", 641, 0x11, 19661 - 13108},
      {"byte 639 is no flag", 639, 0xFF, 0},
      {"regeneration in water", 638, 0x08, 6554},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = plainRecord();
    // The byte is replaced, not merged, which is why the light cases for byte 636 repeat 0x14: it
    // keeps code 5, so the flag's weight shows alone.
    if (c.offset != 0) bytes[c.offset] = c.bits;
    std::int32_t sum = 65536;
    applyAdvantageWeights(RecordView(bytes), sum);
    EXPECT_EQ(sum, 65536 + c.added) << c.name;
  }
}

TEST(DaggerTest, AShortRecordReadsZeroes) {
  // Nothing of the advantage bytes is there: the word reads 0, spell-point code 0 (3.0x).
  const std::vector<std::uint8_t> bytes(100, 0xFF);
  // The record ends at offset 99, so its 0xFF bytes never reach the flags. Missing bytes are still
  // not neutral: code 0 raises the sum to 98304.
  std::int32_t sum = 65536;
  applyAdvantageWeights(RecordView(bytes), sum);
  EXPECT_EQ(sum, 65536 + 32768);
}

struct LinesCase {
  const char* name;
  int variant;  // 0 plain, 1 lycanthrope, 2 vampire
  std::int16_t hpPerLevel;
  std::int32_t inUse;
  // The sum after the advantage weights, before the hit-point term and the amount for the record's
  // kind.
  std::int32_t sum;
  // Whether both lines begin with "--".
  bool prefix;
  const char* expected;
};

std::unique_ptr<PlayerRecord> makeRecord(int variant, std::int32_t inUse) {
  std::vector<std::uint8_t> bytes = plainRecord();
  // The dagger has to be written before the bytes are moved into the record.
  putDagger(bytes, inUse);
  switch (variant) {
    case 1:
      return std::make_unique<LycanthropePlayerRecord>(std::move(bytes), 0, 1);
    case 2:
      return std::make_unique<VampirePlayerRecord>(std::move(bytes), 0, 1);
    default:
      return std::make_unique<PlayerRecord>(std::move(bytes), 0, 1);
  }
}

// The delta is the dagger in use minus the calculated one, and is left out when they are equal. A
// vampire's sum drops by 65536 and a lycanthrope's by 98304: 65536 becomes -32768, and with 0 in
// use the delta is 32768. In the last case 2147483647 + 65536 = 2147549183 exceeds 32 bits, so the
// subtraction must be done in a wider type.
TEST(DaggerTest, TheTwoLines) {
  const LinesCase cases[] = {
      {"plain", 0, 8, 65536, 65536, true,
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 1.01 (65536)"},
      {"10 hit points", 0, 10, 65536, 65536, true,
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 1.11 (72090, delta=-6554)"},
      {"5 hit points", 0, 5, 65536, 65536, true,
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 0.71 (45874, delta=19662)"},
      {"65535 hit points read as -1", 0, -1, 65536, 65536, false,
       "   Difficulty dagger in use:     1.01 (65536)\n"
       "   Calculated difficulty dagger: 0.10 (6550, delta=58986)"},
      {"vampire", 2, 8, 65536, 65536, true,
       "--   Difficulty dagger in use:     1.01 (65536)\n"
       "--   Calculated difficulty dagger: 0.00 (0, delta=65536)"},
      {"lycanthrope", 1, 8, 0, 0, false,
       "   Difficulty dagger in use:     0.00 (0)\n"
       "   Calculated difficulty dagger: -0.49 (-32768, delta=32768)"},
      {"vampire and lycanthrope sums", 2, 8, -98304, -32768, false,
       "   Difficulty dagger in use:     -1.49 (-98304)\n"
       "   Calculated difficulty dagger: -1.49 (-98304)"},
      {"an old dagger in use", 0, 8, 100000, 65536, true,
       "--   Difficulty dagger in use:     1.53 (100000)\n"
       "--   Calculated difficulty dagger: 1.01 (65536, delta=34464)"},
      {"the delta is not cut to 32 bits", 0, 8, INT_MAX, -65536, false,
       "   Difficulty dagger in use:     32786.01 (2147483647)\n"
       "   Calculated difficulty dagger: -0.99 (-65536, delta=2147549183)"},
  };
  for (const LinesCase& c : cases) {
    const std::unique_ptr<PlayerRecord> record = makeRecord(c.variant, c.inUse);
    std::ostringstream out;
    std::int32_t sum = c.sum;
    printDifficultyDagger(out, *record, c.hpPerLevel, c.prefix, sum);
    EXPECT_EQ(out.str(), c.expected) << c.name;
  }
}

TEST(DaggerTest, AcuteHearingAloneGivesOneOhSix) {
  std::vector<std::uint8_t> bytes = plainRecord();
  bytes[635] = 0x01;
  std::int32_t sum = 65536;
  applyAdvantageWeights(RecordView(bytes), sum);
  // The weighted sum, 65536 + 3277 = 68813, is stored as the dagger in use, so both lines agree
  // and no delta is printed.
  putDagger(bytes, sum);
  // This is the low byte of the 16-bit hit points per level read below. The value 8 makes their
  // term 0; left at zero it would take off 52432.
  bytes[683] = 8;
  PlayerRecord record(std::move(bytes), 0, 1);
  std::ostringstream out;
  printDifficultyDagger(out, record, record.view().s16At(683), true, sum);
  EXPECT_EQ(out.str(),
            "--   Difficulty dagger in use:     1.06 (68813)\n"
            "--   Calculated difficulty dagger: 1.06 (68813)");
}

}  // namespace
