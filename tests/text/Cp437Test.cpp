// Code page 437 texts in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "text/Cp437.h"

using namespace text;

namespace {

TEST(Cp437Test, TextsInUtf8) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"Aldric Vane", "Aldric Vane"},
      {std::string("\x01\x1f\x7f", 3), std::string("\x01\x1f\x7f", 3)},  // ASCII stays
      {"Caf\x82", "Caf\xc3\xa9"},                                        // é
      {"\x80", "\xc3\x87"},                                              // Ç, the first
      {"\x9e", "\xe2\x82\xa7"},                                          // ₧, three bytes
      {"\x9f", "\xc6\x92"},                                              // ƒ
      {"\xb0\xdb", "\xe2\x96\x91\xe2\x96\x88"},                          // ░█
      {"\xe1", "\xc3\x9f"},                                              // ß
      {"\xe3\xf1", "\xcf\x80\xc2\xb1"},                                  // π±
      {"\xff", "\xc2\xa0"},                                              // no-break space, the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp437);
    EXPECT_EQ(c.utf8, cp437ToUtf8(c.cp437));
    EXPECT_EQ(c.cp437, typedTextToCp437(c.utf8).value_or("(refused)"));
  }
}

TEST(Cp437Test, EveryByteOfTheUpperHalfComesBackFromItsUtf8) {
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(one, typedTextToCp437(cp437ToUtf8(one)).value_or("(refused)")) << byte;
  }
}

TEST(Cp437Test, Utf8SequencesAreValidatedWhole) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},       // the euro sign: UTF-8, though not in the code page
      {"\xf0\x9f\x98\x80", true},   // four bytes
      {"\xc3", false},              // cut short
      {"\xa9", false},              // a continuation byte alone
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"S\x82ra", false},           // code page 437 bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.valid, isValidUtf8(c.text)) << c.text;
  }
  // Valid UTF-8 of a character that the code page lacks is refused; other bytes stay as given.
  EXPECT_FALSE(typedTextToCp437("\xe2\x82\xac").has_value());
  EXPECT_EQ("S\x82ra", typedTextToCp437("S\x82ra").value_or(""));
}

}  // namespace
