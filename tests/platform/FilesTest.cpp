// The file layer as both platforms must behave: renames that replace, the system's error
// numbers on failure, and the line ends of text files.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/ErrorReport.h"
#include "platform/FileSystem.h"
#include "support/SlotBuilder.h"

namespace {

using fixture::Bytes;
using fixture::TempDir;

std::string contentOf(const std::filesystem::path& path) {
  const platform::Result<std::string> bytes = platform::readWholeFile(path.string(), 1 << 23);
  return bytes ? *bytes : "<unreadable>";
}

// How many bytes a read got; none that a count could be when it failed.
std::size_t bytesRead(const platform::Result<std::size_t>& got) {
  return got ? *got : static_cast<std::size_t>(-1);
}

// The error number of a failed call; 0 for one that did not fail.
template <class T>
int errorOf(const platform::Result<T>& result) {
  return result ? 0 : result.error().number;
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

TEST(FilesTest, FailedRenameGivesTheSystemErrorAndItsPathForTheReport) {
  TempDir temp;
  put(temp.path() / "savetree.dat", "old");
  const std::string missing = (temp.path() / "missing.new").string();
  const platform::Result<void> renamed =
      platform::renameReplacing(missing, (temp.path() / "savetree.dat").string());
  ASSERT_FALSE(renamed);
  EXPECT_EQ(ENOENT, renamed.error().number);
  EXPECT_EQ(missing, renamed.error().path);
  std::ostringstream out, err;
  platform::ErrorReporter(out, err).report(renamed.error());
  EXPECT_EQ(missing + "(2) No such file or directory\n", err.str());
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
  EXPECT_EQ(EACCES, errorOf(platform::renameReplacing(tree, backup)));
#endif
  ASSERT_TRUE(stream.close());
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

// The C runtime of Windows reports a system error it has no number for as EINVAL; the system's
// code it kept says what it was. A full disk is ENOSPC as it is for the Win32 calls.
TEST(FilesTest, RuntimeErrorsMapTheirSystemCodeAsWin32ErrorsDo) {
  struct Case {
    int runtimeErrno;
    unsigned long systemCode;
    int errorNumber;
  };
  const Case cases[] = {
      {EINVAL, 112, ENOSPC},      // ERROR_DISK_FULL
      {EINVAL, 39, ENOSPC},       // ERROR_HANDLE_DISK_FULL
      {EINVAL, 0, EINVAL},        // no code kept: a real EINVAL
      {EINVAL, 0xFFFFu, EINVAL},  // a code without a number of its own
      {EINVAL, 87, EINVAL},       // ERROR_INVALID_PARAMETER
      {EACCES, 112, EACCES},      // a number the runtime knew stays
      {ENOSPC, 0, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemCode);
    EXPECT_EQ(c.errorNumber, platform::errnoFromRuntime(c.runtimeErrno, c.systemCode));
  }
  std::ostringstream out, err;
  platform::ErrorReporter(out, err).reportError("skry", platform::errnoFromRuntime(EINVAL, 112));
  EXPECT_EQ("skry(28) No space left on device\n", err.str());
}

// A record written back over itself while the file is read: the reading goes on after it,
// and whatever reads the written bytes later sees them, not what was read before.
TEST(FilesTest, WritingBackWhatWasJustReadKeepsReadingAndReadsAnew) {
  TempDir temp;
  const auto path = temp.path() / "savetree.dat";
  put(path, "0123456789abcdefghij");
  platform::BinaryFile file;
  ASSERT_TRUE(file.open(path.string(), platform::BinaryFile::Mode::ReadWrite));
  char got[8] = {};
  ASSERT_EQ(4u, bytesRead(file.read(got, 4)));
  ASSERT_EQ(6u, bytesRead(file.read(got, 6)));
  ASSERT_TRUE(file.writeAt(4, "ABCDEF", 6));  // ends where the reading is
  EXPECT_EQ(10u, file.position());
  ASSERT_EQ(4u, bytesRead(file.read(got, 4)));
  EXPECT_EQ("abcd", std::string(got, 4));
  ASSERT_TRUE(file.seek(0));  // back into what the stream had buffered
  char first[10] = {};
  ASSERT_EQ(10u, bytesRead(file.read(first, 10)));
  EXPECT_EQ("0123ABCDEF", std::string(first, 10));
  ASSERT_TRUE(file.writeAt(2, "xy", 2));  // elsewhere: the position follows the bytes
  EXPECT_EQ(4u, file.position());
  ASSERT_EQ(8u, bytesRead(file.read(got, 8)));
  EXPECT_EQ("ABCDEFab", std::string(got, 8));
  ASSERT_TRUE(file.seek(0));
  char all[20] = {};
  ASSERT_EQ(20u, bytesRead(file.read(all, 20)));
  EXPECT_EQ("01xyABCDEFabcdefghij", std::string(all, 20));
  EXPECT_TRUE(file.close());
  EXPECT_EQ("01xyABCDEFabcdefghij", contentOf(path));
}

// Bytes the file has buffered for reading are changed behind and ahead of the position, by
// writeAt and by write: every later read, with or without a seek, gets the new bytes, never
// what was buffered before.
TEST(FilesTest, ReadsAfterAWriteNeverServeTheBytesBufferedBeforeIt) {
  TempDir temp;
  const auto path = temp.path() / "savetree.dat";
  put(path, "0123456789abcdefghij");
  platform::BinaryFile file;
  ASSERT_TRUE(file.open(path.string(), platform::BinaryFile::Mode::ReadWrite));
  char got[20] = {};
  ASSERT_EQ(2u, bytesRead(file.read(got, 2)));  // the whole file is buffered now
  ASSERT_TRUE(file.writeAt(12, "XY", 2));       // ahead of the position
  ASSERT_EQ(6u, bytesRead(file.read(got, 6)));  // reads on from 14, without a seek
  EXPECT_EQ("efghij", std::string(got, 6));
  ASSERT_TRUE(file.seek(10));
  ASSERT_EQ(4u, bytesRead(file.read(got, 4)));
  EXPECT_EQ("abXY", std::string(got, 4));
  ASSERT_TRUE(file.writeAt(0, "Q", 1));  // behind the position
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(3u, bytesRead(file.read(got, 3)));
  EXPECT_EQ("Q12", std::string(got, 3));
  ASSERT_TRUE(file.write("rs", 2));             // through the buffer, at 3
  ASSERT_EQ(2u, bytesRead(file.read(got, 2)));  // straight after it
  EXPECT_EQ("56", std::string(got, 2));
  ASSERT_TRUE(file.seek(2));
  ASSERT_EQ(4u, bytesRead(file.read(got, 4)));
  EXPECT_EQ("2rs5", std::string(got, 4));
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(20u, bytesRead(file.read(got, 20)));
  EXPECT_FALSE(file.atEnd());
  EXPECT_EQ(0u, bytesRead(file.read(got, 1)));
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ("Q12rs56789abXYefghij", std::string(got, 20));
  EXPECT_TRUE(file.close());
  EXPECT_EQ("Q12rs56789abXYefghij", contentOf(path));
}

#ifndef _WIN32
// A slot file opens only as a regular file, and at once; a whole-file read (a pair file) takes
// a pipe as well.
TEST(FilesTest, OnlyRegularFilesOpenForReadingButAWholeFileMayComeFromAPipe) {
  TempDir temp;
  const auto fifo = temp.path() / "pairs";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  for (const auto mode :
       {platform::BinaryFile::Mode::Read, platform::BinaryFile::Mode::ReadWrite}) {
    platform::BinaryFile file;
    // No writer: it would wait if it could.
    EXPECT_EQ(EINVAL, errorOf(file.open(fifo.string(), mode)));
    EXPECT_EQ(EINVAL, errorOf(file.open("/dev/zero", mode)));
    EXPECT_EQ(EISDIR, errorOf(file.open(temp.path().string(), mode)));
  }
  std::thread writer([&fifo] {
    std::ofstream pipe(fifo, std::ios::binary);
    pipe << "strength +10\n";
  });
  const platform::Result<std::string> bytes = platform::readWholeFile(fifo.string(), 1 << 20);
  writer.join();
  ASSERT_TRUE(bytes);
  EXPECT_EQ("strength +10\n", *bytes);
}
#endif

// A range of one file appended to another, from the same file system and, where there is one,
// from another (the system may then refuse to copy by itself and the bytes go through memory).
// The system copies a range itself only where source and target offsets lie alike in their
// pages; other ranges go through memory in pieces, so the ranges span several pieces of both.
TEST(FilesTest, CopiesARangeOfOneFileToTheEndOfAnother) {
  TempDir temp;
  std::vector<std::filesystem::path> sources{temp.path() / "source.dat"};
  const std::filesystem::path shared = "/dev/shm";
  std::error_code error;
  if (std::filesystem::is_directory(shared, error)) {
    sources.push_back(shared / ("skry-copy-" + temp.path().filename().string()));
  }
  constexpr std::uint64_t kSize = (std::uint64_t(5) << 19) + 100;  // 2.5 MiB and a bit
  std::string text;
  for (std::uint64_t i = 0; i < kSize; ++i) text += static_cast<char>('a' + i * 7 % 26);
  struct Case {
    std::string head;  // written before the copy
    std::uint64_t begin;
    std::uint64_t end;
  };
  const Case cases[] = {
      {"head", 3, kSize - 50},     // offsets apart by an odd amount: through memory
      {"head", 4100, kSize - 50},  // 4 bytes into a page each: the system copies
      {"", 0, kSize},              // the whole file
  };
  for (const auto& source : sources) {
    put(source, text);
    for (const Case& c : cases) {
      SCOPED_TRACE(source.string() + " from " + std::to_string(c.begin));
      const auto target = temp.path() / "target.new";
      std::filesystem::remove(target, error);
      platform::BinaryFile from;
      platform::BinaryFile into;
      ASSERT_TRUE(from.open(source.string(), platform::BinaryFile::Mode::Read));
      ASSERT_TRUE(into.open(target.string(), platform::BinaryFile::Mode::Create));
      ASSERT_TRUE(into.write(c.head.data(), c.head.size()));
      EXPECT_TRUE(into.copyFrom(from, c.begin, c.end));
      EXPECT_TRUE(into.copyFrom(from, 5, 5));  // nothing
      EXPECT_EQ(c.head.size() + (c.end - c.begin), into.position());
      ASSERT_TRUE(into.write("tail", 4));
      EXPECT_TRUE(into.close());
      EXPECT_TRUE(c.head + text.substr(c.begin, c.end - c.begin) + "tail" == contentOf(target));
    }
    // A range past the end of the source fails on the reading side, by either way of copying.
    for (const std::uint64_t begin : {kSize - 10, kSize / 4096 * 4096}) {
      SCOPED_TRACE(source.string() + " past the end from " + std::to_string(begin));
      platform::BinaryFile from;
      ASSERT_TRUE(from.open(source.string(), platform::BinaryFile::Mode::Read));
      platform::BinaryFile other;
      const auto target = temp.path() / "other.new";
      std::filesystem::remove(target, error);
      ASSERT_TRUE(other.open(target.string(), platform::BinaryFile::Mode::Create));
      const platform::Result<void> copied = other.copyFrom(from, begin, kSize + 10);
      ASSERT_FALSE(copied);
      EXPECT_EQ(source.string(), copied.error().path);  // the source's failure
      EXPECT_EQ(EIO, copied.error().number);
    }
    std::filesystem::remove(source, error);
  }
}

// The write protocol's new file: read and written at offsets beside the stream's buffered
// writes, each seeing what the other wrote, and a copy to an offset that leaves every byte in
// the file when it returns (its last piece too, where the copy goes through the buffer).
TEST(FilesTest, PositionedReadsAndCopiesSeeTheStreamsBytesAndLeaveTheirsInTheFile) {
  TempDir temp;
  const auto sourcePath = temp.path() / "savetree.dat";
  const auto stagedPath = temp.path() / "savetree.t00";
  constexpr std::uint64_t kLength = (std::uint64_t(1) << 16) + 1000;  // a buffer and a piece
  std::string text;
  for (std::uint64_t i = 0; i < kLength + 10; ++i) text += static_cast<char>('a' + i * 7 % 26);
  put(sourcePath, text);
  platform::BinaryFile source;
  platform::BinaryFile staged;
  ASSERT_TRUE(source.open(sourcePath.string(), platform::BinaryFile::Mode::Read,
                          platform::BinaryFile::Kinds::Any));
  ASSERT_TRUE(staged.open(stagedPath.string(), platform::BinaryFile::Mode::CreateNew));
  ASSERT_TRUE(staged.write("head", 4));  // in the buffer
  char got[8] = {};
  const platform::Result<std::size_t> count = staged.readAt(1, got, 8);
  ASSERT_TRUE(count);
  EXPECT_EQ("ead", std::string(got, *count));
  EXPECT_EQ(4u, staged.position());
  ASSERT_TRUE(staged.copyFrom(source, 3, 3 + kLength, 4));
  const std::string expected = "head" + text.substr(3, kLength);
  EXPECT_TRUE(expected == contentOf(stagedPath));  // read through another handle
  const platform::Result<platform::FileStatus> status = staged.status();
  ASSERT_TRUE(status);
  EXPECT_EQ(expected.size(), status->size);
  ASSERT_TRUE(staged.writeAt(2, "AD", 2));
  const platform::Result<std::size_t> last = staged.readAt(expected.size() - 2, got, 8);
  ASSERT_TRUE(last);  // fewer at the end
  EXPECT_EQ(expected.substr(expected.size() - 2), std::string(got, *last));
  ASSERT_TRUE(staged.sync());
  EXPECT_TRUE(staged.close());
  EXPECT_TRUE("heAD" + expected.substr(4) == contentOf(stagedPath));
}

#ifndef _WIN32
// The new file of an edit, opened again to be synced, is never reached through a link planted
// at its name.
TEST(FilesTest, ANewFileOpenedAgainIsNeverReachedThroughALink) {
  TempDir temp;
  const auto made = temp.path() / "savetree.t00";
  const auto planted = temp.path() / "savetree.t01";
  put(made, "new");
  ASSERT_EQ(0, ::symlink(made.c_str(), planted.c_str()));
  platform::BinaryFile file;
  EXPECT_EQ(ELOOP, errorOf(file.open(planted.string(), platform::BinaryFile::Mode::ReadWrite,
                                     platform::BinaryFile::Kinds::RegularNoLink)));
  ASSERT_TRUE(file.open(made.string(), platform::BinaryFile::Mode::ReadWrite,
                        platform::BinaryFile::Kinds::RegularNoLink));
  ASSERT_TRUE(file.writeAt(0, "N", 1));
  EXPECT_TRUE(file.close());
  EXPECT_EQ("New", contentOf(made));
}
#endif

}  // namespace
