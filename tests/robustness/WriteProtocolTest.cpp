// The ways the earlier write path lost saves, each tried on the write protocol: traps left by
// a killed run or planted under the temporary names, links, modes and owners, two runs at
// once, and backups that a run which changes nothing must leave alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "store/SlotLock.h"
#include "robustness/RobustSlot.h"

namespace {

namespace fs = std::filesystem;
using fixture::FileSnapshot;
using fixture::SkryResult;
using robustness::RobustSlot;

std::string text(const fs::path& path) {
  const fixture::Bytes bytes = fixture::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class WriteProtocolTest : public testing::Test {
 protected:
  fs::path slotFile(const char* name) const { return slot_.game().slotDirectory(0) / name; }
  std::string key(const char* name) const { return slot_.key(slotFile(name)); }
  std::string slotName() const { return slot_.game().slotDirectory(0).string(); }
  std::string recovered() const {
    return slotName() + ": removed what an interrupted skry run left; the slot is as it was.\n";
  }

  RobustSlot slot_;
};

// A killed "-g" of the earlier build left SAVETREE.BAK.tmp as a second name of SAVETREE.DAT,
// which the next edit emptied through its backup. Now it is only removed.
TEST_F(WriteProtocolTest, ASecondNameOfTheSaveLeftByAKilledRunIsRemovedUnread) {
  fs::create_hard_link(slotFile("SAVETREE.DAT"), slotFile("SAVETREE.BAK.tmp"));
  const std::string tree = text(slotFile("SAVETREE.DAT"));
  const SkryResult result = slot_.run({"-p", "0", "gold", "+1"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(recovered(), result.err);
  EXPECT_NE(std::string::npos, result.out.find("-- Player record updated.\n"));
  EXPECT_FALSE(fs::exists(slotFile("SAVETREE.BAK.tmp")));
  EXPECT_EQ(tree, text(slotFile("SAVETREE.BAK")));
  EXPECT_EQ(tree.size(), text(slotFile("SAVETREE.DAT")).size());
  EXPECT_NE(tree, text(slotFile("SAVETREE.DAT")));
}

// The earlier build's fixed temporary names, planted as links to the save or to a file of the
// player's: none is opened, written or followed.
TEST_F(WriteProtocolTest, LinksUnderTheEarlierTemporaryNamesAreNeverFollowed) {
  const fs::path victim = slot_.root() / "victim.txt";
  fixture::writeFile(victim, {'k', 'e', 'e', 'p'});
  struct Case {
    const char* name;
    bool symlinkToVictim;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"SAVETREE.NEW", false, {"-gk", "0"}},
      {"SAVETREE.NEW", true, {"-gk", "0"}},
      {"SAVETREE.BAK.tmp", true, {"-p", "0", "gold", "+1"}},
      {"SAVEVARS.BAK.tmp", true, {"-R", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.symlinkToVictim ? " -> victim" : " = SAVETREE.DAT"));
    RobustSlot slot;
    auto file = [&](const char* name) { return slot.game().slotDirectory(0) / name; };
    const std::string tree = text(file("SAVETREE.DAT"));
    const std::string vars = text(file("SAVEVARS.DAT"));
    if (c.symlinkToVictim) {
      fs::create_symlink(victim, file(c.name));
    } else {
      fs::create_hard_link(file("SAVETREE.DAT"), file(c.name));
    }
    const SkryResult result = slot.run(c.arguments);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("keep", text(victim));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file(c.name))));
    for (const char* name : {"SAVETREE.DAT", "SAVEVARS.DAT", "SAVETREE.BAK", "SAVEVARS.BAK"}) {
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file(name)))) << name;
    }
    // The backups hold the files as they were.
    if (fs::exists(file("SAVETREE.BAK"))) {
      EXPECT_EQ(tree, text(file("SAVETREE.BAK")));
    }
    if (fs::exists(file("SAVEVARS.BAK"))) {
      EXPECT_EQ(vars, text(file("SAVEVARS.BAK")));
    }
  }
}

// A symlinked SAVETREE.DAT stays a link; its target takes the edit, and the new file is made
// beside the target, in its directory.
TEST_F(WriteProtocolTest, ASymlinkedSlotFileStaysALinkAndItsTargetIsEdited) {
  const fs::path elsewhere = slot_.root() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::rename(slotFile("SAVETREE.DAT"), elsewhere / "tree.dat");
  fs::create_symlink(elsewhere / "tree.dat", slotFile("SAVETREE.DAT"));
  const std::string tree = text(elsewhere / "tree.dat");
  const SkryResult result = slot_.run({"-gdfkmtu", "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(slotFile("SAVETREE.DAT"))));
  EXPECT_NE(tree, text(elsewhere / "tree.dat"));
  EXPECT_EQ(tree, text(slotFile("SAVETREE.BAK")));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()));
}

