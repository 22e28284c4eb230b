// Code page 437 texts in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "text/Cp437.h"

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
  }
}

}  // namespace
