// Damaged chunk files: cut short anywhere, or full of records of any type, size and content.
// The run reads what it can and ends with a status; it never crashes (the sanitizer build runs
// these too, and any finding of theirs shows on the error stream).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DemoGame.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

class MalformedSlotTest : public ::testing::Test {
 protected:
  MalformedSlotTest() : game(temp.path() / "game") {
    game.writeSaveVars(0, demo::saveVars()).writeSpells(demo::spells());
  }

  void expectSoundRun(const Bytes& file, const std::vector<std::string>& arguments) {
    game.writeSaveTree(0, SaveTree());
    writeFile(game.saveTreePath(0), file);
    const SkryResult result = runSkry(arguments, game.skry(), temp.path());
    EXPECT_EQ(0, result.signal);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
  }

  TempDir temp;
  GameDirectory game;
};

TEST_F(MalformedSlotTest, DemoCutShortAnywhere) {
  const Bytes whole = demo::saveTree().bytes();
  for (std::size_t length = 0; length <= whole.size(); length += 89) {
    SCOPED_TRACE(length);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    expectSoundRun(cut, {"-X", "0"});
    if (length % (89 * 4) == 0) {
      expectSoundRun(cut, {"0"});
      expectSoundRun(cut, {"-Q", "0"});
    }
  }
}

TEST_F(MalformedSlotTest, RecordsOfAnyTypeSizeAndContent) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    SaveTree tree;
    for (int n = 0; n < 40; ++n) {
      // Mostly the types the tool knows, with sizes around the offsets it reads.
      const int type = random() % 4 == 0
                           ? static_cast<int>(random() % 256)
                           : std::vector<int>{2,  3,  9,  10, 14, 22, 23, 25,
                                              28, 31, 40, 41, 44, 52, 64}[random() % 15];
      const std::size_t size = 1 + random() % (random() % 3 == 0 ? 1000 : 180);
      Record record(static_cast<std::uint8_t>(type), size);
      for (std::size_t i = 1; i < size; ++i) record.set8(i, static_cast<std::uint8_t>(random()));
      tree.add(record);
    }
    tree.raw({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    const Bytes file = tree.bytes();
    expectSoundRun(file, {"-X", "0"});
    expectSoundRun(file, {"0"});
    expectSoundRun(file, {"-Q", "0"});
  }
}

}  // namespace