// Mode 600 stays 600 on the new files and on every backup; a save that root edits stays its
// owner's.
TEST_F(WriteProtocolTest, ModesAndOwnersStay) {
  constexpr unsigned kNobody = 65534;
  for (const char* name : {"SAVETREE.DAT", "SAVEVARS.DAT"}) {
    ASSERT_EQ(0, ::chmod(slotFile(name).c_str(), 0600));
    if (::geteuid() == 0) {
      ASSERT_EQ(0, ::chown(slotFile(name).c_str(), kNobody, kNobody));
    }
  }
  ASSERT_EQ(0, slot_.run({"-p", "0", "gold", "+1"}).status);
  ASSERT_EQ(0, slot_.run({"-gdfkmtu", "0"}).status);
  for (const char* name : {"SAVETREE.DAT", "SAVETREE.BAK", "SAVETREE.B01", "SAVETREE.B02",
                           "SAVETREE.ORG", "SAVEVARS.DAT", "SAVEVARS.BAK", "SAVEVARS.ORG"}) {
    struct stat status;
    ASSERT_EQ(0, ::stat(slotFile(name).c_str(), &status)) << name;
    EXPECT_EQ(0600u, status.st_mode & 07777) << name;
    if (::geteuid() == 0) {
      EXPECT_EQ(kNobody, status.st_uid) << name;
    }
  }
}

// Each edit keeps the state before it: the original survives a second edit, and the last nine
// states are there to go back to.
TEST_F(WriteProtocolTest, EveryEditKeepsAGeneration) {
  std::vector<std::string> states{text(slotFile("SAVETREE.DAT"))};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0, slot_.run({"-p", "0", "gold", "+1"}).status);
    states.push_back(text(slotFile("SAVETREE.DAT")));
  }
  EXPECT_EQ(states[0], text(slotFile("SAVETREE.ORG")));
  EXPECT_EQ(states[0], text(slotFile("SAVETREE.B01")));
  EXPECT_EQ(states[1], text(slotFile("SAVETREE.B02")));
  EXPECT_EQ(states[2], text(slotFile("SAVETREE.B03")));
  EXPECT_EQ(states[2], text(slotFile("SAVETREE.BAK")));
}

// Runs that change nothing write nothing and leave every backup as it was: a change by 0 once
// the dagger is as "-p" sets it, a second "-d", a second "-R", and a "-g" that fails after the
// earlier "-R".
TEST_F(WriteProtocolTest, RunsThatChangeNothingLeaveTheBackupsAlone) {
  ASSERT_EQ(0, slot_.run({"-d", "0"}).status);
  ASSERT_EQ(0, slot_.run({"-R", "0"}).status);
  ASSERT_EQ(0, slot_.run({"-p", "0", "gold", "+0"}).status);
  const FileSnapshot before = slot_.snapshot();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-p", "0", "gold", "+0"}, {"-d", "0"}, {"-R", "0"}}) {
    SCOPED_TRACE(arguments[0]);
    const SkryResult result = slot_.run(arguments);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(before, slot_.snapshot());
  }
  fixture::SkryInvocation failing;
  failing.program = SKRY_FAULTS_PATH;
  failing.environment["SKRY_FAULT"] = "write:SAVEVARS.T??:1";
  EXPECT_EQ(4, slot_.run({"-gdfkmtu", "0"}, failing).status);
  EXPECT_EQ(before, slot_.snapshot());
}

// One editor at a time: while another run holds the slot, an edit waits, then fails with one
// line naming the slot and changes nothing.
TEST_F(WriteProtocolTest, ASecondEditorWaitsThenGivesUp) {
  // node, which runs the WebAssembly build in place of the native one, has no lock between
  // processes: its flock succeeds always.
  if (std::getenv("SKRY_TEST_PROGRAM") != nullptr) GTEST_SKIP() << "no file locks under node";
  store::SlotLock other;
  ASSERT_EQ(store::SlotLock::Outcome::Held,
            other.take(slot_.game().slotDirectory(0).string(), store::SlotLock::Kind::Exclusive,
                       std::chrono::milliseconds(0)));
  const FileSnapshot before = slot_.snapshot();
  const SkryResult result = slot_.run({"-p", "0", "gold", "+1"});
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(slotName() + ": another skry is editing this slot; nothing was changed.\n", result.err);
  EXPECT_EQ(before, slot_.snapshot());
}

// Two shells each running many edits of the gold at once: every run that says it succeeded
// changed the gold once, and every other said another skry was editing the slot.
TEST_F(WriteProtocolTest, TwoEditorsAtOnceLoseNoEdit) {
  // node, which runs the WebAssembly build in place of the native one, has no lock between
  // processes: its flock succeeds always.
  if (std::getenv("SKRY_TEST_PROGRAM") != nullptr) GTEST_SKIP() << "no file locks under node";
  constexpr int kRunsEach = 15;
  std::atomic<int> succeeded{0};
  std::atomic<int> refused{0};
  auto shell = [&] {
    for (int i = 0; i < kRunsEach; ++i) {
      const SkryResult result = slot_.run({"-p", "0", "gold", "+1"});
      if (result.status == 0) {
        ++succeeded;
      } else if (result.status == 4 &&
                 result.err.find("another skry is editing this slot") != std::string::npos) {
        ++refused;
      }
    }
  };
  std::thread first(shell);
  std::thread second(shell);
  first.join();
  second.join();
  EXPECT_EQ(2 * kRunsEach, succeeded + refused);
  // The same number of edits made one after another gives the same file.
  RobustSlot reference;
  for (int i = 0; i < succeeded; ++i) ASSERT_EQ(0, reference.run({"-p", "0", "gold", "+1"}).status);
  EXPECT_EQ(text(reference.game().saveTreePath(0)), text(slotFile("SAVETREE.DAT")));
}

}  // namespace
