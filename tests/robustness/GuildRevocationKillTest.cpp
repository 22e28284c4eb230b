// Guild revocation rewrites SAVETREE.DAT whole. Killed with SIGKILL at any point of its run,
// it leaves SAVETREE.DAT complete: byte for byte either the old file or the new one.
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

#include "support/SlotBuilder.h"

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

// Starts skry -gf 0 on the game directory, its output thrown away.
pid_t startRevocation(const fs::path& game) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, 1);
    ::dup2(nowhere, 2);
    if (::chdir(game.parent_path().c_str()) != 0) ::_exit(126);
    ::setenv("SKRY", game.c_str(), 1);
    ::execl(SKRY_PATH, SKRY_PATH, "-gf", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

TEST(GuildRevocationKillTest, SaveTreeIsAlwaysTheOldOrTheNewFile) {
  const Bytes before = tree(true).bytes();
  const Bytes after = tree(false).bytes();
  const Bytes varsBefore = vars(1).bytes();
  const Bytes varsAfter = vars(0).bytes();
  fixture::TempDir temp;
  fixture::GameDirectory game(temp.path() / "game");
  auto reset = [&] {
    fs::remove_all(game.slotDirectory(0));
    fixture::writeFile(game.saveTreePath(0), before);
    fixture::writeFile(game.saveVarsPath(0), varsBefore);
  };

  // A whole run, to know how long one takes and that it makes the new file.
  reset();
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  const pid_t first = startRevocation(game.root());
  ASSERT_EQ(first, ::waitpid(first, &status, 0));
  const auto whole = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(after, readWhole(game.saveTreePath(0)));
  ASSERT_EQ(varsAfter, fixture::readFile(game.saveVarsPath(0)));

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
    const pid_t child = startRevocation(game.root());
    ASSERT_GT(child, 0);
    if (point < kPoints) {
      std::this_thread::sleep_for(whole * point / (kPoints - 4));
    } else {
      std::this_thread::sleep_for(whole * (2 << (point - kPoints)));
    }
    ::kill(child, SIGKILL);
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    const Bytes now = readWhole(game.saveTreePath(0));
    const bool old = now == before;
    EXPECT_TRUE(old || now == after) << "SAVETREE.DAT of " << now.size() << " bytes";
    const Bytes varsNow = fixture::readFile(game.saveVarsPath(0));
    EXPECT_TRUE(varsNow == varsBefore || varsNow == varsAfter);
    outcomes.insert(old ? "old" : "new");
  }
  // The kill points cover both outcomes, so that both were seen whole.
  EXPECT_EQ(2u, outcomes.size());
}

}  // namespace
