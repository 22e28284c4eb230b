// A run started with standard input, output or error closed: the descriptors are opened on the
// null device first, so no slot file takes their number and receives the run's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using namespace fixture;

constexpr std::uint32_t kInventory = 0x00012714;

// A player with one used cuirass: "-r" writes its uses back into SAVETREE.DAT.
struct RepairableSlot : TreeSlot {
  RepairableSlot() : TreeSlot(records()) {}
  static std::vector<Record> records() {
    std::vector<Record> records{playerRecord("Aldric Vane")};
    for (int n = 1; n < 56; ++n) records.push_back(Record(0x0C, 2).set8(1, n));
    records.push_back(itemRecord(0x39, kInventory, "Cuirass").set16(115, 800).set16(117, 1000));
    return records;
  }
  SkryResult run(std::vector<std::string> arguments, std::vector<int> closed = {}) const {
    SkryInvocation invocation;
    invocation.closedDescriptors = std::move(closed);
    return TreeSlot::run(std::move(arguments), invocation);
  }
};

// text with every mention of one slot's directory replaced by another's.
std::string movedTo(std::string text, const RepairableSlot& from, const RepairableSlot& to) {
  const std::string old = from.root().string();
  const std::string now = to.root().string();
  for (std::size_t at = text.find(old); at != std::string::npos; at = text.find(old, at)) {
    text.replace(at, old.size(), now);
    at += now.size();
  }
  return text;
}

// With standard output closed the run fails before it opens a file (the report could go
// nowhere), with its error on standard error when that is open.
TEST(StandardDescriptorsTest, ClosedStandardOutputFailsAndChangesNoFile) {
  // node, which runs the WebAssembly build in place of the native one, opens closed standard
  // descriptors on the null device itself before the program starts.
  if (std::getenv("SKRY_TEST_PROGRAM") != nullptr)
    GTEST_SKIP() << "no closed descriptor under node";
  {
    RepairableSlot open;  // the same run with standard output open does write
    const FileSnapshot before = open.snapshot();
    EXPECT_EQ(0, open.run({"-r", "0"}).status);
    EXPECT_NE(before, open.snapshot());
  }
  const std::vector<std::vector<int>> closedSets{{1}, {0, 1}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closedSets) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    RepairableSlot slot;
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({"-r", "0"}, closed);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ("", result.out);
    const bool errorOpen = closed.back() != 2;
    EXPECT_EQ(errorOpen ? "skry(9) Bad file descriptor\n" : "", result.err);
    EXPECT_EQ(before, slot.snapshot());
  }
}

// With standard error (or input) closed the run goes on as with them open: the error of the
// unreadable pair file reaches no file, and standard output says what it always says.
TEST(StandardDescriptorsTest, ClosedStandardErrorOrInputTakesNoTextIntoTheSlot) {
  RepairableSlot reference;
  const std::string missing = "@" + (reference.root() / "nonexistent").string();
  const SkryResult expected = reference.run({"-p", "0", missing});
  ASSERT_NE(std::string::npos, expected.out.find("-- Errors encountered; player not updated.\n"));
  ASSERT_NE("", expected.err);
  const std::vector<std::vector<int>> closedSets{{2}, {0}, {0, 2}};
  for (const std::vector<int>& closed : closedSets) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    RepairableSlot slot;
    const std::string pairFile = "@" + (slot.root() / "nonexistent").string();
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({"-p", "0", pairFile}, closed);
    EXPECT_EQ(expected.status, result.status);
    EXPECT_EQ(movedTo(expected.out, reference, slot), result.out);
    const bool errorOpen = closed.back() != 2;
    EXPECT_EQ(errorOpen ? movedTo(expected.err, reference, slot) : "", result.err);
    EXPECT_EQ(before, slot.snapshot());
  }
}

}  // namespace
