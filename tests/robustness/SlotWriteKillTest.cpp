// An edit killed at each system call of its run, by strace: after the next run's recovery the
// two slot files are both as they were or both as the edit left them, the earlier backup
// generations are intact, and nothing of the killed run is left behind. First the protocol on
// its own (a stand-in run that changes both files), then each editing option of skry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/FuzzHarness.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "support/TestText.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

const fs::path kStrace = "/usr/bin/strace";

// LeakSanitizer refuses to run under ptrace, which strace is: the sanitizer builds run the
// traced programs without it.
void withoutLeakCheck(fixture::SkryInvocation& invocation) {
  const char* options = std::getenv("ASAN_OPTIONS");
  invocation.environment["ASAN_OPTIONS"] =
      std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}
// The calls that make, write, sync, rename, link and remove files, and take the lock.
const char* const kCalls[] = {"openat", "write",  "pwrite64", "copy_file_range", "sync_file_range",
                              "fsync",  "fchmod", "fchown",   "close",           "rename",
                              "linkat", "unlink", "flock"};
// Kill points per call: all of them when there are no more, else this many spread evenly.
constexpr std::size_t kPointsPerCall = 32;

Bytes pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) >> 3);
  return bytes;
}

std::string text(const fs::path& path) {
  const Bytes bytes = fixture::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::map<std::string, std::string> contents(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    files[entry.path().filename().string()] = text(entry.path());
  }
  return files;
}

fixture::SkryResult drive(const std::vector<std::string>& arguments) {
  fixture::SkryInvocation invocation;
  invocation.program = SLOT_EDIT_DRIVER_PATH;
  invocation.arguments = arguments;
  return fixture::runSkry(invocation);
}

fixture::SkryResult traced(const std::vector<std::string>& straceArguments, const fs::path& slot) {
  fixture::SkryInvocation invocation;
  invocation.program = kStrace;
  invocation.arguments = straceArguments;
  invocation.arguments.insert(invocation.arguments.end(), {SLOT_EDIT_DRIVER_PATH, slot.string()});
  withoutLeakCheck(invocation);
  return fixture::runSkry(invocation);
}

void copyDirectory(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

TEST(SlotWriteKillTest, AKilledEditLeavesBothFilesOldOrBothNew) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
  fixture::TempDir temp;
  const fs::path original = temp.path() / "original";
  const fs::path slot = temp.path() / "SAVE0";
  fs::create_directories(original);
  fixture::writeFile(original / "SAVETREE.DAT", pattern(std::size_t(1) << 20, 1));
  fixture::writeFile(original / "SAVEVARS.DAT", pattern(std::size_t(1) << 16, 2));
  // One edit first, so that there are earlier generations to keep.
  ASSERT_EQ(0, drive({original.string()}).status);
  const std::map<std::string, std::string> before = contents(original);
  ASSERT_EQ(8u, before.size());  // the two files, and BAK, B01 and ORG of each
  copyDirectory(original, slot);
  ASSERT_EQ(0, drive({slot.string()}).status);
  const std::map<std::string, std::string> after = contents(slot);

  std::size_t points = 0;
  std::set<std::string> outcomes;
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    copyDirectory(original, slot);
    const fs::path log = temp.path() / "calls";
    ASSERT_EQ(0,
              traced({"-qq", "-o", log.string(), "-e", std::string("trace=") + call}, slot).status);
    std::size_t count = 0;
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(std::string(call) + "(", 0) == 0) ++count;
    }
    std::vector<std::size_t> whens;
    for (std::size_t i = 0; i < std::min(count, kPointsPerCall); ++i) {
      whens.push_back(count <= kPointsPerCall ? i + 1 : 1 + i * (count - 1) / (kPointsPerCall - 1));
    }
    for (const std::size_t when : whens) {
      SCOPED_TRACE("when=" + std::to_string(when) + " of " + std::to_string(count));
      copyDirectory(original, slot);
      traced({"-qq", "-o", "/dev/null", "-e",
              std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when)},
             slot);
      ++points;
      const fixture::SkryResult recovery = drive({"--read", slot.string()});
      EXPECT_EQ(0, recovery.status) << recovery.err;
      std::map<std::string, std::string> now = contents(slot);
      const bool isOld = now["SAVETREE.DAT"] == before.at("SAVETREE.DAT") &&
                         now["SAVEVARS.DAT"] == before.at("SAVEVARS.DAT");
      const bool isNew = now["SAVETREE.DAT"] == after.at("SAVETREE.DAT") &&
                         now["SAVEVARS.DAT"] == after.at("SAVEVARS.DAT");
      EXPECT_TRUE(isOld || isNew) << "the pair is split";
      // Every file is the state before the run, or the state after it as a whole.
      EXPECT_TRUE(now == before || now == after)
          << "files: " << now.size() << (isOld ? " (old pair)" : " (new pair)");
      outcomes.insert(isOld ? "old" : "new");
    }
  }
  EXPECT_EQ(2u, outcomes.size());
  std::cout << "[ kill points ] " << points << '\n';
}

