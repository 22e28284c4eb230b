// The order of the write protocol's system calls, read from strace's log of a run: the new files
// are synced before the old ones become backups, the journal is synced (and its directory) before
// the first rename, the renames come before the directory is synced, and the journal goes only
// after that; a recovery renames, then syncs the directory, then removes the journal. A crash
// at any point then finds on the disk what the protocol relies on, which no kill test sees: a
// kill leaves the system's caches as they are.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

const fs::path kStrace = "/usr/bin/strace";
const char* const kTraced =
    "trace=fsync,fdatasync,link,linkat,rename,renameat,renameat2,unlink,unlinkat";

// LeakSanitizer refuses to run under ptrace, which strace is.
fixture::SkryInvocation traced(const fs::path& log, const fs::path& program,
                               const std::vector<std::string>& arguments) {
  fixture::SkryInvocation invocation;
  invocation.program = kStrace;
  invocation.arguments = {"-qq", "-y", "-o", log.string(), "-e", kTraced, program.string()};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  const char* options = std::getenv("ASAN_OPTIONS");
  invocation.environment["ASAN_OPTIONS"] =
      std::string(options != nullptr ? options : "") + ":detect_leaks=0";
  return invocation;
}

// The quoted strings of a logged call, and the names in its "<...>" descriptors.
std::vector<std::string> pathsOf(const std::string& line) {
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char open = line[at];
    if (open != '"' && open != '<') continue;
    const std::size_t end = line.find(open == '"' ? '"' : '>', at + 1);
    if (end == std::string::npos) break;
    paths.push_back(line.substr(at + 1, end - at - 1));
    at = end;
  }
  return paths;
}

// "SAVETREE.ext" or "SAVEVARS.ext", with an extension that extensionFits takes.
bool slotNameWith(const fs::path& path, bool (*extensionFits)(const std::string&)) {
  const std::string name = path.filename().string();
  return name.size() == 12 &&
         (name.compare(0, 9, "SAVETREE.") == 0 || name.compare(0, 9, "SAVEVARS.") == 0) &&
         extensionFits(name.substr(9));
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'F');
}
bool isSlotFile(const fs::path& path) {
  return slotNameWith(path, [](const std::string& ext) { return ext == "DAT"; });
}
bool isNewFile(const fs::path& path) {
  return slotNameWith(path, [](const std::string& ext) {
    return ext[0] == 'T' && isHexDigit(ext[1]) && isHexDigit(ext[2]);
  });
}
bool isBackup(const fs::path& path) {
  return slotNameWith(path, [](const std::string& ext) {
    return ext == "BAK" || ext == "ORG" || (ext[0] == 'B' && isDigit(ext[1]) && isDigit(ext[2]));
  });
}

// The protocol's steps in the order of the run's successful calls, a step that repeats at once
// (one link after another, say) told once.
std::vector<std::string> stepsOf(const fs::path& log, const fs::path& slot) {
  std::vector<std::string> steps;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 4 || line.compare(line.size() - 4, 4, " = 0") != 0) continue;
    const std::string call = line.substr(0, line.find('('));
    const std::vector<std::string> paths = pathsOf(line);
    if (paths.empty()) continue;
    const fs::path last = paths.back();
    std::string step;
    if (call == "fsync" || call == "fdatasync") {
      if (last == slot) step = "sync the directory";
      if (last.filename() == "SKRY.JNL") step = "sync the journal";
      if (isNewFile(last)) step = "sync the new files";
    } else if (call.rfind("link", 0) == 0 || call.rfind("rename", 0) == 0) {
      // A backup is a second name of the old file, made under a new name and renamed to its
      // own where it replaces one (SAVETREE.BAK).
      if (isBackup(last) || isNewFile(last)) step = "link the backups";
      if (call.rfind("rename", 0) == 0 && isSlotFile(last)) step = "rename the new files";
    } else if (last.filename() == "SKRY.JNL") {
      step = "remove the journal";
    }
    if (!step.empty() && (steps.empty() || steps.back() != step)) steps.push_back(step);
  }
  return steps;
}

std::string listed(const std::vector<std::string>& steps) {
  std::string text;
  for (const std::string& step : steps) text += step + "\n";
  return text;
}

