#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "savetree/RecordView.h"

namespace savetree {

/// One record as the store gives it back: its file offset and a view of its bytes, valid
/// until the visit moves on to the next record.
struct KeptRecord {
  std::uint64_t offset = 0;
  RecordView view;
};

/// Records of one kind kept for after the walk (guild memberships, Qbn images), compactly, so
/// that what a run keeps never outgrows the file: one byte sequence holds every record with
/// its size and its distance from the end of the record before, as variable-length numbers
/// both before and after its bytes, so that it is read in either direction. A record takes no
/// more than its chunk in the file (five bytes for a record of one byte, as on disk). A large
/// record handed over whole is kept as it came, without a copy beside the walk's buffer.
class RecordStore {
 public:
  /// Records of more bytes than this are worth their own allocation.
  static constexpr std::size_t kLargeRecordBytes = 4096;

  /// Keeps a copy of the record at offset, which lies after every record kept before it.
  void add(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size);
  void add(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    add(offset, bytes.data(), bytes.size());
  }
  /// As add, taking the bytes over (a large record keeps its buffer).
  void adopt(std::uint64_t offset, std::vector<std::uint8_t> bytes);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  /// Visits the records, the last kept first, until visit returns false.
  template <class Visit>
  void newestFirst(Visit visit) const {
    Cursor cursor{bytes_.size(), lastEnd_, large_.size(), {}};
    for (std::size_t left = count_; left > 0; --left) {
      const KeptRecord record = before(cursor);
      if (!visit(record)) return;
    }
  }

  /// Visits the records in file order until visit returns false.
  template <class Visit>
  void oldestFirst(Visit visit) const {
    Cursor cursor{0, 0, 0, {}};
    for (std::size_t left = count_; left > 0; --left) {
      const KeptRecord record = after(cursor);
      if (!visit(record)) return;
    }
  }

 private:
  /// A place between two records: in the byte sequence, in the file (where the record before
  /// ends) and among the large records. The bytes of the record visited last are in buffer.
  struct Cursor {
    std::size_t at;
    std::uint64_t end;
    std::size_t large;
    std::vector<std::uint8_t> buffer;
  };
  /// The record before the cursor, which moves back over it.
  KeptRecord before(Cursor& cursor) const;
  /// The record after the cursor, which moves on over it.
  KeptRecord after(Cursor& cursor) const;
  void append(std::uint64_t offset, std::size_t size, bool large, const std::uint8_t* bytes);

  // A deque grows without copying what it holds and wastes little: the store never takes
  // twice its size, as a growing vector would while it moves.
  std::deque<std::uint8_t> bytes_;
  std::vector<std::vector<std::uint8_t>> large_;
  std::uint64_t lastEnd_ = 0;  // where the file bytes of the newest record end
  std::size_t count_ = 0;
};

}  // namespace savetree
