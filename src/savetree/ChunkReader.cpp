#include "savetree/ChunkReader.h"

#include <new>
#include <ostream>

#include "savetree/RecordView.h"

bool ChunkReader::open() {
  opened_ = true;
  if (!stream_.open(path_, mode_) || !stream_.size(fileSize_) || !stream_.seek(kHeaderBytes)) {
    errors_.reportError(path_);
    outcome_ = platform::Outcome::end(3);
    return false;
  }
  entryLength_ = 0;
  chunk_ = Chunk();
  return true;
}

Chunk* ChunkReader::next() {
  if (over_) return nullptr;
  if (!opened_ && !open()) {
    over_ = true;
    return nullptr;
  }
  for (;;) {
    if (entryLength_ != 0) {
      const bool skipped = stream_.skip(entryLength_);
      entryLength_ = 0;
      if (!skipped) {  // as a read that fails there: the walk is over
        over_ = true;
        return nullptr;
      }
    }
    std::uint8_t field[4];
    const std::size_t got = stream_.read(field, sizeof field);
    if (got < sizeof field) {
      if (stream_.failed() && stream_.position() <= kHeaderBytes) {
        errors_.reportError(path_);
        outcome_ = platform::Outcome::end(3);
      }
      over_ = true;
      return nullptr;
    }
    entryLength_ = RecordView(field, sizeof field).u32At(0);
    const std::uint64_t here = stream_.position();
    // A length field must be followed by at least one byte.
    if (here >= fileSize_) {
      over_ = true;
      return nullptr;
    }
    if (entryLength_ != 0 && entryCounter_ > 0) break;
    const std::int16_t before = entryCounter_;
    ++entryCounter_;
    if (before != 0 && entryCounter_ >= 3) {
      over_ = true;
      return nullptr;
    }
  }
  chunk_.offset = stream_.position();
  chunk_.size = entryLength_;
  // No record is larger than what is left of the file: such an entry ends the walk.
  if (fileSize_ - chunk_.offset < chunk_.size) {
    chunk_.data.reset();
    over_ = true;
    return nullptr;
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
    chunk_.data.reset();
    errors_.reportError("chunk");
    errors_.err() << "chunk: new char[" << chunk_.size << "] has failed.\n";
    over_ = true;
    return nullptr;
  }
  if (stream_.read(chunk_.data->data(), chunk_.size) < chunk_.size) {
    over_ = true;
    return nullptr;
  }
  entryLength_ = 0;
  return &chunk_;
}

platform::Outcome ChunkReader::writeBack(std::uint64_t offset, const std::uint8_t* bytes,
                                         std::size_t count) {
  if (edit_.writeAt(stream_, offset, bytes, count)) return platform::Outcome::goOn();
  // A failed backup leaves the file open and unchanged; a failed write has closed it.
  if (!stream_.isOpen()) over_ = true;  // the walk reads no further from the closed file
  return platform::Outcome::end(4);
}
