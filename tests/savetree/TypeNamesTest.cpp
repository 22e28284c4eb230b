/*
 * Checks the names of record type codes, a sample of them by text and then the total of named
 * codes over all 256 values; a code without a name gives an empty string.
 */
#include "savetree/TypeNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace savetree;

namespace {

TEST(TypeNamesTest, NamedAndUnnamedCodes) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {0x00, "Unknown_00"},
      {0x01, ""},
      {0x02, "Item"},
      {0x03, "Player"},
      {0x0C, ""},
      {0x0E, "Qbn image"},
      {0x19, "Bank accounts"},
      {0x1C, "Original class"},
      {0x1F, "Potion"},
      {0x22, "Creature"},
      {0x33, "Current *.amf"},
      {0x34, "Container"},
      {0x3A, "Treasure pile"},
      {0x40, "Visited?"},
      {0x41, "Qbn questor"},
      {0x42, ""},
      {0x80, ""},
      {0xFF, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.name), typeName(static_cast<std::uint8_t>(c.code))) << c.code;
  }
  // typeName must not return null for any code, as the loop reads the first character.
  int named = 0;
  for (int code = 0; code < 256; ++code) {
    if (*typeName(static_cast<std::uint8_t>(code)) != '\0') ++named;
  }
  EXPECT_EQ(39, named);
}

}  // namespace
