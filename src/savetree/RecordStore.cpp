#include "savetree/RecordStore.h"

namespace {

// Numbers in groups of seven bits, the lowest first; a set high bit means more follow.
void appendForward(std::deque<std::uint8_t>& bytes, std::uint64_t value) {
  while (value >= 0x80) {
    bytes.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  bytes.push_back(static_cast<std::uint8_t>(value));
}

std::uint64_t readForward(const std::deque<std::uint8_t>& bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = bytes[at++];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

// The same groups in the other order, so that reading backwards meets the lowest first.
void appendBackward(std::deque<std::uint8_t>& bytes, std::uint64_t value) {
  std::uint8_t groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  bytes.push_back(groups[count - 1]);
  for (int i = count - 2; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(groups[i] | 0x80));
}

std::uint64_t readBackward(const std::deque<std::uint8_t>& bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = bytes[--at];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

// How many bytes a number takes either way.
std::size_t groupsOf(std::uint64_t value) {
  std::size_t count = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++count;
  }
  return count;
}

}  // namespace

void RecordStore::add(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) {
  const std::uint64_t gap = offset - lastEnd_;
  appendForward(bytes_, gap);
  appendForward(bytes_, size);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
  appendBackward(bytes_, size);
  appendBackward(bytes_, gap);
  lastEnd_ = offset + size;
  ++count_;
}

KeptRecord RecordStore::before(std::size_t& at, std::uint64_t& end,
                               std::vector<std::uint8_t>& buffer) const {
  const std::uint64_t gap = readBackward(bytes_, at);
  const std::uint64_t size = readBackward(bytes_, at);
  const std::size_t start = at - static_cast<std::size_t>(size);
  buffer.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  at = start - groupsOf(size) - groupsOf(gap);
  const std::uint64_t offset = end - size;
  end = offset - gap;
  return KeptRecord{offset, RecordView(buffer)};
}

KeptRecord RecordStore::after(std::size_t& at, std::uint64_t& end,
                              std::vector<std::uint8_t>& buffer) const {
  const std::uint64_t gap = readForward(bytes_, at);
  const std::uint64_t size = readForward(bytes_, at);
  const std::size_t stop = at + static_cast<std::size_t>(size);
  buffer.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                bytes_.begin() + static_cast<std::ptrdiff_t>(stop));
  at = stop + groupsOf(size) + groupsOf(gap);
  const std::uint64_t offset = end + gap;
  end = offset + size;
  return KeptRecord{offset, RecordView(buffer)};
}
