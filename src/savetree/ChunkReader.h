#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Files.h"
#include "savetree/Chunk.h"

class SlotContext;

/// Frames SAVETREE.DAT into chunks: a 19-byte header, a first entry that is skipped unread,
/// then entries of a 32-bit length and that many record bytes. The walk ends at the end of
/// the file, at the second zero-length entry after the first entry, or at a record that the
/// file does not hold whole.
class ChunkReader {
 public:
  static constexpr std::uint64_t kHeaderBytes = 19;

  ChunkReader(SlotContext& owner, std::string path, platform::BinaryFile::Mode mode)
      : owner_(owner), path_(std::move(path)), mode_(mode) {}

  /// The next chunk, or nullptr when the walk is over. Opens the file on its first call; a
  /// file that cannot be opened or read is reported and ends the run with status 3.
  Chunk* next();

  /// Overwrites count bytes at offset with bytes, through the slot's backup: the first write
  /// of a run keeps the file as it was beside it. A failed write is reported, the file put
  /// back from its backup and the run ended with status 4; the result is then false.
  bool writeBack(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);

  const std::string& path() const { return path_; }
  bool opened() const { return opened_; }
  platform::BinaryFile& stream() { return stream_; }

 private:
  bool open();

  SlotContext& owner_;
  std::string path_;
  platform::BinaryFile::Mode mode_;
  platform::BinaryFile stream_;
  bool opened_ = false;
  bool over_ = false;
  std::uint64_t fileSize_ = 0;
  std::int16_t entryCounter_ = 0;
  std::uint32_t entryLength_ = 0;
  Chunk chunk_;
};
