#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "savetree/RecordView.h"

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
/// more than its chunk in the file (five bytes for a record of one byte, as on disk).
class RecordStore {
 public:
  /// Keeps a copy of the record at offset, which lies after every record kept before it.
  void add(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size);
  void add(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    add(offset, bytes.data(), bytes.size());
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  /// Visits the records, the last kept first, until visit returns false.
  template <class Visit>
  void newestFirst(Visit visit) const {
    std::vector<std::uint8_t> buffer;
    std::size_t at = bytes_.size();
    std::uint64_t end = lastEnd_;
    for (std::size_t left = count_; left > 0; --left) {
      const KeptRecord record = before(at, end, buffer);
      if (!visit(record)) return;
    }
  }

  /// Visits the records in file order until visit returns false.
  template <class Visit>
  void oldestFirst(Visit visit) const {
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0;
    std::uint64_t end = 0;
    for (std::size_t left = count_; left > 0; --left) {
      const KeptRecord record = after(at, end, buffer);
      if (!visit(record)) return;
    }
  }

 private:
  /// The record whose last byte of the sequence is before at, and whose file bytes end at end;
  /// both move back to the record before it. Its bytes are copied into buffer.
  KeptRecord before(std::size_t& at, std::uint64_t& end, std::vector<std::uint8_t>& buffer) const;
  /// The record that starts at at, after a record whose file bytes end at end; both move on.
  KeptRecord after(std::size_t& at, std::uint64_t& end, std::vector<std::uint8_t>& buffer) const;

  // A deque grows without copying what it holds and wastes little: the store never takes
  // twice its size, as a growing vector would while it moves.
  std::deque<std::uint8_t> bytes_;
  std::uint64_t lastEnd_ = 0;  // where the file bytes of the newest record end
  std::size_t count_ = 0;
};
