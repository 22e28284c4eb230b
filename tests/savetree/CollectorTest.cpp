// What the collector keeps of a walk, looked at in the run's own reader of the slot.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cli/SlotReader.h"
#include "savetree/Walk.h"
#include "support/SlotBuilder.h"

using namespace savetree;
using namespace player;
using namespace cli;

namespace {

using namespace fixture;

// An owned copy of one record from a store, so that a test can look at it after the visit is over;
// view() reads the copy, not the store.
struct Kept {
  std::uint64_t offset;
  Bytes bytes;
  RecordView view() const { return RecordView(bytes); }
};

// The records of a store, newest first.
std::vector<Kept> newestFirst(const RecordStore& store) {
  std::vector<Kept> kept;
  store.newestFirst([&](const KeptRecord& record) {
    kept.push_back(
        {record.offset, Bytes(record.view.data(), record.view.data() + record.view.size())});
    return true;
  });
  EXPECT_EQ(store.size(), kept.size());
  return kept;
}

// Walks a chunk file with the collector alone, as the run does.
class CollectorTest : public ::testing::Test {
 protected:
  // Writes the tree to the temporary file, opens it in read mode and runs a whole walk. The
  // handler passed in does nothing, so what the tests find in the state and the records comes from
  // the collector that the reader runs before its handler. The reference holds until the next
  // call, which replaces the reader.
  SlotReader& walked(const SaveTree& tree) {
    writeFile(path(), tree.bytes());
    file = std::make_unique<store::StagedFile>(path(), nullptr, false);
    reader = std::make_unique<SlotReader>(*file, platform::BinaryFile::Mode::Read, out, errors,
                                          options, nullptr);
    EXPECT_FALSE(reader->walk([](Chunk&) { return WalkStep::next(); }).ended());
    return *reader;
  }
  std::string path() const { return (temp.path() / "savetree.dat").string(); }

