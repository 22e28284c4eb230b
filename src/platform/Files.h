#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>

namespace platform {

/// A binary file with one shared read/write position. Every failing call leaves errno set
/// to the system's error number, so the caller can report it.
class BinaryFile {
 public:
  enum class Mode {
    Read,       // read-only, the file must exist
    ReadWrite,  // read and write, the file must exist, its content stays
    Create,     // read and write, created or emptied
  };

  BinaryFile() = default;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile();

  /// A directory is refused like a file that cannot be opened.
  bool open(const std::string& path, Mode mode);
  bool isOpen() const { return file_ != nullptr; }

  /// Reads up to count bytes; returns how many were read. Fewer means end of file or a failure.
  std::size_t read(void* into, std::size_t count);
  bool write(const void* from, std::size_t count);
  /// Writes count bytes at offset and flushes them; the position is at offset + count
  /// afterwards. Bytes that end at the current position (a record written back over itself
  /// while the file is read) go to the system directly, and what is buffered for reading
  /// ahead is kept: a walk that writes back many records reads on without refilling.
  bool writeAt(std::uint64_t offset, const void* from, std::size_t count);
  bool seek(std::uint64_t offset);
  bool skip(std::uint64_t count);
  /// The read/write position; kept by this object, so asking is cheap.
  std::uint64_t position();
  /// The file's size, or false when it cannot be taken.
  bool size(std::uint64_t& bytes);
  bool atEnd() const;
  bool failed() const;
  void clearError();
  bool flush();
  /// Flushes and asks the system to put the bytes on the disk.
  bool sync();
  /// Appends the bytes of source from begin up to end at this file's position, and has the
  /// system start putting them on the disk as they come, so that a later sync has less to
  /// wait for. On Linux the system copies the bytes itself. false with errno set on failure;
  /// failedRead then tells whether it was source that failed (or ended before end).
  bool copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end, bool& failedRead);
  /// Closes the file; false when the last buffered bytes could not be written.
  bool close();

 private:
  void positionUnknown() { positionKnown_ = false; }

  std::FILE* file_ = nullptr;
  std::string path_;  // for the fault hook of test builds
  bool writable_ = false;
  /// The stream's buffer: big enough that a walk reads the file in few system calls.
  std::unique_ptr<char[]> buffer_;
  std::uint64_t position_ = 0;
  bool positionKnown_ = false;
  /// The last operation wrote through the stream: its buffer may hold bytes to write.
  bool lastWrote_ = false;
  /// Bytes behind the position were written past the stream: what it buffered of them is
  /// old, so the buffer is dropped before the position moves back.
  bool bufferBehindIsOld_ = false;
};

/// Opens path as a text file for writing, created or emptied: "\n" is written as the platform's
/// line end. False (errno set) when it cannot be opened.
bool openTextOutput(std::ofstream& stream, const std::string& path);

/// The line end of text files and of standard output as the C runtime writes "\n" in text
/// mode: "\r\n" on Windows, as on DOS; "\n" elsewhere.
const char* textLineEnd();

/// Copies from to a temporary name beside to, syncs it and renames it over to, so that to is
/// always either its old content or the whole copy. errno is set on failure.
bool copyFileDurably(const std::string& from, const std::string& to);

/// Gives the file at from the second name to, replacing an existing to: a hard link made under
/// a temporary name beside to and renamed over it, so no byte is copied. Where the file system
/// has no hard links, a durable copy as copyFileDurably makes. errno is set on failure.
bool linkOrCopyDurably(const std::string& from, const std::string& to);

/// Renames from to to, replacing an existing to; false with errno set on failure. On Windows
/// neither file may be open in this process or another: close every stream on them first.
bool renameReplacing(const std::string& from, const std::string& to);

/// Removes the file; false (errno set) when it cannot be removed.
bool removeFile(const std::string& path);

/// Whole-file helpers for small files. A file longer than maxBytes is not read: false, with
/// errno EFBIG. The bytes are counted as they come, so a device without end is refused too.
bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes);

}  // namespace platform
