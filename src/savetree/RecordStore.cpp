/*
 * Packs records into one byte sequence and walks it from either end. append writes the gap and
 * size field before a record and mirrors them after it; after reads the front pair, before the
 * back pair, and each then steps over the other pair. Offsets are not stored but rebuilt from the
 * gaps, so a cursor's position in the bytes, in the file and among the large records must move
 * together.
 */
#include "savetree/RecordStore.h"

namespace savetree {

namespace {

// Numbers in groups of seven bits, the lowest first; a set high bit means more follow.
void appendForward(std::deque<std::uint8_t>& bytes, std::uint64_t value) {
  // For example, 300 is stored as 0xAC 0x02: the low seven bits, 0x2C, with the high bit set, then
  // 2.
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
  // Ten groups of seven bits are enough for all 64 bits.
  std::uint8_t groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  // The highest group goes first and without the flag, because it is where a backward read stops:
  // 300 is stored as 0x02 0xAC.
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

// The size field holds the size and, in its lowest bit, whether the bytes are a large record
// of their own rather than in the sequence.
void RecordStore::append(std::uint64_t offset, std::size_t size, bool large,
                         const std::uint8_t* bytes) {
  // An offset below lastEnd_ would wrap to a huge gap. After a record at 100 of 50 bytes, one at
  // 154 gets the gap 4.
  const std::uint64_t gap = offset - lastEnd_;
  const std::uint64_t sizeField = (static_cast<std::uint64_t>(size) << 1) | (large ? 1 : 0);
  appendForward(bytes_, gap);
  appendForward(bytes_, sizeField);
  if (!large) bytes_.insert(bytes_.end(), bytes, bytes + size);
  // The order is reversed here, so that a backward read meets the gap first, as a forward read
  // does.
  appendBackward(bytes_, sizeField);
  appendBackward(bytes_, gap);
  lastEnd_ = offset + size;
  ++count_;
}

void RecordStore::add(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) {
  append(offset, size, false, bytes);
}

void RecordStore::adopt(std::uint64_t offset, std::vector<std::uint8_t> bytes) {
  // A record of exactly 4096 bytes still goes into the sequence.
  if (bytes.size() <= kLargeRecordBytes) {
    add(offset, bytes);
    return;
  }
  // Large records are appended in the same order as their size fields, which lets a cursor find
  // them by counting alone.
  large_.push_back(std::move(bytes));
  append(offset, large_.back().size(), true, nullptr);
}

KeptRecord RecordStore::before(Cursor& cursor) const {
  // Nothing here checks for the start of the sequence: the caller's count of records left must do
  // that.
  const std::uint64_t gap = readBackward(bytes_, cursor.at);
  const std::uint64_t sizeField = readBackward(bytes_, cursor.at);
  const std::uint64_t size = sizeField >> 1;
  RecordView view;
  if ((sizeField & 1) != 0) {
    view = RecordView(large_[--cursor.large]);
  } else {
    const std::size_t start = cursor.at - static_cast<std::size_t>(size);
    // A deque is not contiguous, so the bytes are copied out for the view; the next small record
    // overwrites them.
    cursor.buffer.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(cursor.at));
    cursor.at = start;
    view = RecordView(cursor.buffer);
  }
  // The front pair is skipped unread, as its numbers take the same number of bytes in either
  // order.
  cursor.at -= groupsOf(sizeField) + groupsOf(gap);
  // With the end at 157, size 3 and gap 4, the record starts at 154 and the one before it ends at
  // 150.
  const std::uint64_t offset = cursor.end - size;
  cursor.end = offset - gap;
  return KeptRecord{offset, view};
}

KeptRecord RecordStore::after(Cursor& cursor) const {
  const std::uint64_t gap = readForward(bytes_, cursor.at);
  const std::uint64_t sizeField = readForward(bytes_, cursor.at);
  const std::uint64_t size = sizeField >> 1;
  RecordView view;
  if ((sizeField & 1) != 0) {
    view = RecordView(large_[cursor.large++]);
  } else {
    const std::size_t stop = cursor.at + static_cast<std::size_t>(size);
    cursor.buffer.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(cursor.at),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(stop));
    cursor.at = stop;
    view = RecordView(cursor.buffer);
  }
  // This steps over the back pair, to where the next record's gap begins.
  cursor.at += groupsOf(sizeField) + groupsOf(gap);
  const std::uint64_t offset = cursor.end + gap;
  cursor.end = offset + size;
  return KeptRecord{offset, view};
}

}  // namespace savetree