Bytes pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) >> 3);
  return bytes;
}

class ProtocolOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
    slot_ = fs::canonical(temp_.path()) / "SAVE0";
    fs::create_directories(slot_);
    fixture::writeFile(slot_ / "SAVETREE.DAT", pattern(std::size_t(1) << 16, 1));
    fixture::writeFile(slot_ / "SAVEVARS.DAT", pattern(std::size_t(1) << 12, 2));
  }

  // The stand-in edit, which changes both files in one commit (tests/robustness/driver).
  fixture::SkryResult drive(const std::vector<std::string>& straceArguments,
                            bool readOnly = false) {
    fixture::SkryInvocation invocation = traced(log(), SLOT_EDIT_DRIVER_PATH, {});
    invocation.arguments.insert(invocation.arguments.begin(), straceArguments.begin(),
                                straceArguments.end());
    if (readOnly) invocation.arguments.push_back("--read");
    invocation.arguments.push_back(slot_.string());
    return fixture::runSkry(invocation);
  }

  fs::path log() const { return temp_.path() / "calls"; }

  fixture::TempDir temp_;
  fs::path slot_;
};

TEST_F(ProtocolOrderTest, ACommitOfTwoFilesSyncsEachStepBeforeTheNext) {
  const fixture::SkryResult run = drive({});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(listed({"sync the new files", "link the backups", "sync the journal",
                    "sync the directory", "rename the new files", "sync the directory",
                    "remove the journal", "sync the directory"}),
            listed(stepsOf(log(), slot_)));
}

// An edit of one slot file renames the slot's history with it: two files, so a journal.
TEST_F(ProtocolOrderTest, AnEditOfOneSlotFileIsJournaledWithTheHistory) {
  fixture::SaveTree tree;
  tree.add(fixture::playerRecord("Aldric Vane"));
  tree.add(fixture::itemRecord(0x39, 0x00012714, "Cuirass").set16(115, 800).set16(117, 1000));
  fixture::GameDirectory game(temp_.path() / "game");
  game.writeSaveTree(0, tree);
  fixture::SkryInvocation invocation = traced(log(), SKRY_PATH, {"-r", "0"});
  invocation.skry = game.skry();
  const fixture::SkryResult run = fixture::runSkry(invocation);
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(listed({"sync the new files", "link the backups", "sync the journal",
                    "sync the directory", "rename the new files", "sync the directory",
                    "remove the journal", "sync the directory"}),
            listed(stepsOf(log(), fs::canonical(game.slotDirectory(0)))));
}

TEST_F(ProtocolOrderTest, ARecoverySyncsTheDirectoryAfterItsRenamesBeforeTheJournalGoes) {
  // The edit is killed at its rename of SAVEVARS.DAT: SAVETREE.DAT is new, the journal names
  // the rest.
  const fs::path original = temp_.path() / "original";
  fs::copy(slot_, original, fs::copy_options::recursive);
  ASSERT_EQ(0, drive({}).status);
  std::size_t when = 0;
  std::size_t renames = 0;
  std::ifstream lines(log());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("rename", 0) != 0) continue;
    ++renames;
    const std::vector<std::string> paths = pathsOf(line);
    if (!paths.empty() && fs::path(paths.back()).filename() == "SAVEVARS.DAT") when = renames;
  }
  ASSERT_NE(0u, when);
  fs::remove_all(slot_);
  fs::copy(original, slot_, fs::copy_options::recursive);
  const fixture::SkryResult killed =
      drive({"-e", "inject=rename:signal=KILL:when=" + std::to_string(when)});
  ASSERT_EQ(SIGKILL, killed.signal);
  ASSERT_TRUE(fs::exists(slot_ / "SKRY.JNL"));

  const fixture::SkryResult recovery = drive({}, true);
  ASSERT_EQ(0, recovery.status) << recovery.err;
  EXPECT_NE(std::string::npos, recovery.err.find("finished the edit")) << recovery.err;
  EXPECT_EQ(listed({"rename the new files", "sync the directory", "remove the journal"}),
            listed(stepsOf(log(), slot_)));
}

}  // namespace
