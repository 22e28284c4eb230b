// A slot on a read-only file system: the reports work, every editing option ends with status 3,
// the error reported, and nothing changes. Root ignores permission bits (CI runs as root), so
// there the slot lies on a tmpfs remounted read-only; other users get read-only modes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "robustness/RobustSlot.h"

namespace {

namespace fs = std::filesystem;
using fixture::SkryResult;

// Runs skry against a slot that cannot be written and checks the exit status, the error text and
// that no file changed. SetUp fills the slot while it is still writable, then locks it and takes
// before_ last, which both tests compare with a new snapshot after their runs. mounted_ records
// which way of locking was used; the expected error text and the undoing in TearDown depend on it.
class ReadOnlySlotTest : public testing::Test {
 protected:
  void SetUp() override {
    mountPoint_ = temp_.path() / "ro";
    fs::create_directories(mountPoint_);
    // The skip leaves mounted_ false and game_ null; TearDown still runs and then only walks an
    // empty directory.
    if (::geteuid() == 0) {
      if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs to make read-only: " << std::strerror(errno);
      }
      mounted_ = true;
    }
    game_ = std::make_unique<fixture::GameDirectory>(mountPoint_ / "game");
    fixture::writeFile(game_->saveTreePath(0), robustness::bytesOf(fuzzing::soundSaveTree()));
    fixture::writeFile(game_->saveVarsPath(0), robustness::bytesOf(fuzzing::soundSaveVars()));
    fixture::writeFile(game_->spellsPath(), robustness::bytesOf(fuzzing::soundSpells()));
    if (mounted_) {
      // A remount ignores the source and the type, hence the null pointers. It has to follow the
      // writes above, which would fail on a read-only mount.
      ASSERT_EQ(0, ::mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr))
          << std::strerror(errno);
    } else {
      // Directories lose their write bits too, for example 0755 becomes 0555: with the files alone
      // read-only, new ones could still be created or renamed over them. mountPoint_ itself is not
      // visited.
      for (const auto& entry : fs::recursive_directory_iterator(mountPoint_)) {
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
      }
    }
    before_ = fixture::snapshotFiles(mountPoint_);
  }

  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree at once even if something still uses it.
    if (mounted_) {
      ::umount2(mountPoint_.c_str(), MNT_DETACH);
    } else if (fs::exists(mountPoint_)) {
      // Entries cannot be removed from a directory without write permission, so the owner gets it
      // back before temp_ is destroyed.
      for (const auto& entry : fs::recursive_directory_iterator(mountPoint_)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
      }
    }
  }

  SkryResult run(std::vector<std::string> arguments) const {
    return fixture::runSkry(arguments, game_->skry(), temp_.path());
  }

  // Declared first, so destroyed last, after game_.
  fixture::TempDir temp_;
  fs::path mountPoint_;
  bool mounted_ = false;
  std::unique_ptr<fixture::GameDirectory> game_;
  fixture::FileSnapshot before_;
};

TEST_F(ReadOnlySlotTest, ReportsWork) {
  const std::vector<std::vector<std::string>> kReports = {
      {"0"},       {"-l", "0"}, {"-i", "0"},           {"-I", "0"},       {"-X", "0"},
      {"-q", "0"}, {"-Q", "0"}, {"-x", "0", "4", "2"}, {"-tout.tcl", "0"}};
  for (const auto& arguments : kReports) {
    SCOPED_TRACE(arguments[0]);
    const SkryResult result = run(arguments);
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_EQ("", result.err);
    EXPECT_NE(std::string::npos, result.out.find("-- Done.\n"));
  }
  EXPECT_EQ(before_, fixture::snapshotFiles(mountPoint_));
}

TEST_F(ReadOnlySlotTest, EditsEndWithStatus3AndChangeNothing) {
  const std::string saveTree = game_->saveTreePath(0).string();
  const std::string saveVars = game_->saveVarsPath(0).string();
  // The numbers are Linux's EROFS and EACCES.
  const std::string errorText = mounted_ ? "(30) Read-only file system" : "(13) Permission denied";
  const struct {
    std::vector<std::string> arguments;
    std::string reported;
  } kEdits[] = {
      {{"-p", "0", "gold", "+100"}, saveTree},
      {{"-P", "0", "gold", "1"}, saveTree},
      {{"-u", "0", "gold", "+100"}, saveTree},
      {{"-d", "0"}, saveTree},
      {{"-r", "0"}, saveTree},
      {{"-q", "0", "9=10"}, saveTree},
      {{"-gdfkmtu", "0"}, saveTree},
      {{"-R", "0"}, saveVars},
  };
  for (const auto& edit : kEdits) {
    SCOPED_TRACE(edit.arguments[0]);
    const SkryResult result = run(edit.arguments);
    EXPECT_EQ(3, result.status) << result.out << result.err;
    // The whole of stderr has to match: the path, directly followed by "(30) Read-only file
    // system" on the tmpfs, and one newline.
    EXPECT_EQ(edit.reported + errorText + "\n", result.err);
    EXPECT_EQ(std::string::npos, result.out.find("-- Done."));
  }
  EXPECT_EQ(before_, fixture::snapshotFiles(mountPoint_));
}

}  // namespace