  TempDir temp;
  // Handed to the reader when walked() makes it, so a test has to set an option before that call.
  Collector::Options options;
  std::ostringstream out, err;
  const platform::ErrorReporter errors{out, err};
  // Declared before the reader made on it: members go in reverse order, so the reader is destroyed
  // first at the end of a test.
  std::unique_ptr<store::StagedFile> file;
  std::unique_ptr<SlotReader> reader;
};

TEST_F(CollectorTest, GuildsAndQbnImagesNewestFirst) {
  SaveTree tree;
  tree.add(guildRecord(0x1, 41)).add(qbnImageRecord(0x3, 7)).add(guildRecord(0x2, 42));
  tree.add(qbnImageRecord(0x4, 8, 95));
  SlotReader& context = walked(tree);
  const std::vector<Kept> memberships = newestFirst(context.records().guildMemberships());
  ASSERT_EQ(2u, memberships.size());
  EXPECT_EQ(tree.recordOffset(2), memberships[0].offset);
  EXPECT_EQ(42, memberships[0].view().s16At(74));
  EXPECT_EQ(tree.recordOffset(0), memberships[1].offset);
  const std::vector<Kept> images = newestFirst(context.records().qbnImages());
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ(tree.recordOffset(3), images[0].offset);
  EXPECT_EQ(95u, images[0].bytes.size());
  EXPECT_EQ(8, images[0].view().u8At(71));
  EXPECT_EQ(tree.recordOffset(1), images[1].offset);
  EXPECT_EQ(4u, context.state().chunkNumber);
}

TEST_F(CollectorTest, ContainersAndTheCart) {
  SlotReader& initial = walked(SaveTree());
  EXPECT_EQ(0xFFFFFFFEu, initial.state().currentContainer);
  EXPECT_EQ(0xFFFFFFFFu, initial.state().previousContainer);
  EXPECT_EQ(0u, initial.state().containerSeen);
  EXPECT_EQ(0u, initial.state().cartContainer);

  struct Step {
    Record record;
    std::uint32_t current, previous, cart;
    std::uint16_t lastNonItemType;
  };
  // Each container record moves current to previous, whatever its type (52, or the third argument
  // where there is one). Only 0x00012714 and 0x0001271D set the cart here; the other containers
  // leave it alone. Items, spells and potions change none of the four columns, while the record of
  // type 0x20 changes only the last one.
  const Step steps[] = {
      {containerRecord(0x00012714), 0x00012714, 0xFFFFFFFE, 0x00012714, 52},
      {containerRecord(0x00012716), 0x00012716, 0x00012714, 0x00012714, 52},
      {itemRecord(0x5, 0x00012716, "Rope"), 0x00012716, 0x00012714, 0x00012714, 52},
      {containerRecord(0x0001271C), 0x0001271C, 0x00012716, 0x00012714, 52},
      {containerRecord(0x0001271D), 0x0001271D, 0x0001271C, 0x0001271D, 52},
      {containerRecord(0x00012715), 0x00012715, 0x0001271D, 0x0001271D, 52},
      {containerRecord(0x00701A20, 0, 44), 0x00701A20, 0x00012715, 0x0001271D, 44},
      {containerRecord(0x00031101, 0, 40), 0x00031101, 0x00701A20, 0x0001271D, 40},
      {containerRecord(0x00700000, 0, 22), 0x00700000, 0x00031101, 0x0001271D, 22},
      {Record(0x20, 50).chunkId(0x99), 0x00700000, 0x00031101, 0x0001271D, 0x20},
      {spellRecord(0x6, 0, "Glow"), 0x00700000, 0x00031101, 0x0001271D, 0x20},
      {potionRecord(0x7, 0, "Tea", 0x0027), 0x00700000, 0x00031101, 0x0001271D, 0x20},
      {containerRecord(0x00012714), 0x00012714, 0x00700000, 0x00012714, 52},
  };
  SaveTree tree;
  for (std::size_t n = 0; n < std::size(steps); ++n) {
    SCOPED_TRACE(n);
    // The tree grows by one record a round and is walked from its start by a new reader, so no
    // state carries over from the round before.
    tree.add(steps[n].record);
    SlotReader& context = walked(tree);
    EXPECT_EQ(steps[n].current, context.state().currentContainer);
    EXPECT_EQ(steps[n].previous, context.state().previousContainer);
    EXPECT_EQ(steps[n].cart, context.state().cartContainer);
    // Stays at 52 even when containers of type 44, 40 and 22 follow: every walk here begins with
    // one of type 52.
    EXPECT_EQ(52u, context.state().containerSeen);
    EXPECT_EQ(steps[n].lastNonItemType, context.state().lastNonItemType);
  }
}

TEST_F(CollectorTest, OriginalClassChoosesThePlayerVariant) {
  struct Case {
    bool originalBefore, originalAfter;
    int race;
    const char* variant;
  };
  // Race 8 gives a vampire with or without an original class record. Race 9 gives a lycanthrope
  // without one, and race 5 does so only when such a record is in the file, before the player or
  // after it.
  const Case cases[] = {
      {false, false, 5, "plain"},   {true, false, 5, "lycanthrope"},
      {true, false, 8, "vampire"},  {false, true, 5, "lycanthrope"},
      {false, true, 8, "vampire"},  {false, false, 9, "lycanthrope"},
      {false, false, 8, "vampire"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " race " + std::to_string(c.race) +
                 (c.originalBefore ? " original class before" : "") +
                 (c.originalAfter ? " original class after" : ""));
    SaveTree tree;
    if (c.originalBefore) tree.add(originalClassRecord(0x1C));
    tree.add(playerRecord("Cyra", "", c.race));
    // The record in between shows that the original class need not follow the player directly.
    if (c.originalAfter) tree.add(Record(0x20, 50)).add(originalClassRecord(0x1C));
    SlotReader& context = walked(tree);
    ASSERT_NE(nullptr, context.player());
    const PlayerRecord* player = context.player();
    const char* variant = dynamic_cast<const VampirePlayerRecord*>(player)       ? "vampire"
                          : dynamic_cast<const LycanthropePlayerRecord*>(player) ? "lycanthrope"
                                                                                 : "plain";
    EXPECT_STREQ(c.variant, variant);
    // A rebuilt record keeps where it came from and its bytes.
    EXPECT_EQ(tree.recordOffset(c.originalBefore ? 1 : 0), player->offset());
    // Chunk numbers count from 1, and a player rebuilt because of a later record keeps its own
    // number, 1, not that of the record that caused it.
    EXPECT_EQ(c.originalBefore ? 2u : 1u, player->chunkNumber());
    EXPECT_EQ(playerRecord("Cyra", "", c.race).bytes(), player->bytes());
  }
}

TEST_F(CollectorTest, SecondPlayerRecordIsIgnored) {
  SaveTree tree;
  tree.add(playerRecord("First")).add(playerRecord("Second"));
  SlotReader& context = walked(tree);
  ASSERT_NE(nullptr, context.player());
  EXPECT_EQ("First", context.player()->view().textAt(71));
  // 29 + 4 + 705 + 4 = 742, which is the 0x2e6 of the message: the first 29 bytes, a length field,
  // the first player's 705 bytes and the second length field.
  ASSERT_EQ(29u + 4 + 705 + 4, tree.recordOffset(1));
  EXPECT_EQ("-- Encountered 2nd player record at 0x2e6--ignoring it.\n", out.str());
}

TEST_F(CollectorTest, BankAccountsAndControlPanelLaterOnesReplace) {
  Record bank = bankAccountsRecord(0x25);
  bankAccount(bank, 0, 100, 7);
  // Type 25 is 0x19, bank accounts, with just 100 bytes. Nothing of the record before it may show
  // through in the copy: bytes 100 to 876 have to come out as zeros.
  Record shortBank = Record(25, 100).set32(71, 55).set32(75, -1).set32(96, 0x01020304);
  SaveTree tree;
  tree.add(controlPanelRecord(0x1, 0x10))
      .add(bank)
      .add(shortBank)
      .add(controlPanelRecord(0x2, 0x20));
  SlotReader& context = walked(tree);
  ASSERT_TRUE(context.records().bankAccounts());
  EXPECT_EQ(tree.recordOffset(2), context.records().bankAccounts()->offset);
  ASSERT_EQ(877u, context.records().bankAccounts()->bytes.size());
  Bytes expected = shortBank.bytes();
  expected.resize(877, 0);  // past a short record's end the copy holds zeros
  EXPECT_EQ(expected, context.records().bankAccounts()->bytes);
  ASSERT_TRUE(context.records().controlPanel());
  EXPECT_EQ(tree.recordOffset(3), context.records().controlPanel()->offset);
  EXPECT_EQ(0x20, context.records().controlPanel()->bytes.at(72));
  EXPECT_FALSE(context.records().controlPanel()->written);
}

TEST_F(CollectorTest, ALongBankAccountsRecordIsCopiedTo877Bytes) {
  // Bytes 877 to 999 are set to 0xEE, so a copy that ran on past 877 would differ from the
  // expected one.
  Record bank = bankAccountsRecord(0x25).resize(1000).fill(877, 123, 0xEE);
  bankAccount(bank, 61, -3, 4);
  SlotReader& context = walked(SaveTree().add(bank));
  ASSERT_TRUE(context.records().bankAccounts());
  EXPECT_EQ(Bytes(bank.bytes().begin(), bank.bytes().begin() + 877),
            context.records().bankAccounts()->bytes);
}

TEST_F(CollectorTest, KeptChunkDataStillBuildsTheObjects) {
  options.keepChunkData = true;
  SaveTree tree;
  tree.add(playerRecord("Dara")).add(guildRecord(0x1, 41)).add(qbnImageRecord(0x2, 3));
  tree.add(originalClassRecord(0x1C));
  SlotReader& context = walked(tree);
  ASSERT_NE(nullptr, context.player());
  EXPECT_EQ("Dara", context.player()->view().textAt(71));
  EXPECT_NE(nullptr, dynamic_cast<const LycanthropePlayerRecord*>(context.player()));
  const std::vector<Kept> memberships = newestFirst(context.records().guildMemberships());
  ASSERT_EQ(1u, memberships.size());
  EXPECT_EQ(41, memberships[0].view().s16At(74));
  const std::vector<Kept> images = newestFirst(context.records().qbnImages());
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ(3, images[0].view().u8At(71));
}

}  // namespace

namespace {

TEST_F(CollectorTest, HandlersAfterOneThatTookTheBytesSeeNone) {
  SaveTree tree;
  tree.add(playerRecord("Eir")).add(Record(0x20, 50));
  writeFile(path(), tree.bytes());
  store::StagedFile saveTree(path(), nullptr, false);
  // Made by hand instead of through walked(), since the handler has to call collect() on this very
  // reader. The reader collects each chunk first, and the handler then hands it the same chunk
  // again.
  SlotReader context(saveTree, platform::BinaryFile::Mode::Read, out, errors, options, nullptr);
  // The second collector sees the player chunk without data: no second player record.
  EXPECT_FALSE(context.walk([&](Chunk& chunk) { return context.collect(chunk); }).ended());
  ASSERT_NE(nullptr, context.player());
  EXPECT_EQ("Eir", context.player()->view().textAt(71));
  EXPECT_EQ("", out.str());
  // Two records, each collected twice: the count goes up with every collect, 2 x 2 = 4.
  EXPECT_EQ(4u, context.state().chunkNumber);
}

}  // namespace
