#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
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

// A path that is there is spelled as the entries on disk spell it, where the file system
// ignores letter case too (its directories tell the spelling there), with each separator as
// given; a path that is not there stays as composed.
TEST(PathsTest, APathThatIsThereIsSpelledAsOnDisk) {
  fixture::TempDir temp;
  const std::filesystem::path onDisk = temp.path() / "Game" / "SAVE0" / "SAVETREE.DAT";
  fixture::writeFile(onDisk, fixture::SaveTree().bytes());
  const std::string s(1, platform::pathSeparator());
  const std::string root = temp.path().u8string() + s;
  const std::string composed = root + "game" + s + "save0" + s + "savetree.dat";
  EXPECT_EQ(onDisk.u8string(), platform::resolveCaseInsensitive(composed));
  EXPECT_EQ(root + "Game/SAVE0" + s + "SAVETREE.DAT",
            platform::resolveCaseInsensitive(root + "GAME/save0" + s + "savetree.dat"));
  const std::string missing = root + "game" + s + "save0" + s + "savevars.dat";
  EXPECT_EQ(missing, platform::resolveCaseInsensitive(missing));
  EXPECT_TRUE(platform::pathExists(platform::resolveCaseInsensitive(composed)));
}

// A component found under one spelling gives way to the next (in byte order) when the rest of
// the path is not under it: a stray empty "save0" beside the real "SAVE0" hides nothing.
TEST(PathsTest, ASpellingWithoutTheRestOfThePathGivesWayToTheNext) {
  if (platform::fileNamesIgnoreCase()) GTEST_SKIP() << "the file system ignores letter case";
  struct Case {
    const char* name;
    std::vector<std::string> directories;  // made empty
    std::vector<std::string> files;
    std::string composed;
    std::string expected;  // "" when the path stays as composed
  };
  const Case cases[] = {
      {"stray directory as spelled",
       {"save0"},
       {"SAVE0/SAVETREE.DAT"},
       "save0/savetree.dat",
       "SAVE0/SAVETREE.DAT"},
      {"as spelled, then byte order",
       {"SAVE0", "Save0"},
       {"save0/SAVETREE.DAT"},
       "SAVE0/savetree.dat",
       "save0/SAVETREE.DAT"},
      {"both hold it: byte order",
       {},
       {"save0/savetree.dat", "SAVE0/SAVETREE.DAT"},
       "Save0/savetree.dat",
       "SAVE0/SAVETREE.DAT"},
      {"a file of that name is no directory",
       {"GAME/SAVE0"},
       {"game", "Game/save0/savetree.dat"},
       "game/save0/SAVETREE.DAT",
       "Game/save0/savetree.dat"},
      {"found nowhere", {"save0", "SAVE0"}, {"SAVE0/SAVEVARS.DAT"}, "save0/savetree.dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempDir temp;
    for (const std::string& directory : c.directories) {
      std::filesystem::create_directories(temp.path() / directory);
    }
    for (const std::string& file : c.files) fixture::writeFile(temp.path() / file, {1, 2});
    const std::string root = temp.path().string() + "/";
    const std::string resolved = platform::resolveCaseInsensitive(root + c.composed);
    EXPECT_EQ(root + (c.expected.empty() ? c.composed : c.expected), resolved);
  }
}

// The directory and the name of a path, as the write protocol splits a slot file's path.
TEST(PathsTest, APathSplitsIntoItsDirectoryAndItsName) {
  const std::string sep(1, platform::pathSeparator());
  struct Case {
    std::string path;
    std::string directory;
    std::string name;
  };
  const Case cases[] = {
      {"SAVE0" + sep + "SAVETREE.DAT", "SAVE0", "SAVETREE.DAT"},
      {"SAVE0" + sep + sep + "SAVETREE.DAT", "SAVE0", "SAVETREE.DAT"},
      {sep + "SAVETREE.DAT", sep, "SAVETREE.DAT"},
      {sep + sep + "SAVETREE.DAT", sep, "SAVETREE.DAT"},
      {"SAVETREE.DAT", ".", "SAVETREE.DAT"},
      {"SAVE0" + sep, "SAVE0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.directory, platform::directoryOf(c.path));
    EXPECT_EQ(c.name, platform::fileNameOf(c.path));
  }
}

}  // namespace
