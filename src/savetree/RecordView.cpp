/*
 * Bounds-checked work on a record's little-endian bytes: the readers cut their range at the
 * record's end, and the put functions edit a buffer in place. Each put asks fitsIn before its
 * first write and returns false with the buffer untouched when the value does not fit, so no value
 * is left half written. The buffer is not grown to make room.
 */
#include "savetree/RecordView.h"

#include <algorithm>
#include <cstring>

namespace savetree {

std::string_view RecordView::textAt(std::size_t offset, std::size_t maxLength) const {
  if (offset >= size_) return {};
  const std::size_t room = std::min(size_ - offset, maxLength);
  const auto* start = data_ + offset;
  // The search covers room, not maxLength, so it stays inside the record; without a zero the text
  // takes all of room.
  const void* zero = std::memchr(start, 0, room);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - start) : room;
  return std::string_view(reinterpret_cast<const char*>(start), length);
}

RecordView RecordView::slice(std::size_t offset, std::size_t length) const {
  if (offset >= size_) return {};
  return RecordView(data_ + offset, std::min(size_ - offset, length));
}

// offset is compared first, since size() - offset would wrap for an offset past the end. In a
// 10-byte buffer, offset 10 fits a count of 0 but not of 1.
static bool fitsIn(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t count) {
  return offset <= bytes.size() && bytes.size() - offset >= count;
}

bool putU8At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t value) {
  if (!fitsIn(bytes, offset, 1)) return false;
  bytes[offset] = value;
  return true;
}

bool putU16At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
  if (!fitsIn(bytes, offset, 2)) return false;
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return true;
}

bool putU32At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  if (!fitsIn(bytes, offset, 4)) return false;
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return true;
}

bool putBytesAt(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::uint8_t* from,
                std::size_t count) {
  if (!fitsIn(bytes, offset, count)) return false;
  // An empty source may come with a null pointer, which memcpy must not be given.
  if (count > 0) std::memcpy(bytes.data() + offset, from, count);
  return true;
}

}  // namespace savetree
