#include "savetree/ChunkReader.h"

#include <cerrno>
#include <new>
#include <ostream>

#include "savetree/RecordView.h"

namespace savetree {

bool ChunkReader::open() {
  opened_ = true;
  platform::Result<void> opened = stream_.open(path_, mode_);
  if (opened) {
    const platform::Result<std::uint64_t> size = stream_.size();
    opened = size ? stream_.seek(kHeaderBytes) : size.error();
    if (size) fileSize_ = *size;
  }
  if (!opened) {
    errors_.reportError(path_, opened.error().number);
    outcome_ = platform::Outcome::end(platform::ExitStatus::SlotFileUnreadable);
    return false;
  }
  entryLength_ = 0;
  chunk_ = Chunk();
  return true;
}

// Called for every chunk: kept in one piece so that the compiler makes no call of each step.
inline bool ChunkReader::findRecordEntry() {
  for (;;) {
    // A skip that fails ends the walk as a short read does.
    if (entryLength_ != 0) {
      if (!stream_.skip(entryLength_).has_value()) return false;
      entryLength_ = 0;
    }
    std::uint8_t field[4];
    const platform::Result<std::size_t> got = stream_.read(field, sizeof field);
    if (!got || *got < sizeof field) {
      if (!got && stream_.position() <= kHeaderBytes) {
        errors_.reportError(path_, got.error().number);
        outcome_ = platform::Outcome::end(platform::ExitStatus::SlotFileUnreadable);
      }
      return false;
    }
    entryLength_ = RecordView(field, sizeof field).u32At(0);
    // A length field must be followed by at least one byte.
    if (stream_.position() >= fileSize_) return false;
    if (entryLength_ != 0 && entryCounter_ > 0) return true;
    const std::int16_t before = entryCounter_;
    ++entryCounter_;
    if (before != 0 && entryCounter_ >= 3) return false;
  }
}

inline bool ChunkReader::readRecord() {
  chunk_.offset = stream_.position();
  chunk_.size = entryLength_;
  // No record is larger than what is left of the file: such an entry ends the walk.
  if (fileSize_ - chunk_.offset < chunk_.size) {
    chunk_.data.reset();
    return false;
  }
  try {
    // The buffer of the last record is reused unless a handler took it; a kept buffer is made
    // exact when it is taken (Chunk::take).
    if (chunk_.data) {
      chunk_.data->resize(chunk_.size);
    } else {
      chunk_.data.emplace(chunk_.size);
    }
  } catch (const std::bad_alloc&) {
    reportFailedAllocation();
    return false;
  }
  const platform::Result<std::size_t> got = stream_.read(chunk_.data->data(), chunk_.size);
  return got && *got == chunk_.size;
}

Chunk* ChunkReader::next() {
  if (over_) return nullptr;
  if ((!opened_ && !open()) || !findRecordEntry() || !readRecord()) {
    over_ = true;
    return nullptr;
  }
  entryLength_ = 0;
  return &chunk_;
}

void ChunkReader::reportFailedAllocation() {
  chunk_.data.reset();
  errors_.reportError("chunk", ENOMEM);
  errors_.err() << "chunk: new char[" << chunk_.size << "] has failed.\n";
}

platform::Outcome ChunkReader::writeBack(std::uint64_t offset, const std::uint8_t* bytes,
                                         std::size_t count) {
  if (edit_.writeAt(offset, bytes, count, errors_)) return platform::Outcome::goOn();
  if (edit_.writable()) {
    // The edit is abandoned: the walk reads no further.
    static_cast<void>(stream_.close());
    over_ = true;
  }
  return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
}

}  // namespace savetree
