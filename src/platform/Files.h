#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/Paths.h"
#include "platform/Result.h"

namespace platform {

#ifdef _WIN32
/// A file handle of the system (HANDLE).
using NativeFile = void*;
#else
/// A file descriptor.
using NativeFile = int;
#endif

struct FileStatus;  // platform/FileSystem.h

/// A binary file, over a descriptor (a handle on Windows) and a 64 KiB buffer of its own. It is
/// read and written two ways: as a stream, with one shared read/write position, through the
/// buffer; and at offsets given with each call, positioned reads and writes that see what the
/// stream wrote. Either way the bytes go to the system at explicit offsets, so the buffer
/// always knows which bytes of the file it holds. Every call that can fail returns the system's
/// error with the file's path.
class BinaryFile {
 public:
  enum class Mode {
    Read,       // read-only, the file must exist
    ReadWrite,  // read and write, the file must exist, its content stays
    Create,     // read and write, created or emptied
    CreateNew,  // read and write, a new file readable by its owner only: refused (EEXIST) when
                // any entry has the name, a symlink or a dangling one too
  };

  BinaryFile() = default;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile();

  /// The kinds of file open accepts besides a regular file.
  enum class Kinds {
    Regular,        // Read and ReadWrite: regular files only; Create: anything but a directory
    Any,            // anything but a directory: a pair file may come from a pipe or a device
    RegularNoLink,  // Read and ReadWrite: Regular, and never through a symbolic link (ELOOP):
                    // as the store opens a file it did not make (a backup), or its own again
  };

  /// A directory is refused with EISDIR. With Kinds::Regular or RegularNoLink a file opened for
  /// Read or ReadWrite that is not a regular file (a FIFO, a device, a socket) is refused with
  /// EINVAL, without waiting for a writer or a device; the type checked is that of the file
  /// opened, not of what the path named a moment before.
  Result<void> open(const std::string& path, Mode mode, Kinds kinds = Kinds::Regular);
  bool isOpen() const { return open_; }

  /// Reads up to count bytes; how many were read, fewer only at the end of the file. The bytes
  /// read before a failure are read: the position is past them.
  Result<std::size_t> read(void* into, std::size_t count);
  Result<void> write(const void* from, std::size_t count);
  /// Reads up to count bytes at offset, leaving the position as it is; how many there were
  /// (fewer at the end).
  Result<std::size_t> readAt(std::uint64_t offset, void* into, std::size_t count);
  /// Writes count bytes at offset and flushes them; the position is at offset + count
  /// afterwards. What is buffered for reading keeps its place and takes the written bytes, so
  /// a walk that writes back many records reads on without refilling, and reads what was
  /// written when it comes back to it.
  Result<void> writeAt(std::uint64_t offset, const void* from, std::size_t count);
  Result<void> seek(std::uint64_t offset);
  Result<void> skip(std::uint64_t count);
  /// The read/write position; kept by this object, so asking is cheap.
  std::uint64_t position() const { return position_; }
  /// The file's size.
  Result<std::uint64_t> size();
  bool atEnd() const;
  void clearError();
  Result<void> flush();
  /// Flushes and asks the system to put the bytes on the disk.
  Result<void> sync();
  /// Appends the bytes of source from begin up to end at this file's position, and has the
  /// system start putting them on the disk as they come, so that a later sync has less to
  /// wait for. On Linux the system copies the bytes itself. A failure is of the file that
  /// failed: its path is source's when source failed (or ended, EIO, before end).
  Result<void> copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end);
  /// The same at offset at of this file, every byte given to the system when it returns.
  Result<void> copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end,
                        std::uint64_t at);
  /// Has the system start putting count bytes at offset on the disk (Linux), so that the sync
  /// after has less to wait for; nothing elsewhere.
  void startWriteBack(std::uint64_t offset, std::uint64_t count);
  /// What the system knows of the open file (platform/FileSystem.h).
  Result<FileStatus> status();
  /// Gives the file the owner, group and permission bits of like, as far as the process may
  /// (root editing a user's file; anyone else keeps their own owner), and its modification
  /// time when withTime.
  Result<void> takeAttributes(const FileStatus& like, bool withTime);
  /// Closes the file; fails when the last buffered bytes could not be written, or an earlier
  /// write failed.
  Result<void> close();
  /// The file's path as open was given it.
  const std::string& path() const { return path_; }

 private:
  Result<bool> fill();
  /// copyFrom once both files are known open: the system's own copy where it has one.
  Result<void> copyNative(BinaryFile& source, std::uint64_t begin, std::uint64_t end);
  Result<void> writePending();
  /// The error of a call on a file that is not open.
  SystemError notOpen() const;
  void takeWritten(std::uint64_t offset, const char* bytes, std::size_t count);

  NativeFile file_{};
  bool open_ = false;
  bool positioned_ = true;  // false for a pipe or a character device, read and written in turn
  std::string path_;        // for the fault hook of test builds and the errors
  bool writable_ = false;
  /// Bytes of the file from bufferStart_ on: read ahead, or written and not yet given to the
  /// system (pending_). Big enough that a walk reads the file in few system calls.
  std::unique_ptr<char[]> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferFill_ = 0;
  bool pending_ = false;
  std::uint64_t position_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  /// The error of the last write that failed: close reports it again.
  int failure_ = 0;
};

/// Opens each of the standard descriptors 0, 1 and 2 that is closed on the null device (NUL on
/// Windows), so that no file the run opens later can take its number and receive its text.
/// closed tells which were. Call it first, before anything is opened; fails when the null
/// device cannot be opened.
Result<void> openClosedStandardDescriptors(bool (&closed)[3]);

/// Opens path as a text file for writing, created or emptied: "\n" is written as the platform's
/// line end.
Result<void> openTextOutput(std::ofstream& stream, const std::string& path);
/// Has write write its text to stream, a text output at path, and flushes it; fails when the
/// text could not all be written.
Result<void> writeTextOutput(std::ostream& stream, const std::string& path,
                             const std::function<void(std::ostream&)>& write);
/// Closes stream, opened by openTextOutput on path; fails when what it held could not all be
/// written.
Result<void> closeTextOutput(std::ofstream& stream, const std::string& path);

/// The line end of text files and of standard output as the C runtime writes "\n" in text
/// mode: "\r\n" on Windows, as on DOS; "\n" elsewhere.
const char* textLineEnd();

/// Renames from to to, replacing an existing to; the error is about from. On Windows neither
/// file may be open in this process or another: close every stream on them first.
Result<void> renameReplacing(const std::string& from, const std::string& to);
/// The same with names prepared beforehand: allocates nothing, and so names no path in its
/// error (the caller knows the names).
Result<void> renameReplacing(const PreparedPath& from, const PreparedPath& to);

/// Whole-file helpers for small files. A file longer than maxBytes is not read: EFBIG. The
/// bytes are counted as they come, so a device without end is refused too.
Result<std::string> readWholeFile(const std::string& path, std::size_t maxBytes);

}  // namespace platform
