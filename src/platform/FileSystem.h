#pragma once
// The file system calls of the write protocol: hard links, removal, directory syncs and file
// status (its files are BinaryFile, platform/Files.h). Every call that can lose data asks the
// fault hook of test builds first; every failing call leaves errno set.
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
/// Each is opened with BinaryFile::Kinds::RegularNoLink: a link or a special file holds no bytes
/// to compare.
bool sameContents(const std::string& a, const std::string& b);

/// Three letters that are new for each call of the process: "T" and two hexadecimal digits,
/// for the 8.3 names of temporary files ("T3F").
std::string temporaryExtension();

}  // namespace platform
