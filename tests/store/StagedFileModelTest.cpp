// The new file of an edit in place against a model: random writes through StagedFile (in file
// order and behind it, overlapping, past the old end, their offsets and ends around the stream
// buffer's size, the direct copy's threshold and the ends of the writes before) leave the new
// file holding what the same writes leave in a plain byte vector.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "store/SlotWrite.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
// The new file's stream buffer and the shortest run of old bytes the system copies itself.
constexpr std::uint64_t kBuffer = kMiB;
constexpr std::uint64_t kDirectCopy = 4 * kMiB;

struct Write {
  std::uint64_t offset;
  Bytes bytes;
};

std::string describe(const std::vector<Write>& writes) {
  std::ostringstream text;
  for (const Write& write : writes) text << " " << write.offset << "+" << write.bytes.size();
  return text.str();
}

// What the writes leave in a file of these bytes when each is made in place.
Bytes modelOf(Bytes bytes, const std::vector<Write>& writes) {
  for (const Write& write : writes) {
    if (write.bytes.empty()) continue;  // a write of nothing changes nothing
    const std::uint64_t end = write.offset + write.bytes.size();
    if (end > bytes.size()) bytes.resize(end, 0);
    std::copy(write.bytes.begin(), write.bytes.end(), bytes.begin() + write.offset);
  }
  return bytes;
}

class WriteMaker {
 public:
  WriteMaker(unsigned seed, std::uint64_t originalSize) : random_(seed), size_(originalSize) {
    anchors_ = {0,           kBuffer, 2 * kBuffer, 3 * kBuffer, kDirectCopy, kDirectCopy + kBuffer,
                originalSize};
  }

  Write next() {
    const std::uint64_t count = size();
    // A place near a buffer boundary, the old end or an earlier write's start or end, or any
    // place in the file and a little past it.
    std::uint64_t at = 0;
    if (pick(3) != 0) {
      const std::int64_t near = static_cast<std::int64_t>(anchors_[pick(anchors_.size())]) +
                                static_cast<std::int64_t>(pick(7)) - 3;
      at = static_cast<std::uint64_t>(std::max<std::int64_t>(0, near));
    } else {
      at = pick(size_ + kBuffer + 1);
    }
    // That place is the write's start, or its end.
    std::uint64_t offset = at;
    if (pick(2) == 0) offset = at >= count ? at - count : 0;
    Write write{offset, Bytes(count)};
    // Bytes unlike the old file's, and unlike those of a write one byte off.
    const std::uint64_t base = random_();
    for (std::size_t i = 0; i < count; ++i) {
      write.bytes[i] = static_cast<std::uint8_t>((base + i * 3) | 1);
    }
    anchors_.push_back(offset);
    anchors_.push_back(offset + count);
    return write;
  }

 private:
  std::uint64_t pick(std::uint64_t bound) { return random_() % bound; }

  std::uint64_t size() {
    static constexpr std::uint64_t kSizes[] = {
        0,    1,     2,           3,       178,         4095,           4096,
        4097, 65536, kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer + 3};
    if (pick(4) == 0) return 1 + pick(1 << 16);
    return kSizes[pick(sizeof kSizes / sizeof kSizes[0])];
  }

  std::mt19937_64 random_;
  std::uint64_t size_;
  std::vector<std::uint64_t> anchors_;
};

// The offset of the first byte where the two differ; the shorter one's size when one begins the
// other.
std::size_t firstDifference(const Bytes& expected, const std::string& written) {
  std::size_t at = 0;
  while (at < expected.size() && at < written.size() &&
         expected[at] == static_cast<std::uint8_t>(written[at])) {
    ++at;
  }
  return at;
}

std::string readAll(const fs::path& path) {
  const platform::Result<std::string> bytes = platform::readWholeFile(path.string(), 64 * kMiB);
  return bytes ? *bytes : "<unreadable>";
}

TEST(StagedFileModelTest, RandomWritesLeaveTheBytesOfTheModel) {
  fixture::TempDir temp;
  std::ostringstream out;
  std::ostringstream err;
  const platform::ErrorReporter errors(out, err);
  // Sizes on either side of the buffer, and past the direct copy's threshold.
  const std::uint64_t originalSizes[] = {
      0, 5, kBuffer - 1, kBuffer + 1, 2 * kBuffer + 5, kDirectCopy + kBuffer + 7};
  unsigned seed = 0;
  for (const std::uint64_t originalSize : originalSizes) {
    const fs::path path = temp.path() / "SAVETREE.DAT";
    Bytes original(originalSize);
    for (std::size_t i = 0; i < original.size(); ++i) {
      original[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 11));
    }
    fixture::writeFile(path, original);
    for (int run = 0; run < 32; ++run, ++seed) {
      WriteMaker maker(seed, originalSize);
      std::vector<Write> writes;
      const int count = 1 + static_cast<int>(seed % 7);
      for (int i = 0; i < count; ++i) writes.push_back(maker.next());
      SCOPED_TRACE("seed " + std::to_string(seed) + ", old size " + std::to_string(originalSize) +
                   ", writes" + describe(writes));

      store::StagedFile file(path.string());
      for (const Write& write : writes) {
        ASSERT_TRUE(file.writeAt(write.offset, write.bytes.data(), write.bytes.size(), errors))
            << err.str();
      }
      const Bytes expected = modelOf(original, writes);
      if (!file.changed()) {
        EXPECT_EQ(expected, original) << "no new file, yet the writes change bytes";
        continue;
      }
      ASSERT_TRUE(file.finish(errors)) << err.str();
      const std::string written = readAll(file.temporary());
      EXPECT_EQ(expected.size(), written.size());
      EXPECT_EQ(expected.size(), firstDifference(expected, written))
          << "the first byte that differs";
      const std::string temporary = file.temporary();
      file.abandon();
      EXPECT_FALSE(fs::exists(temporary));
      EXPECT_EQ(std::string(original.begin(), original.end()), readAll(path));
    }
  }
  EXPECT_EQ("", err.str());
}

}  // namespace
