#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace savetree {

/// A read-only window on one record's bytes. Reads past the end give 0 and texts stop at the
/// record's end, so a damaged record never makes a reader leave its buffer.
class RecordView {
 public:
  RecordView() = default;
  RecordView(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  explicit RecordView(const std::vector<std::uint8_t>& bytes)
      : data_(bytes.data()), size_(bytes.size()) {}

  std::size_t size() const { return size_; }
  const std::uint8_t* data() const { return data_; }

  /// True when the bytes from offset to offset + length all lie inside the record.
  bool fits(std::size_t offset, std::size_t length) const {
    return offset <= size_ && size_ - offset >= length;
  }

  std::uint8_t u8At(std::size_t offset) const { return offset < size_ ? data_[offset] : 0; }
  std::int8_t s8At(std::size_t offset) const { return static_cast<std::int8_t>(u8At(offset)); }
  // A value that lies whole inside the record is read with one check (the common case, and
  // one load once compiled); one that runs past the end gets 0 for each missing byte.
  std::uint16_t u16At(std::size_t offset) const {
    if (fits(offset, 2)) {
      return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
    }
    return u8At(offset);  // the high byte lies past the end
  }
  std::int16_t s16At(std::size_t offset) const { return static_cast<std::int16_t>(u16At(offset)); }
  std::uint32_t u32At(std::size_t offset) const {
    if (fits(offset, 4)) return littleU32(data_ + offset);
    if (offset >= size_) return 0;  // so that offset + 1 cannot wrap around
    return static_cast<std::uint32_t>(u8At(offset) | u8At(offset + 1) << 8 |
                                      u8At(offset + 2) << 16);
  }
  std::int32_t s32At(std::size_t offset) const { return static_cast<std::int32_t>(u32At(offset)); }
  /// N consecutive 32-bit values from offset, each as u32At reads it; a table that lies whole
  /// inside the record is read with one check.
  template <std::size_t N>
  std::array<std::uint32_t, N> u32sAt(std::size_t offset) const {
    std::array<std::uint32_t, N> values;
    if (fits(offset, 4 * N)) {
      for (std::size_t i = 0; i < N; ++i) values[i] = littleU32(data_ + offset + 4 * i);
    } else {
      for (std::size_t i = 0; i < N; ++i) {
        const std::size_t at = offset + 4 * i;
        values[i] = at >= offset ? u32At(at) : 0;  // an offset that wraps around lies past the end
      }
    }
    return values;
  }

  /// The zero-terminated text at offset, at most maxLength bytes; it ends at the record's end.
  std::string_view textAt(std::size_t offset, std::size_t maxLength = SIZE_MAX) const;

  /// The bytes from offset, at most length of them; never past the end.
  RecordView slice(std::size_t offset, std::size_t length) const;

 private:
  static std::uint32_t littleU32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
           static_cast<std::uint32_t>(bytes[3]) << 24;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// In-place edits of a record buffer. Each checks bounds by subtracting, so the check cannot
// overflow, and writes nothing when the value does not fit.
bool putU8At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t value);
bool putU16At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
bool putU32At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
bool putBytesAt(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::uint8_t* from,
                std::size_t count);

/// The same edit on a fixed-size record (a faction record).
template <std::size_t N>
bool putU16At(std::array<std::uint8_t, N>& bytes, std::size_t offset, std::uint16_t value) {
  if (offset > N || N - offset < 2) return false;
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return true;
}

}  // namespace savetree
