// The file layer as both platforms must behave: renames that replace, the system's error
// numbers on failure, and the line ends of text files.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ErrorReport.h"
#include "support/SlotBuilder.h"

namespace {

using fixture::Bytes;
using fixture::TempDir;

std::string contentOf(const std::filesystem::path& path) {
  std::string bytes;
  return platform::readWholeFile(path.string(), bytes) ? bytes : "<unreadable>";
}

void put(const std::filesystem::path& path, const std::string& text) {
  fixture::writeFile(path, Bytes(text.begin(), text.end()));
}

TEST(FilesTest, RenameReplacesAnExistingFile) {
  TempDir temp;
  put(temp.path() / "savetree.new", "new");
  put(temp.path() / "savetree.dat", "old");
  EXPECT_TRUE(platform::renameReplacing((temp.path() / "savetree.new").string(),
                                        (temp.path() / "savetree.dat").string()));
  EXPECT_EQ("new", contentOf(temp.path() / "savetree.dat"));
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "savetree.new"));
}

TEST(FilesTest, FailedRenameLeavesTheSystemErrorForTheReport) {
  TempDir temp;
  put(temp.path() / "savetree.dat", "old");
  errno = 0;
  EXPECT_FALSE(platform::renameReplacing((temp.path() / "missing.new").string(),
                                         (temp.path() / "savetree.dat").string()));
  EXPECT_EQ(ENOENT, errno);
  std::ostringstream out, err;
  platform::ErrorReporter(out, err).reportError("rename");
  EXPECT_EQ("rename(2) No such file or directory\n", err.str());
  EXPECT_EQ("old", contentOf(temp.path() / "savetree.dat"));
}

// Windows renames no file that a stream holds: the guild revocation closes the reader's
// stream before it renames SAVETREE.DAT. Closed, the same rename works everywhere.
TEST(FilesTest, RenameWorksOnceTheStreamIsClosed) {
  TempDir temp;
  const std::string tree = (temp.path() / "savetree.dat").string();
  const std::string backup = (temp.path() / "savetree.bak").string();
  put(tree, "tree");
  platform::BinaryFile stream;
  ASSERT_TRUE(stream.open(tree, platform::BinaryFile::Mode::ReadWrite));
#ifdef _WIN32
  errno = 0;
  EXPECT_FALSE(platform::renameReplacing(tree, backup));
  EXPECT_EQ(EACCES, errno);
#endif
  stream.close();
  EXPECT_TRUE(platform::renameReplacing(tree, backup));
  EXPECT_EQ("tree", contentOf(backup));
}

TEST(FilesTest, TextFilesEndTheirLinesAsThePlatformDoes) {
  TempDir temp;
  {
    std::ofstream text(temp.path() / "sheet.tcl", std::ios::out | std::ios::trunc);
    text << "{\n}\n";
  }
  const std::string lineEnd = platform::textLineEnd();
#ifdef _WIN32
  EXPECT_EQ("\r\n", lineEnd);
#else
  EXPECT_EQ("\n", lineEnd);
#endif
  EXPECT_EQ("{" + lineEnd + "}" + lineEnd, contentOf(temp.path() / "sheet.tcl"));
}

TEST(FilesTest, Win32ErrorsMapToTheRuntimesErrorNumbers) {
  struct Case {
    unsigned long code;
    int errorNumber;
  };
  const Case cases[] = {
      {2, ENOENT},   {3, ENOENT},   {5, EACCES}, {32, EACCES},
      {112, ENOSPC}, {183, EEXIST}, {0, EIO},    {0xFFFFu, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.errorNumber, platform::errnoFromWin32(c.code));
  }
}

}  // namespace
