#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "savetree/Chunk.h"
#include "store/SlotWrite.h"

namespace savetree {

/// Frames SAVETREE.DAT into chunks: a 19-byte header, a first entry that is skipped unread,
/// then entries of a 32-bit length and that many record bytes. The walk ends at the end of
/// the file, at the second zero-length entry after the first entry, or at a record that the
/// file does not hold whole.
class ChunkReader {
 public:
  static constexpr std::uint64_t kHeaderBytes = 19;

  /// Reads the slot file of edit (its new content in the slot's edit); writes go into edit.
  ChunkReader(store::StagedFile& edit, platform::BinaryFile::Mode mode,
              const platform::ErrorReporter& errors)
      : edit_(edit), path_(edit.slotFile()), mode_(mode), errors_(errors) {}

  /// The next chunk, or nullptr when the walk is over. Opens the file on its first call; a
  /// file that cannot be opened or read is reported and ends the run (SlotFileUnreadable; see
  /// outcome()).
  Chunk* next();
  /// Whether the reading ended the run.
  platform::Outcome outcome() const { return outcome_; }

  /// Overwrites count bytes at offset with bytes, in the file's new content. A failed write is
  /// reported, the slot's edit abandoned (the files stay as they were) and the run ended
  /// (StoreOrOutputFailed); the walk reads no further. A write in a run that only reads ends it
  /// too.
  platform::Outcome writeBack(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);

  const std::string& path() const { return path_; }
  bool opened() const { return opened_; }
  platform::BinaryFile& stream() { return stream_; }

 private:
  bool open();
  /// Moves to the next entry that holds a record; false when the walk is over.
  bool findRecordEntry();
  /// Reads the record of that entry into chunk_; false when the walk is over.
  bool readRecord();
  /// A record buffer that could not be had: reported, and the chunk holds no bytes.
  void reportFailedAllocation();

  store::StagedFile& edit_;
  std::string path_;
  platform::BinaryFile::Mode mode_;
  const platform::ErrorReporter& errors_;
  platform::Outcome outcome_ = platform::Outcome::goOn();
  platform::BinaryFile stream_;
  bool opened_ = false;
  bool over_ = false;
  std::uint64_t fileSize_ = 0;
  std::int16_t entryCounter_ = 0;
  std::uint32_t entryLength_ = 0;
  Chunk chunk_;
};

}  // namespace savetree
