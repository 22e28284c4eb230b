#include "platform/Paths.h"

#include <gtest/gtest.h>

#include "support/SlotBuilder.h"

namespace {

TEST(PathsTest, SeparatorIsThePlatformsOwn) {
  EXPECT_TRUE(platform::isPathSeparator('/'));
#ifdef _WIN32
  EXPECT_EQ('\\', platform::pathSeparator());
  EXPECT_TRUE(platform::isPathSeparator('\\'));
  EXPECT_TRUE(platform::fileNamesIgnoreCase());
#else
  EXPECT_EQ('/', platform::pathSeparator());
  EXPECT_FALSE(platform::isPathSeparator('\\'));
  EXPECT_FALSE(platform::fileNamesIgnoreCase());
#endif
}

// Where the file system ignores letter case the path is used as composed; elsewhere the
// entries on disk give the spelling.
TEST(PathsTest, LetterCaseIsResolvedOnlyWhereTheFileSystemHeedsIt) {
  fixture::TempDir temp;
  const std::filesystem::path onDisk = temp.path() / "game" / "SAVE0" / "SAVETREE.DAT";
  fixture::writeFile(onDisk, fixture::SaveTree().bytes());
  const std::string separator(1, platform::pathSeparator());
  const std::string composed =
      (temp.path() / "game").string() + separator + "save0" + separator + "savetree.dat";
  const std::string resolved = platform::resolveCaseInsensitive(composed);
  if (platform::fileNamesIgnoreCase()) {
    EXPECT_EQ(composed, resolved);
  } else {
    EXPECT_EQ(onDisk.string(), resolved);
  }
  EXPECT_TRUE(platform::pathExists(resolved));
}

}  // namespace
