#pragma once
// The system calls of the write protocol: files made exclusively and never through an existing
// name, hard links, removal, directory syncs and file status. Every call that can lose data
// asks the fault hook of test builds first; every failing call leaves errno set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Paths.h"

namespace platform {

/// What the protocol needs to know of a file: which one it is, and what a file that replaces it
/// must keep.
struct FileStatus {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  unsigned mode = 0;  // the permission bits
  unsigned owner = 0;
  unsigned group = 0;
  std::int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  bool regular = false;
  bool symlink = false;
};

/// The status of the entry path names itself (a symlink is not followed); false with errno set
/// (ENOENT when there is none).
bool statusOf(const std::string& path, FileStatus& status);

/// True when both statuses are of the same file (two names of one inode).
bool sameFile(const FileStatus& a, const FileStatus& b);

/// A file of the protocol, read and written at offsets: a descriptor on POSIX, a handle on
/// Windows. Closed when it goes out of scope.
class SystemFile {
 public:
  SystemFile() = default;
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;
  ~SystemFile();

  /// Makes a new file at path, readable and writable by its owner only; refuses (EEXIST) when
  /// any entry has that name, a symlink or a dangling one too.
  [[nodiscard]] bool create(const std::string& path);
  /// Opens an existing file for reading.
  [[nodiscard]] bool openForReading(const std::string& path);
  /// Opens an existing regular file for reading, as the store opens a file it did not make
  /// (a backup): never through a symbolic link (ELOOP), and anything else refused at once (a
  /// FIFO or a device EINVAL, a directory EISDIR), without waiting for a writer or a device.
  /// The type checked is that of the file opened. Defined in FileOpening.cpp.
  [[nodiscard]] bool openRegular(const std::string& path);
  /// Opens an existing file for writing, never through a symlink (ELOOP).
  [[nodiscard]] bool openForWriting(const std::string& path);
  bool isOpen() const;
  const std::string& path() const { return path_; }

  /// Reads up to count bytes at offset; got is how many there were (fewer at the end).
  [[nodiscard]] bool readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got);
  [[nodiscard]] bool writeAt(std::uint64_t offset, const void* from, std::size_t count);
  /// Copies the bytes of source from begin up to end to offset at of this file. On Linux the
  /// system copies them itself and starts putting them on the disk as they come, so that the
  /// sync after has less to wait for. failedRead tells whether source failed or ended early.
  [[nodiscard]] bool copyFrom(SystemFile& source, std::uint64_t begin, std::uint64_t end,
                              std::uint64_t at, bool& failedRead);
  [[nodiscard]] bool status(FileStatus& status);
  /// Has the system start putting count bytes at offset on the disk (Linux), so that the sync
  /// after has less to wait for; nothing elsewhere.
  void startWriteBack(std::uint64_t offset, std::uint64_t count);
  /// Gives the file the owner, group and permission bits of like, as far as the process may
  /// (root editing a user's file; anyone else keeps their own owner), and its modification
  /// time when withTime.
  [[nodiscard]] bool takeAttributes(const FileStatus& like, bool withTime);
  [[nodiscard]] bool sync();
  [[nodiscard]] bool close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::string path_;
};

/// Gives the file existing the second name name; never replaces an entry (EEXIST), never
/// follows a symlink at either.
[[nodiscard]] bool makeHardLink(const std::string& existing, const std::string& name);

/// True for the errors of a file system, or a pair of directories, that cannot hold two names
/// of one file: a copy has to do.
bool linksUnsupported(int error);

/// Removes the name path (a symlink itself, never its target); true when there is no such name.
[[nodiscard]] bool removeName(const std::string& path);
/// The same with the name prepared beforehand: allocates nothing.
[[nodiscard]] bool removeName(const PreparedPath& path);

/// Puts the directory's entries on the disk (renames, new and removed names). Does nothing on
/// Windows, where the file system keeps them itself.
[[nodiscard]] bool syncDirectory(const std::string& directory);

/// The directory part of path ("." when it has none), without a trailing separator.
std::string directoryOf(const std::string& path);
/// The last component of path.
std::string fileNameOf(const std::string& path);
/// directory and name joined by the platform's separator.
std::string joinPath(const std::string& directory, const std::string& name);
/// path made absolute, its symlinks (also of the directories on the way) resolved; false with
/// errno set when it cannot be resolved.
[[nodiscard]] bool resolvedPath(const std::string& path, std::string& resolved);
/// The names in directory (without "." and ".."); empty when it cannot be read.
std::vector<std::string> directoryEntries(const std::string& directory);

/// Copies the file at from to a new file at to, synced, with the attributes and the
/// modification time of from. Never replaces an entry at to.
[[nodiscard]] bool copyToNewFile(const std::string& from, const std::string& to);

/// True when the files at a and b hold the same bytes: two names of one file, or equal copies.
/// Each is opened by SystemFile::openRegular: a link or a special file holds no bytes to compare.
bool sameContents(const std::string& a, const std::string& b);

/// Three letters that are new for each call of the process: "T" and two hexadecimal digits,
/// for the 8.3 names of temporary files ("T3F").
std::string temporaryExtension();

}  // namespace platform
