/*
 * Checks how a typed value changes one field of a raw player record, and which line is reported
 * for it. Most tests call setFieldValue on a 705-byte base record and compare the whole buffer
 * with an expected copy, so a write outside the field shows as well. The table-driven ones
 * describe their input and expected bytes as lists of Put. The last two tests go through
 * FieldChange, which looks up the key, applies the change to a PlayerRecord and prints the
 * outcome.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/FieldChange.h"
#include "player/PlayerRecord.h"
#include "savetree/RecordView.h"

using namespace savetree;
using namespace player;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A number of width bytes put at an offset.
struct Put {
  std::size_t at;
  int width;
  std::uint32_t value;
};

// Writes the low byte first, as the record stores its numbers: 65536 with width 4 becomes 00 00 01
// 00. Puts run in list order, so a later one wins where two overlap.
void apply(Bytes& bytes, const std::vector<Put>& puts) {
  for (const Put& put : puts) {
    for (int i = 0; i < put.width; ++i) {
      putU8At(bytes, put.at + static_cast<std::size_t>(i),
              static_cast<std::uint8_t>(put.value >> (8 * i)));
    }
  }
}

// Adds no closing zero; a caller that expects one has to include it in the text.
void putText(Bytes& bytes, std::size_t at, std::string_view text) {
  putBytesAt(bytes, at, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// 0xE3 leaves bits 2 to 4 clear, which is where the code sits. Code 3 is 3 << 2 = 0x0C, so the
// base record has 0xEF in this byte.
constexpr std::uint8_t kOtherBits636 = 0xE3;  // byte 636 apart from the spell-point code

// The record is filled at its full 705 bytes and cut afterwards, because the puts reach up to byte
// 659 and would run past a shorter buffer.
Bytes baseRecord(std::size_t size = 705) {
  Bytes bytes(705, 0);
  bytes[0] = 3;
  putText(bytes, 71, "Alexander");
  apply(bytes, {
                   {103, 2, 55},                    // currentStrength, right after the name
                   {200, 1, 250},                   // level
                   {195, 2, 12},                    // currentHealth
                   {197, 2, 80},                    // maxHealth
                   {204, 4, 3},                     // gold
                   {636, 1, kOtherBits636 | 0x0C},  // spell-point code 3
                   {645, 1, 0x81},                  // forbidden weapons and armour
                   {646, 1, 0x01},
                   {659, 1, 'M'},  // className
               });
  bytes.resize(size);
  return bytes;
}

// Matches the key exactly, and throws for one that is not in the table so that a mistyped key
// fails its test.
const PlayerField& fieldNamed(std::string_view key) {
  for (const PlayerField& field : FieldTable) {
    if (field.key == key) return field;
  }
  throw std::invalid_argument(std::string(key));
}

// The after list is laid over the before list, so it names only bytes that the change itself must
// write.
struct Case {
  const char* key;
  const char* value;
  bool reverse;
  std::vector<Put> before;
  std::vector<Put> after;  // what the change writes
};

void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Bytes bytes = baseRecord();
    apply(bytes, c.before);
    Bytes expected = bytes;
    apply(expected, c.after);
    EXPECT_TRUE(setFieldValue(bytes, fieldNamed(c.key), c.value, c.reverse))
        << c.key << " " << c.value;
    EXPECT_EQ(bytes, expected) << c.key << " " << c.value << (c.reverse ? " reversed" : "");
  }
}

// A leading sign or space makes a value relative; otherwise it replaces the field. Results wrap at
// the field's width: 70000 - 65536 = 4464 in two bytes, and gold 3 - 4294967295 wraps to 4 in
// four. Reverse negates the typed number before it is used, so -250 on level 250 gives 500, stored
// as 244.
TEST(FieldChangeTest, NumbersAreSetAndChangedModuloTheirWidth) {
  checkCases({
      {"level", "+10", false, {}, {{200, 1, 4}}},  // 260 truncated to 8 bits
      {"level", "300", false, {}, {{200, 1, 44}}},
      {"currentHealth", "70000", false, {}, {{195, 2, 4464}}},  // maxHealth stays
      {"gold", "100", false, {}, {{204, 4, 100}}},
      {"gold", "+10", false, {}, {{204, 4, 13}}},
      {"gold", "-2", false, {}, {{204, 4, 1}}},
      {"gold", "-5", false, {}, {{204, 4, 0xFFFFFFFE}}},  // never stops at 0
      {"gold", " 7", false, {}, {{204, 4, 10}}},          // a leading space makes it relative
      {"gold", " +7", false, {}, {{204, 4, 10}}},
      {"gold", "12abc", false, {}, {{204, 4, 12}}},
      {"gold", "4294967297", false, {}, {{204, 4, 1}}},
      {"gold", "-4294967295", false, {}, {{204, 4, 4}}},
      {"gold", "+10", true, {}, {{204, 4, 0xFFFFFFF9}}},  // 3 - 10
      {"gold", "+10", true, {{204, 4, 100}}, {{204, 4, 90}}},
      {"gold", "-10", true, {}, {{204, 4, 13}}},
      {"gold", "100", true, {}, {{204, 4, 0xFFFFFF9C}}},  // absolute values are negated
      {"level", "-250", true, {}, {{200, 1, 244}}},       // 250 + 250 = 500
      {"gender", "257", false, {}, {{135, 1, 1}}},
      {"difficultyDagger", "65536", false, {}, {{685, 4, 65536}}},
      {"startingLuck", "+1", false, {{703, 2, 0xFFFF}}, {{703, 2, 0}}},  // the last field
  });
}

// The first character decides, in either case: y, t or 1 for yes and n, f or 0 for no. Reverse
// swaps the two. Only the field's own bit may change, which is why clearing acuteHearing in 0x03
// must leave 0x02.
TEST(FieldChangeTest, FlagsSetAndClearTheirBits) {
  std::vector<Case> cases;
  for (const char* yes : {"yes", "Yes", "y", "1", "Y...", "true", "T"}) {
    cases.push_back({"acuteHearing", yes, false, {}, {{635, 1, 0x01}}});
    cases.push_back({"acuteHearing", yes, true, {{635, 1, 0x01}}, {{635, 1, 0x00}}});
  }
  for (const char* no : {"no", "0", "N", "false", "F"}) {
    cases.push_back({"acuteHearing", no, false, {{635, 1, 0x03}}, {{635, 1, 0x02}}});
    cases.push_back({"acuteHearing", no, true, {}, {{635, 1, 0x01}}});
  }
  const std::vector<Case> more = {
      {"forbidTower", "yes", false, {}, {{646, 1, 0x11}}},  // mask 0x1000 of the word at 645
      {"forbidTower", "no", false, {{646, 1, 0x10}}, {{646, 1, 0x00}}},
      {"forbidLeather", "yes", false, {}, {{645, 1, 0xC1}}},
      {"forbidPlate", "no", false, {}, {{646, 1, 0x00}}},
      {"forbidDaedric", "yes", false, {}, {{643, 1, 0x02}}},
      {"dreadAnimals", "yes", false, {}, {{641, 1, 0x80}}},  // 128 lives at the offset itself
      {"lessLightMana", "yes", false, {}, {{636, 1, kOtherBits636 | 0x0C | 0x01}}},
      {"noLightMana", "no", false, {}, {{636, 1, (kOtherBits636 & ~0x02) | 0x0C}}},
      {"criticalFire", "1", false, {}, {{634, 1, 0x08}}},
      {"waterRegen", "y", false, {}, {{638, 1, 0x08}}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  checkCases(cases);
}

// The six keys share one code in byte 636, so yes stores the key's own code, while no stores code
// 5 whichever key is named. For 1.0xInt, code 4, yes gives 0xE3 | 0x10 = 0xF3 and no gives 0xE3 |
// 0x14 = 0xF7. Reverse swaps the two answers.
TEST(FieldChangeTest, SpellPointKeysSetTheCode) {
  struct Key {
    const char* key;
    std::uint8_t code;
  };
  const Key keys[] = {{"3.0xInt", 0}, {"2.0xInt", 1}, {"1.75xInt", 2},
                      {"1.5xInt", 3}, {"1.0xInt", 4}, {"0.5xInt", 5}};
  std::vector<Case> cases;
  for (const Key& k : keys) {
    const std::uint32_t selected = static_cast<std::uint32_t>(kOtherBits636 | k.code << 2);
    const std::uint32_t halfX = kOtherBits636 | 0x14;
    for (const char* yes : {"yes", "Y", "1", "true"}) {
      cases.push_back({k.key, yes, false, {}, {{636, 1, selected}}});
      cases.push_back({k.key, yes, true, {}, {{636, 1, halfX}}});
    }
    for (const char* no : {"no", "N", "0", "False"}) {
      cases.push_back({k.key, no, false, {}, {{636, 1, halfX}}});
      cases.push_back({k.key, no, true, {}, {{636, 1, selected}}});
    }
    // The other bits of byte 636 and byte 635 stay as they were.
    cases.push_back({k.key,
                     "yes",
                     false,
                     {{635, 1, 0xFF}, {636, 1, 0x1C}},
                     {{636, 1, static_cast<std::uint32_t>(k.code << 2)}}});
  }
  checkCases(cases);
}

TEST(FieldChangeTest, AValueThatIsNoNumberOrNoAnswerIsRefused) {
  struct Refused {
    const char* key;
    std::vector<const char*> values;
  };
  // Numbers need a digit right after the optional space and sign, while yes/no answers allow no
  // leading space at all. A digit other than 0 or 1 is no answer either.
  const Refused cases[] = {
      {"gold", {"abc", "", "+", "-", " ", " +x", "x12"}},
      {"level", {"abc", ""}},
      {"1.5xInt", {"maybe", "", "2", "+1", " yes"}},
      {"acuteHearing", {"maybe", "x", "", " yes", "2"}},
      {"forbidTower", {"maybe", ""}},
  };
  for (const Refused& c : cases) {
    for (const char* value : c.values) {
      // Reverse must not turn a refused value into an accepted one, and a refusal leaves the
      // record untouched.
      for (const bool reverse : {false, true}) {
        Bytes bytes = baseRecord();
        const Bytes before = bytes;
        EXPECT_FALSE(setFieldValue(bytes, fieldNamed(c.key), value, reverse))
            << c.key << " '" << value << "'";
        EXPECT_EQ(bytes, before) << c.key << " '" << value << "'";
      }
    }
  }
}

// The name field is 32 bytes, 71 to 102. A closing zero is written only if there is room: 31
// letters get one, while 40 letters are cut to 32 and get none. Bytes behind the zero keep their
// old content, and reverse makes no difference to a text.
TEST(FieldChangeTest, TextsAreCopiedOverTheFieldsStart) {
  struct TextCase {
    const char* key;
    std::string value;
    bool reverse;
    std::size_t at;
    std::string written;  // the bytes the change writes at at
  };
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  // Expected texts with a zero inside are built with an explicit length, because a plain literal
  // would end at its first zero.
  const TextCase cases[] = {
      {"name", "Bob", false, 71, std::string("Bob\0", 4)},  // "ander" stays behind the zero
      {"name", "Bob", true, 71, std::string("Bob\0", 4)},
      {"name", forty, false, 71, forty.substr(0, 32)},  // no terminating zero
      {"name", forty.substr(0, 31), false, 71, forty.substr(0, 31) + std::string(1, '\0')},
      {"name", "", false, 71, std::string(1, '\0')},
      {"className", "Spellsword", false, 659, std::string("Spellsword\0", 11)},
      {"name", std::string("A\0B", 3), false, 71, std::string("A\0B\0", 4)},
      // UTF-8 typed text is stored in code page 437: \xC3\xA9 (e acute) is 0x82, \xE2\x96\x91
      // (light shade) 0xB0, and U+00A0 0xFF.
      {"name", "S\xC3\xA9ra", false, 71, std::string("S\x82ra\0", 5)},
      {"name", "\xE2\x96\x91\xC2\xA0", false, 71, std::string("\xB0\xFF\0", 3)},
      // The field's size counts code page 437 bytes: 32 two-byte characters fill it exactly.
      {"name",
       [] {
         // 33 characters make 66 bytes as typed but 33 once converted, so exactly one is cut off.
         // A limit applied to the typed bytes would keep only 16.
         std::string s;
         for (int i = 0; i < 33; ++i) s += "\xC3\xA9";
         return s;
       }(),
       false, 71, std::string(32, '\x82')},
      // Bytes that are no UTF-8 are stored as they are: a lone 0x82 is code page 437 already.
      {"name", "S\x82ra", false, 71, std::string("S\x82ra\0", 5)},
      {"name", "\xC3(", false, 71, std::string("\xC3(\0", 3)},
  };
  for (const TextCase& c : cases) {
    Bytes bytes = baseRecord();
    Bytes expected = bytes;
    putText(expected, c.at, c.written);
    EXPECT_TRUE(setFieldValue(bytes, fieldNamed(c.key), c.value, c.reverse)) << c.key;
    EXPECT_EQ(bytes, expected) << c.key << " " << c.value;
    if (c.at == 71) {
      // The strength value starts right behind the name, so it is the first thing that a text
      // written too far, or a 33rd byte for the zero, would damage.
      EXPECT_EQ(RecordView(bytes).u16At(103), 55);
    }
  }
  Bytes bytes = baseRecord();
  ASSERT_TRUE(setFieldValue(bytes, fieldNamed("name"), "Bob", false));
  // Reading the field back gives only the new name, although "ander" is still stored behind the
  // zero.
  EXPECT_EQ(RecordView(bytes).textAt(71, 32), "Bob");
  // A character that code page 437 lacks (the euro sign, a CJK character) is refused.
  for (const char* value : {"\xE2\x82\xAC", "Bob\xE4\xB8\xAD"}) {
    // In the second value three good letters come before the bad character, and they must not be
    // written either: the whole text is accepted or none of it.
    Bytes refused = baseRecord();
    const Bytes before = refused;
    EXPECT_FALSE(setFieldValue(refused, fieldNamed("name"), value, false)) << value;
    EXPECT_EQ(refused, before);
  }
}

TEST(FieldChangeTest, AFieldPastTheEndOfTheRecordIsNotChanged) {
  struct ShortCase {
    const char* key;
    std::size_t size;
    bool changes;
  };
  // A field is changed only if its last byte lies inside the record: gold fills 204 to 207 and so
  // needs 208 bytes. For a flag it is the byte with its bit that counts, so 646 bytes are enough
  // for forbidLeather in byte 645 but not for forbidTower in byte 646.
  const ShortCase cases[] = {
      {"gold", 204, false},
      {"gold", 207, false},
      {"gold", 208, true},
      {"name", 102, false},
      {"name", 103, true},
      {"acuteHearing", 635, false},
      {"acuteHearing", 636, true},
      {"forbidTower", 646, false},
      {"forbidLeather", 646, true},
      {"3.0xInt", 636, false},
      {"3.0xInt", 637, true},
      {"startingLuck", 704, false},
      {"difficultyDagger", 688, false},
  };
  for (const ShortCase& c : cases) {
    Bytes bytes = baseRecord(c.size);
    const Bytes before = bytes;
    // "1" is valid as a number, a yes and a text, so a refusal here can only come from the
    // record's size.
    EXPECT_EQ(setFieldValue(bytes, fieldNamed(c.key), "1", false), c.changes)
        << c.key << " " << c.size;
    if (!c.changes) {
      EXPECT_EQ(bytes, before) << c.key << " " << c.size;
    }
    EXPECT_EQ(bytes.size(), c.size);
  }
}

TEST(FieldChangeTest, ReportLines) {
  struct LineCase {
    const char* key;
    std::optional<std::string> value;
    bool reverse;
    const char* line;
    bool failed;
  };
  // The line repeats key and value as typed, and says "by" for a relative change and "to" for an
  // absolute one, also under reverse, where +10 is in fact subtracted. The key is looked up
  // without regard to case and checked before the value, so an unknown key with no value is
  // reported as unknown. className is refused here although the field table has it.
  const LineCase cases[] = {
      {"gold", "100", false, "-- Changed gold to 100.\n", false},
      {"GOLD", "+10", false, "-- Changed GOLD by +10.\n", false},
      {"Gold", "-10", false, "-- Changed Gold by -10.\n", false},
      {"gold", "abc", false, "-- Changing gold to abc didn't work.\n", true},
      {"gold", "+", false, "-- Changing gold to + didn't work.\n", true},
      {"gold", "+10", true, "-- Changed gold by +10.\n", false},
      {"gold", "100", true, "-- Changed gold to 100.\n", false},
      {"acuteHearing", "maybe", false, "-- Changing acuteHearing to maybe didn't work.\n", true},
      {"acuteHearing", "true", false, "-- Changed acuteHearing to true.\n", false},
      {"1.5xInt", "maybe", false, "-- Changing 1.5xInt to maybe didn't work.\n", true},
      {"nosuchkey", "5", false, "-- nosuchkey is an unknown player field.\n", true},
      {"nosuchkey", std::nullopt, false, "-- nosuchkey is an unknown player field.\n", true},
      {"className", "Mage", false, "-- className is an unknown player field.\n", true},
      {"", "", false, "--  is an unknown player field.\n", true},
      {"gold", std::nullopt, false, "-- Change value is missing.\n", true},
  };
  for (const LineCase& c : cases) {
    PlayerRecord record(baseRecord(), 0, 1);
    std::ostringstream out;
    std::optional<std::string_view> value;
    // The view points into the case's own string, which outlives the call.
    if (c.value) value = *c.value;
    const platform::Outcome changed = FieldChange(out, c.key, value, record, c.reverse);
    EXPECT_EQ(changed.failed(), c.failed) << c.key;
    // A refused change fails the edit; the run goes on to say so.
    EXPECT_FALSE(changed.ended()) << c.key;
    EXPECT_EQ(out.str(), c.line);
  }
}

TEST(FieldChangeTest, AFailedChangeOnAShortRecordSaysItDidNotWork) {
  // Gold starts at byte 204, past the end of these 200 bytes. The value is a good number, yet the
  // line is the same as for a bad one.
  PlayerRecord record(baseRecord(200), 0, 1);
  std::ostringstream out;
  EXPECT_TRUE(FieldChange(out, "gold", std::string_view("5"), record, false).failed());
  EXPECT_EQ(out.str(), "-- Changing gold to 5 didn't work.\n");
}

}  // namespace
