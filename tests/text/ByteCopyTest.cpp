#include "text/ByteCopy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length across the boundaries of the short paths (1 to 3, 4 to 7, 8 to 16, longer):
// exactly count bytes arrive, and the bytes on either side stay as they were.
TEST(ByteCopyTest, CopiesExactlyCountBytesAtEveryLength) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t count = 0; count <= 33; ++count) {
    SCOPED_TRACE(count);
    std::string target(40, '.');
    text::copyBytes(&target[2], source.data(), count);
    EXPECT_EQ(std::string(2, '.') + source.substr(0, count) + std::string(38 - count, '.'), target);
  }
}

}  // namespace
