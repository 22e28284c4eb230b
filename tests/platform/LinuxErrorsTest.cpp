// The table names errors that Windows' C library lacks (ESTALE, EDQUOT); it serves the
// browser build, and is checked where glibc is.
#ifndef _WIN32
#include "platform/LinuxErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The browser build shows these numbers and messages in place of its own: on Linux they must
// be what glibc itself says, or the page's reports would differ from the program's.
#ifdef __linux__
TEST(LinuxErrorsTest, NumbersAndMessagesAreGlibcsOwn) {
  for (const platform::LinuxError& error : platform::kLinuxErrors) {
    EXPECT_EQ(error.errorNumber, error.linuxNumber) << error.message;
    EXPECT_STREQ(std::strerror(error.linuxNumber), error.message);
  }
}
#endif

TEST(LinuxErrorsTest, EachErrorIsListedOnce) {
  std::set<int> numbers, linuxNumbers;
  for (const platform::LinuxError& error : platform::kLinuxErrors) {
    EXPECT_TRUE(numbers.insert(error.errorNumber).second) << error.message;
    EXPECT_TRUE(linuxNumbers.insert(error.linuxNumber).second) << error.message;
  }
}

}  // namespace

#endif  // _WIN32
