// Guild revocation rewrites SAVETREE.DAT whole. Killed with SIGKILL at any point of its run,
// it leaves SAVETREE.DAT complete: byte for byte either the old file or the new one; after the
// next run the whole slot is as it was or as the run left it, every backup generation whole. So
// too where the run renumbers generations numbered up to 99, and for the undo of a revocation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "robustness/KillStates.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "support/TestText.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Record;

constexpr std::int16_t kFighters = 106;
constexpr int kBigRecords = 48;  // some 3 MB, so that the copy and its sync take a while

fixture::SaveTree tree(bool withGuild) {
  fixture::SaveTree tree;
  tree.add(fixture::playerRecord("Aldric Vane", "Warrior"));
  for (int i = 0; i < kBigRecords / 2; ++i) tree.add(Record(0x0C, 65000).fill(1, 64999, 0x3C));
  if (withGuild) tree.add(fixture::guildRecord(0x2001, kFighters));
  for (int i = 0; i < kBigRecords / 2; ++i) tree.add(Record(0x0D, 65000).fill(1, 64999, 0xC3));
  return tree.separator();
}

fixture::SaveVars vars(int membership) {
  return fixture::SaveVars().add(
      fixture::factionRecord(kFighters, "The Fighters Guild", 11).set16(29, membership));
}

// The file's bytes, read at once (it is some megabytes).
Bytes readWhole(const fs::path& path) {
  Bytes bytes(fs::file_size(path));
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Starts skry with arguments on the game directory, its output thrown away.
pid_t startSkry(const fs::path& game, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(SKRY_PATH)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, 1);
    ::dup2(nowhere, 2);
    if (::chdir(game.parent_path().c_str()) != 0) ::_exit(126);
    ::setenv("SKRY", game.c_str(), 1);
    ::execv(SKRY_PATH, argv.data());
    ::_exit(127);
  }
  return child;
}

int finished(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  bool at99;    // generations 91 to 99 of both files beside the slot: the run renumbers them
  bool undone;  // the revocation is made first, and the run is its undo
};
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << "skry " << fixture::commandLine(scenario.arguments)
       << (scenario.at99 ? " on generations up to 99" : "")
       << (scenario.undone ? " after the revocation" : "");
}

class GuildRevocationKillTest : public testing::TestWithParam<Scenario> {};

TEST_P(GuildRevocationKillTest, SaveTreeIsAlwaysTheOldOrTheNewFile) {
  const Scenario& scenario = GetParam();
  fixture::TempDir temp;
  fixture::GameDirectory game(temp.path() / "game");
  const fs::path slot = game.slotDirectory(0);
  auto reset = [&] {
    fs::remove_all(slot);
    fixture::writeFile(game.saveTreePath(0), tree(true).bytes());
    fixture::writeFile(game.saveVarsPath(0), vars(1).bytes());
    if (scenario.at99) {
      for (int number = 91; number <= 99; ++number) {
        for (const char* file : {"SAVETREE", "SAVEVARS"}) {
          const std::string bytes = std::string(file) + " of edit " + std::to_string(number);
          fixture::writeFile(slot / (std::string(file) + ".B" + std::to_string(number)),
                             Bytes(bytes.begin(), bytes.end()));
          if (number == 99) {
            fs::copy_file(slot / (std::string(file) + ".B99"), slot / (std::string(file) + ".BAK"));
          }
        }
      }
      fs::copy_file(slot / "SAVETREE.B91", slot / "SAVETREE.ORG");
      fs::copy_file(slot / "SAVEVARS.B91", slot / "SAVEVARS.ORG");
    }
    if (scenario.undone) {
      ASSERT_EQ(0, finished(startSkry(game.root(), {"-gf", "0"})));
    }
  };
  auto next = [&] { return finished(startSkry(game.root(), {"-l", "0"})); };

  // A whole run, to know how long one takes and what it leaves.
  reset();
  const fixture::FileSnapshot before = fixture::snapshotFiles(game.root());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(0, finished(startSkry(game.root(), scenario.arguments)));
  const auto whole = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(0, next());
  const fixture::FileSnapshot after = fixture::snapshotFiles(game.root());
  const Bytes revoked = tree(false).bytes();
  ASSERT_EQ(scenario.undone ? tree(true).bytes() : revoked, readWhole(game.saveTreePath(0)));
  robustness::SlotStates states;
  states.add("old", before, true);
  if (scenario.at99) states.add("old, renumbered", robustness::renumbered(before, -90), true);
  states.add("new", after, false);
  if (scenario.at99) {
    states.add("new, not pruned", robustness::unpruned(after, robustness::renumbered(before, -90)),
               false);
  }

  // Kill points spread over the whole run and a little past it.
  // A loaded machine can make a run slower than the first one: points past the end are then
  // added, each twice as late as the one before, until a killed run has finished its work.
  constexpr int kPoints = 24;
  constexpr int kLatePoints = 8;
  std::set<std::string> outcomes;
  for (int point = 0; point < kPoints + kLatePoints; ++point) {
    if (point >= kPoints && outcomes.count("new")) break;
    SCOPED_TRACE(point);
    reset();
    const pid_t child = startSkry(game.root(), scenario.arguments);
    ASSERT_GT(child, 0);
    if (point < kPoints) {
      std::this_thread::sleep_for(whole * point / (kPoints - 4));
    } else {
      std::this_thread::sleep_for(whole * (2 << (point - kPoints)));
    }
    ::kill(child, SIGKILL);
    (void)finished(child);
    // The slot file is whole as the kill left it, before any recovery.
    const Bytes now = readWhole(game.saveTreePath(0));
    EXPECT_TRUE(now == tree(true).bytes() || now == revoked) << "SAVETREE.DAT of " << now.size();
    EXPECT_EQ(0, next());
    const fixture::FileSnapshot files = fixture::snapshotFiles(game.root());
    const std::string outcome = states.nameOf(files);
    EXPECT_NE("", outcome) << states.differences(files);
    EXPECT_EQ(std::vector<std::string>{}, robustness::secondNamesOfSlotFiles(slot));
    outcomes.insert(states.isOld(outcome) ? "old" : "new");
  }
  // The kill points cover both outcomes, so that both were seen whole.
  EXPECT_EQ(2u, outcomes.size());
}

const Scenario kScenarios[] = {
    {"Revocation", {"-gf", "0"}, false, false},
    {"RevocationAt99", {"-gf", "0"}, true, false},
    {"UndoOfTheRevocation", {"--undo", "0"}, false, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, GuildRevocationKillTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