// Kill points per call of an editing option of skry: the sweep stays short under the
// sanitizers too.
constexpr std::size_t kSkryPointsPerCall = 5;

struct Option {
  const char* name;
  std::vector<std::string> arguments;
};
void PrintTo(const Option& option, std::ostream* out) {
  *out << "skry " << fixture::commandLine(option.arguments);
}

class SkryKillTest : public testing::TestWithParam<Option> {};

TEST_P(SkryKillTest, AKilledEditLeavesTheSlotOldOrNew) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
  fixture::TempDir temp;
  const fs::path original = temp.path() / "original";
  const fs::path game = temp.path() / "game";
  auto put = [](const fs::path& path, const std::string& bytes) {
    fixture::writeFile(path, Bytes(bytes.begin(), bytes.end()));
  };
  put(original / "SAVE0" / "SAVETREE.DAT", fuzzing::soundSaveTree());
  put(original / "SAVE0" / "SAVEVARS.DAT", fuzzing::soundSaveVars());
  put(original / "ARENA2" / "SPELLS.STD", fuzzing::soundSpells());
  auto run = [&](std::vector<std::string> arguments, const std::vector<std::string>& strace) {
    fixture::SkryInvocation invocation;
    invocation.skry = game.string();
    invocation.workingDirectory = temp.path();
    if (!strace.empty()) {
      withoutLeakCheck(invocation);
      invocation.program = kStrace;
      arguments.insert(arguments.begin(), SKRY_PATH);
      arguments.insert(arguments.begin(), strace.begin(), strace.end());
    }
    invocation.arguments = arguments;
    return fixture::runSkry(invocation);
  };
  auto reset = [&] {
    fs::remove_all(game);
    fs::copy(original, game, fs::copy_options::recursive);
  };
  // An earlier edit, so that there are earlier generations to keep.
  reset();
  ASSERT_EQ(0, run({"-p", "0", "gold", "+7"}, {}).status);
  fs::remove_all(original);
  fs::copy(game, original, fs::copy_options::recursive);
  const std::map<std::string, std::string> before = contents(original / "SAVE0");
  ASSERT_EQ(0, run(GetParam().arguments, {}).status);
  const std::map<std::string, std::string> after = contents(game / "SAVE0");
  ASSERT_NE(before, after);

  std::size_t points = 0;
  std::set<std::string> outcomes;
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    reset();
    const fs::path log = temp.path() / "calls";
    ASSERT_EQ(0, run(GetParam().arguments,
                     {"-qq", "-o", log.string(), "-e", std::string("trace=") + call})
                     .status);
    std::size_t count = 0;
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(std::string(call) + "(", 0) == 0) ++count;
    }
    for (std::size_t i = 0; i < std::min(count, kSkryPointsPerCall); ++i) {
      const std::size_t when =
          count <= kSkryPointsPerCall ? i + 1 : 1 + i * (count - 1) / (kSkryPointsPerCall - 1);
      SCOPED_TRACE("when=" + std::to_string(when) + " of " + std::to_string(count));
      reset();
      run(GetParam().arguments,
          {"-qq", "-o", "/dev/null", "-e",
           std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when)});
      ++points;
      const fixture::SkryResult next = run({"-l", "0"}, {});
      EXPECT_EQ(0, next.status) << next.err;
      const std::map<std::string, std::string> now = contents(game / "SAVE0");
      EXPECT_TRUE(now == before || now == after)
          << fixture::changedFiles(before, now).size() << " files differ from before";
      outcomes.insert(now == before ? "old" : "new");
    }
  }
  EXPECT_EQ(2u, outcomes.size());
  std::cout << "[ kill points ] " << points << '\n';
}

const Option kOptions[] = {
    {"PlayerRecord", {"-p", "0", "gold", "+100"}},
    {"PlayerRecordKeepingTheDagger", {"-P", "0", "gold", "1"}},
    {"PlayerRecordReversed", {"-u", "0", "gold", "+100"}},
    {"Repair", {"-r", "0"}},
    {"ControlPanel", {"-d", "0"}},
    {"QuestMutation", {"-q", "0", "9=10"}},
    {"DaedraReset", {"-R", "0"}},
    {"GuildRevocation", {"-gdfkmtu", "0"}},
};

INSTANTIATE_TEST_SUITE_P(EditingOptions, SkryKillTest, testing::ValuesIn(kOptions),
                         [](const testing::TestParamInfo<Option>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
