/*
 * Splits and joins paths, compares files by identity and by content, copies a file to a new name
 * and makes short random extensions. The copy and the comparison run on BinaryFile objects, whose
 * destructors close whatever an early return leaves open. The bodies that differ between systems
 * are included at the end.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <new>
#include <random>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace platform {

bool sameFile(const FileStatus& a, const FileStatus& b) {
  // An inode number is unique only within its device, so both have to match.
  return a.device == b.device && a.inode == b.inode;
}

std::string directoryOf(const std::string& path) {
  const std::size_t separator = lastPathSeparator(path);
  if (separator == std::string::npos) return ".";
  // Separators doubled before the name belong to neither; the root keeps its one.
  const std::size_t end = path.find_last_not_of(pathSeparators(), separator);
  // For "a//b" the last separator is at 2 and the last other character at 0, which gives "a"; "/b"
  // has no other character, so "/" is kept.
  return end == std::string::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t separator = lastPathSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string joinPath(const std::string& directory, const std::string& name) {
  // A separator here would turn a relative name into one at the root.
  if (directory.empty()) return name;
  if (isPathSeparator(directory.back())) return directory + name;
  return directory + pathSeparator() + name;
}

Result<void> copyToNewFile(const std::string& from, const std::string& to) {
  BinaryFile source;
  if (Result<void> opened = source.open(from, BinaryFile::Mode::Read, BinaryFile::Kinds::Any);
      !opened) {
    return opened;
  }
  // Asked of the open file, so size and attributes are those of the file being read even if its
  // name changes hands meanwhile.
  const Result<FileStatus> status = source.status();
  if (!status) return status.error();
  const PreparedPath made(to);  // before the file exists: removing it allocates nothing
  BinaryFile target;
  // A refused open returns without the removal below: the entry at to may be another's.
  if (Result<void> opened = target.open(to, BinaryFile::Mode::CreateNew); !opened) return opened;
  Result<void> copied;
  try {
    copied = target.copyFrom(source, 0, status->size, 0);
    // After the bytes, because writing would move the modification time again; before sync, so
    // that it covers the attributes too.
    if (copied) copied = target.takeAttributes(*status, true);
    if (copied) copied = target.sync();
    if (copied) copied = target.close();
  } catch (const std::bad_alloc&) {
    (void)target.close();
    (void)removeName(made);
    throw;
  }
  if (copied) return copied;
  (void)target.close();
  (void)removeName(made);
  return copied;
}

bool sameContents(const std::string& a, const std::string& b) {
  const Result<FileStatus> first = statusOf(a);
  const Result<FileStatus> second = statusOf(b);
  if (!first || !second) return false;
  if (sameFile(*first, *second)) return true;
  if (first->size != second->size) return false;
  BinaryFile one;
  BinaryFile other;
  if (!one.open(a, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink) ||
      !other.open(b, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink)) {
    return false;
  }
  std::vector<char> left(1 << 16);
  std::vector<char> right(1 << 16);
  for (std::uint64_t at = 0; at < first->size;) {
    const Result<std::size_t> gotLeft = one.readAt(at, left.data(), left.size());
    const Result<std::size_t> gotRight =
        gotLeft ? other.readAt(at, right.data(), right.size()) : gotLeft;
    // readAt comes back short only at the end of a file, so unequal counts, or none before size is
    // reached, mean that a file changed since its status was taken. Stopping at zero also keeps
    // the loop finite.
    if (!gotLeft || !gotRight || *gotLeft != *gotRight || *gotLeft == 0 ||
        !std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(*gotLeft),
                    right.begin())) {
      return false;
    }
    at += *gotLeft;
  }
  return true;
}

std::string temporaryExtension() {
#ifdef SKRY_FAULT_INJECTION
  // Test builds make the same names in each run, so that a fault sweep can name the calls
  // of one run in the next.
  static std::minstd_rand next(1);
#else
  static std::minstd_rand next(static_cast<unsigned>(
      std::random_device()() ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
#endif
  static const char kHex[] = "0123456789ABCDEF";
  // The low eight bits give the two digits: 0x3F becomes "T3F".
  const unsigned value = static_cast<unsigned>(next()) & 0xFF;
  return std::string{'T', kHex[value >> 4], kHex[value & 0xF]};
}

}  // namespace platform

// The bodies of each system.
#ifdef _WIN32
#include "platform/Windows/FileSystem.inc"
#else
#include "platform/Unix/FileSystem.inc"
#endif
