// The compact store of kept records gives back every record whole, with its offset, in both
// directions, whatever the sizes and the distances between them.
#include "savetree/RecordStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace savetree;

namespace {

struct Kept {
  std::uint64_t offset;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Kept& other) const {
    return offset == other.offset && bytes == other.bytes;
  }
};

std::vector<Kept> visit(const RecordStore& store, bool newest) {
  std::vector<Kept> seen;
  auto take = [&](const KeptRecord& record) {
    seen.push_back(
        {record.offset,
         std::vector<std::uint8_t>(record.view.data(), record.view.data() + record.view.size())});
    return true;
  };
  if (newest) {
    store.newestFirst(take);
  } else {
    store.oldestFirst(take);
  }
  return seen;
}

TEST(RecordStoreTest, EveryRecordComesBackInBothDirections) {
  // Sizes and gaps on both sides of each step of the variable-length numbers (128, 16384),
  // adjacent records (a gap of the 4-byte length field), a gap past 32 bits, and large records
  // handed over among small ones.
  const std::vector<std::size_t> sizes = {1, 127, 128, 16383, 16384, 70000, 0, 5, 9000, 4097};
  const std::vector<std::uint64_t> gaps = {23, 4, 4, 127, 128, 16384, 4, std::uint64_t{1} << 33,
                                           4,  4};
  std::vector<Kept> added;
  RecordStore store;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    Kept record{end + gaps[i], std::vector<std::uint8_t>(sizes[i])};
    for (std::size_t b = 0; b < sizes[i]; ++b)
      record.bytes[b] = static_cast<std::uint8_t>(b * 7 + i);
    // Every other record is handed over: the large ones among them are kept whole.
    if (i % 2 == 0) {
      store.adopt(record.offset, record.bytes);
    } else {
      store.add(record.offset, record.bytes);
    }
    end = record.offset + sizes[i];
    added.push_back(record);
  }
  EXPECT_EQ(added.size(), store.size());
  EXPECT_EQ(added, visit(store, false));
  const std::vector<Kept> reversed(added.rbegin(), added.rend());
  EXPECT_EQ(reversed, visit(store, true));
}

TEST(RecordStoreTest, AVisitStopsWhenAsked) {
  RecordStore store;
  EXPECT_TRUE(store.empty());
  store.add(19 + 10 + 4, std::vector<std::uint8_t>{1});
  store.add(19 + 10 + 4 + 5, std::vector<std::uint8_t>{2});
  store.add(19 + 10 + 4 + 10, std::vector<std::uint8_t>{3});
  std::vector<std::uint8_t> seen;
  store.newestFirst([&](const KeptRecord& record) {
    seen.push_back(record.view.u8At(0));
    return record.view.u8At(0) != 2;
  });
  EXPECT_EQ((std::vector<std::uint8_t>{3, 2}), seen);
}

}  // namespace
