#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "savetree/RecordView.h"

namespace savetree {

/// One record of SAVETREE.DAT in memory: the entry's length, the record bytes and the file
/// offset of its byte 0. A handler that keeps the bytes takes them; handlers after it on the
/// list then see a chunk without data.
struct Chunk {
  std::uint32_t size = 0;
  std::uint64_t offset = 0;
  std::optional<std::vector<std::uint8_t>> data;

  bool hasData() const { return data.has_value(); }
  RecordView view() const { return data ? RecordView(*data) : RecordView(); }
  std::uint8_t type() const { return view().u8At(0); }
  /// Hands the bytes over; the chunk holds none afterwards. The reader reuses one buffer for
  /// the records that nobody keeps, so a kept one may have room to spare: it is given back.
  std::vector<std::uint8_t> take() {
    std::vector<std::uint8_t> bytes = std::move(*data);
    data.reset();
    bytes.shrink_to_fit();
    return bytes;
  }
};

}  // namespace savetree
