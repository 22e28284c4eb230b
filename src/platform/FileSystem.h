#pragma once
// The file system calls of the write protocol: hard links, removal, directory syncs and file
// status (its files are BinaryFile, platform/Files.h). Every call that can lose data asks the
// fault hook of test builds first; every call that can fail returns the system's error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Result.h"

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

/// The status of the entry path names itself (a symlink is not followed); ENOENT when there is
/// none.
Result<FileStatus> statusOf(const std::string& path);

/// True when both statuses are of the same file (two names of one inode).
bool sameFile(const FileStatus& a, const FileStatus& b);

/// Gives the file existing the second name name; never replaces an entry (EEXIST), never
/// follows a symlink at either. The error is about name.
Result<void> makeHardLink(const std::string& existing, const std::string& name);

/// True for the errors of a file system, or a pair of directories, that cannot hold two names
/// of one file: a copy has to do.
bool linksUnsupported(int error);

/// Removes the name path (a symlink itself, never its target); done when there is no such name.
Result<void> removeName(const std::string& path);
/// The same with the name prepared beforehand: allocates nothing, and so names no path in its
/// error (the caller knows the name).
Result<void> removeName(const PreparedPath& path);

/// Puts the directory's entries on the disk (renames, new and removed names). Does nothing on
/// Windows, where the file system keeps them itself.
Result<void> syncDirectory(const std::string& directory);

/// The directory part of path ("." when it has none), without a trailing separator.
std::string directoryOf(const std::string& path);
/// The last component of path.
std::string fileNameOf(const std::string& path);
/// directory and name joined by the platform's separator.
std::string joinPath(const std::string& directory, const std::string& name);
/// path made absolute, its symlinks (also of the directories on the way) resolved.
Result<std::string> resolvedPath(const std::string& path);
/// The names in directory (without "." and ".."); empty when it cannot be read.
std::vector<std::string> directoryEntries(const std::string& directory);

/// Copies the file at from to a new file at to, synced, with the attributes and the
/// modification time of from. Never replaces an entry at to. The error is about the file that
/// failed.
Result<void> copyToNewFile(const std::string& from, const std::string& to);

/// True when the files at a and b hold the same bytes: two names of one file, or equal copies.
/// Each is opened with BinaryFile::Kinds::RegularNoLink: a link or a special file holds no bytes
/// to compare.
bool sameContents(const std::string& a, const std::string& b);

/// Three letters that are new for each call of the process: "T" and two hexadecimal digits,
/// for the 8.3 names of temporary files ("T3F").
std::string temporaryExtension();

}  // namespace platform
