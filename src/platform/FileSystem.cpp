#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "platform/ErrorReport.h"
#include "platform/ReadOnly.h"
#include "platform/Win32Path.h"
#include "platform/WindowsHeaders.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include "platform/DescriptorCopy.h"
#include "platform/FaultInjection.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// Pieces of a copy: the system starts putting each on the disk while the next is copied. A
// piece through memory is smaller, to stay in the processor's cache.
[[maybe_unused]] constexpr std::size_t kCopyPieceBytes = std::size_t(8) << 20;
[[maybe_unused]] constexpr std::size_t kMemoryPieceBytes = std::size_t(1) << 20;
[[maybe_unused]] constexpr std::size_t kBlockBytes = std::size_t(1) << 16;

#ifdef _WIN32
bool failWin32() {
  errno = errnoFromWin32(GetLastError());
  return false;
}
#endif

}  // namespace

bool sameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

#ifdef _WIN32

namespace {

std::int64_t unixSeconds(const FILETIME& time, long& nanoseconds) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr std::uint64_t kTicksTo1970 = 116444736000000000ULL;
  const std::uint64_t since = ticks > kTicksTo1970 ? ticks - kTicksTo1970 : 0;
  nanoseconds = static_cast<long>(since % 10000000ULL) * 100;
  return static_cast<std::int64_t>(since / 10000000ULL);
}

bool statusOfHandle(HANDLE handle, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return failWin32();
  status = FileStatus();
  status.device = info.dwVolumeSerialNumber;
  status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  status.modifiedSeconds = unixSeconds(info.ftLastWriteTime, status.modifiedNanoseconds);
  status.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  status.symlink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return true;
}

}  // namespace

bool statusOf(const std::string& path, FileStatus& status) {
  HANDLE handle =
      CreateFileW(win32Path(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWin32();
  const bool known = statusOfHandle(handle, status);
  CloseHandle(handle);
  return known;
}

SystemFile::~SystemFile() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool SystemFile::isOpen() const {
  return handle_ != nullptr;
}

bool SystemFile::create(const std::string& path) {
  if (faultAt(FaultKind::Open, path)) return false;
  path_ = path;  // first: no allocation may fail once the file exists
  // CREATE_NEW refuses every existing name, a symlink's too, and never opens through one.
  HANDLE handle = CreateFileW(win32Path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWin32();
  handle_ = handle;
  return true;
}

bool SystemFile::openForReading(const std::string& path) {
  if (faultAt(FaultKind::Open, path, false)) return false;
  path_ = path;
  HANDLE handle = CreateFileW(win32Path(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWin32();
  handle_ = handle;
  return true;
}

bool SystemFile::openForWriting(const std::string& path) {
  if (faultAt(FaultKind::Open, path)) return false;
  path_ = path;
  HANDLE handle =
      CreateFileW(win32Path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWin32();
  handle_ = handle;
  return true;
}

bool SystemFile::readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(into);
  while (got < count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + got);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    const std::size_t left = count - got;
    const DWORD piece = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), bytes + got, piece, &read, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return true;
      return failWin32();
    }
    if (read == 0) return true;
    got += read;
  }
  return true;
}

bool SystemFile::writeAt(std::uint64_t offset, const void* from, std::size_t count) {
  if (faultAt(FaultKind::Write, path_)) return false;
  const auto* bytes = static_cast<const char*>(from);
  for (std::size_t done = 0; done < count;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    const std::size_t left = count - done;
    const DWORD piece = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), bytes + done, piece, &written, &at)) {
      return failWin32();
    }
    done += written;
  }
  return true;
}

bool SystemFile::status(FileStatus& status) {
  return statusOfHandle(static_cast<HANDLE>(handle_), status);
}

bool SystemFile::takeAttributes(const FileStatus& like, bool withTime) {
  // Windows has no owner bits to copy; the new file takes the folder's permissions, and the
  // read-only attribute (a mode without write bits) of the old one.
  const HANDLE handle = static_cast<HANDLE>(handle_);
  if ((like.mode & 0222) == 0) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return failWin32();
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    basic.FileAttributes = info.dwFileAttributes | FILE_ATTRIBUTE_READONLY;
    if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) {
      return failWin32();
    }
  }
  if (!withTime) return true;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(like.modifiedSeconds) * 10000000ULL) +
                              static_cast<std::uint64_t>(like.modifiedNanoseconds / 100) +
                              116444736000000000ULL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (!SetFileTime(handle, nullptr, nullptr, &time)) return failWin32();
  return true;
}

bool SystemFile::sync() {
  if (faultAt(FaultKind::Sync, path_)) return false;
  if (!FlushFileBuffers(static_cast<HANDLE>(handle_))) return failWin32();
  return true;
}

bool SystemFile::close() {
  if (handle_ == nullptr) return true;
  HANDLE handle = static_cast<HANDLE>(handle_);
  handle_ = nullptr;
  if (faultAt(FaultKind::Close, path_)) {
    CloseHandle(handle);
    errno = ENOSPC;
    return false;
  }
  if (!CloseHandle(handle)) return failWin32();
  return true;
}

bool makeHardLink(const std::string& existing, const std::string& name) {
  if (faultAt(FaultKind::Link, name)) return false;
  if (!CreateHardLinkW(win32Path(name).c_str(), win32Path(existing).c_str(), nullptr)) {
    return failWin32();
  }
  return true;
}

bool linksUnsupported(int error) {
  // FAT volumes refuse links with ERROR_INVALID_FUNCTION or ERROR_NOT_SUPPORTED.
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EPERM ||
         error == EMLINK || error == EIO;
}

bool removeName(const std::string& path) {
  return removeName(PreparedPath(path));
}

bool removeName(const PreparedPath& path) {
  if (faultAt(FaultKind::Unlink, path.path())) return false;
  if (DeleteFileW(path.wide())) return true;
  unsigned long error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  // A read-only file (a backup of a read-only slot file) is removed too, as unlink removes it.
  if (error == ERROR_ACCESS_DENIED && removeReadOnlyName(path.wide(), error)) return true;
  errno = errnoFromWin32(error);
  return false;
}

bool syncDirectory(const std::string& directory) {
  return !faultAt(FaultKind::Sync, directory);
}

std::vector<std::string> directoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(win32Path(joinPath(directory, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // Closed however the listing ends: an allocation that fails in it would otherwise leave the
  // directory held, which no one could remove then.
  struct SearchCloser {
    HANDLE search;
    ~SearchCloser() { FindClose(search); }
  } closer{search};
  do {
    const std::wstring wide(found.cFileName);
    if (wide == L"." || wide == L"..") continue;
    names.push_back(utf8Of(wide));
  } while (FindNextFileW(search, &found));
  return names;
}

#else

namespace {

void fillStatus(const struct stat& from, FileStatus& status) {
  status = FileStatus();
  status.device = static_cast<std::uint64_t>(from.st_dev);
  status.inode = static_cast<std::uint64_t>(from.st_ino);
  status.size = static_cast<std::uint64_t>(from.st_size);
  status.mode = static_cast<unsigned>(from.st_mode & 07777);
  status.owner = static_cast<unsigned>(from.st_uid);
  status.group = static_cast<unsigned>(from.st_gid);
#ifdef __APPLE__
  status.modifiedSeconds = from.st_mtimespec.tv_sec;
  status.modifiedNanoseconds = from.st_mtimespec.tv_nsec;
#else
  status.modifiedSeconds = from.st_mtim.tv_sec;
  status.modifiedNanoseconds = from.st_mtim.tv_nsec;
#endif
  status.regular = S_ISREG(from.st_mode);
  status.symlink = S_ISLNK(from.st_mode);
}

}  // namespace

bool statusOf(const std::string& path, FileStatus& status) {
  struct stat found;
  if (::lstat(path.c_str(), &found) != 0) return false;
  fillStatus(found, status);
  return true;
}

SystemFile::~SystemFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool SystemFile::isOpen() const {
  return fd_ >= 0;
}

bool SystemFile::create(const std::string& path) {
  if (faultAt(FaultKind::Open, path)) return false;
  path_ = path;  // first: no allocation may fail once the file exists
  // O_EXCL refuses every existing name, a dangling symlink's too; O_NOFOLLOW says so twice.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

bool SystemFile::openForReading(const std::string& path) {
  if (faultAt(FaultKind::Open, path, false)) return false;
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

bool SystemFile::openForWriting(const std::string& path) {
  if (faultAt(FaultKind::Open, path)) return false;
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

bool SystemFile::readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(into);
  while (got < count) {
    const ssize_t read = ::pread(fd_, bytes + got, count - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return false;
    if (read == 0) return true;
    got += static_cast<std::size_t>(read);
  }
  return true;
}

bool SystemFile::writeAt(std::uint64_t offset, const void* from, std::size_t count) {
  if (faultAt(FaultKind::Write, path_)) return false;
  const auto* bytes = static_cast<const char*>(from);
  for (std::size_t done = 0; done < count;) {
    const ssize_t put =
        ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool SystemFile::status(FileStatus& status) {
  struct stat found;
  if (::fstat(fd_, &found) != 0) return false;
  fillStatus(found, status);
  return true;
}

bool SystemFile::takeAttributes(const FileStatus& like, bool withTime) {
  struct stat own;
  if (::fstat(fd_, &own) != 0) return false;
  // Only root may give a file away; anyone else's new file stays theirs.
  if ((own.st_uid != like.owner || own.st_gid != like.group) &&
      ::fchown(fd_, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0 &&
      errno != EPERM) {
    return false;
  }
  // After the owner: a change of owner clears the set-user-ID bits.
  if (::fchmod(fd_, static_cast<mode_t>(like.mode)) != 0) return false;
  if (!withTime) return true;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(like.modifiedSeconds);
  times[1].tv_nsec = like.modifiedNanoseconds;
  return ::futimens(fd_, times) == 0;
}

bool SystemFile::sync() {
  if (faultAt(FaultKind::Sync, path_)) return false;
  return ::fsync(fd_) == 0;
}

bool SystemFile::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  if (faultAt(FaultKind::Close, path_)) {
    ::close(fd);
    errno = ENOSPC;
    return false;
  }
  return ::close(fd) == 0;
}

bool makeHardLink(const std::string& existing, const std::string& name) {
  if (faultAt(FaultKind::Link, name)) return false;
  // linkat without AT_SYMLINK_FOLLOW links a symlink itself; callers give resolved names.
  return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), 0) == 0;
}

bool linksUnsupported(int error) {
  return error == EXDEV || error == EPERM || error == EMLINK || error == ENOSYS ||
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOTSUP
         error == EOPNOTSUPP ||
#endif
         error == ENOTSUP;
}

bool removeName(const std::string& path) {
  if (faultAt(FaultKind::Unlink, path)) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool removeName(const PreparedPath& path) {
  return removeName(path.path());
}

bool syncDirectory(const std::string& directory) {
  if (faultAt(FaultKind::Sync, directory)) return false;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

// The system's own calls, not the standard library's iterator: an allocation that fails in
// it ends the program (libstdc++ 12), and the run must report it instead.
std::vector<std::string> directoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return names;
  struct DirectoryCloser {
    DIR* listing;
    ~DirectoryCloser() { ::closedir(listing); }
  } closer{listing};
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name(entry->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

#endif

void SystemFile::startWriteBack([[maybe_unused]] std::uint64_t offset,
                                [[maybe_unused]] std::uint64_t count) {
#ifdef __linux__
  ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(count),
                    SYNC_FILE_RANGE_WRITE);
#endif
}

bool SystemFile::copyFrom(SystemFile& source, std::uint64_t begin, std::uint64_t end,
                          std::uint64_t at, bool& failedRead) {
  failedRead = false;
#ifdef __linux__
  return copyDescriptorRange(source.fd_, begin, end, fd_, at, path_, failedRead);
#else
  std::vector<char> block(kBlockBytes);
  for (std::uint64_t from = begin; from < end;) {
    const std::uint64_t left = end - from;
    const std::size_t count = static_cast<std::size_t>(left < block.size() ? left : block.size());
    std::size_t got = 0;
    errno = 0;
    if (!source.readAt(from, block.data(), count, got) || got != count) {
      if (errno == 0) errno = EIO;  // the file ended early
      failedRead = true;
      return false;
    }
    if (!writeAt(at, block.data(), count)) return false;
    from += count;
    at += count;
  }
  return true;
#endif
}

#ifdef __linux__

namespace {

bool copyThroughMemory(int in, std::uint64_t& from, std::uint64_t end, int out, std::uint64_t& at,
                       const std::string& path, bool& sourceFailed) {
  if (from >= end) return true;
  const std::size_t size =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - from, kMemoryPieceBytes));
  const std::unique_ptr<char[]> block(new char[size]);  // left unfilled: only read into
  while (from < end) {
    if (faultAt(FaultKind::Write, path)) return false;
    const std::uint64_t left = end - from;
    const std::size_t count = static_cast<std::size_t>(left < size ? left : size);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t read =
          ::pread(in, block.get() + got, count - got, static_cast<off_t>(from + got));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        if (read == 0) errno = EIO;  // the file ended early
        sourceFailed = true;
        return false;
      }
      got += static_cast<std::size_t>(read);
    }
    for (std::size_t done = 0; done < count;) {
      const ssize_t put =
          ::pwrite(out, block.get() + done, count - done, static_cast<off_t>(at + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = EIO;
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    ::sync_file_range(out, static_cast<off_t>(at), static_cast<off_t>(count),
                      SYNC_FILE_RANGE_WRITE);
    from += count;
    at += count;
  }
  return true;
}

}  // namespace

bool copyDescriptorRange(int in, std::uint64_t& from, std::uint64_t end, int out, std::uint64_t& at,
                         const std::string& path, bool& sourceFailed) {
  sourceFailed = false;
  // Hand-written: copy_file_range has the kernel copy (or share) the blocks, which no library
  // call does. Offsets that lie differently in their pages make its copy run at half the
  // speed of a copy through memory (measured on ext4), so those go through memory.
  static const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  if ((from - at) % page == 0) {
    loff_t inOffset = static_cast<loff_t>(from);
    loff_t outOffset = static_cast<loff_t>(at);
    while (static_cast<std::uint64_t>(inOffset) < end) {
      from = static_cast<std::uint64_t>(inOffset);
      at = static_cast<std::uint64_t>(outOffset);
      if (faultAt(FaultKind::Write, path)) return false;
      const std::uint64_t left = end - from;
      const std::size_t piece =
          static_cast<std::size_t>(left < kCopyPieceBytes ? left : kCopyPieceBytes);
      const ssize_t copied = ::copy_file_range(in, &inOffset, out, &outOffset, piece, 0);
      if (copied < 0) {
        if (errno == EINTR) continue;
        // A file system or kernel that cannot copy by itself: the rest goes through memory.
        if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP) break;
        return false;
      }
      if (copied == 0) {  // source ended early
        errno = EIO;
        sourceFailed = true;
        return false;
      }
      ::sync_file_range(out, outOffset - copied, copied, SYNC_FILE_RANGE_WRITE);
    }
    from = static_cast<std::uint64_t>(inOffset);
    at = static_cast<std::uint64_t>(outOffset);
  }
  return copyThroughMemory(in, from, end, out, at, path, sourceFailed);
}

#endif

std::string directoryOf(const std::string& path) {
  const std::size_t separator = lastPathSeparator(path);
  if (separator == std::string::npos) return ".";
  // Separators doubled before the name belong to neither; the root keeps its one.
  const std::size_t end = path.find_last_not_of(pathSeparators(), separator);
  return end == std::string::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t separator = lastPathSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (isPathSeparator(directory.back())) return directory + name;
  return directory + pathSeparator() + name;
}

// The system's own calls, not std::filesystem::canonical: an allocation that fails in it
// comes back as an empty path or a wrong error, where the run must see the failure itself.
#ifdef _WIN32
bool resolvedPath(const std::string& path, std::string& resolved) {
  HANDLE handle = CreateFileW(win32Path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWin32();
  std::wstring wide;
  DWORD length = 0;
  DWORD error = 0;
  {
    // Closed however this ends: a failed allocation must not leave the file held.
    struct HandleCloser {
      HANDLE handle;
      ~HandleCloser() { CloseHandle(handle); }
    } closer{handle};
    wide.resize(MAX_PATH);
    length = GetFinalPathNameByHandleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= wide.size()) {
      wide.resize(length + 1);
      length = GetFinalPathNameByHandleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    error = GetLastError();
  }
  if (length == 0 || length >= wide.size()) {
    errno = errnoFromWin32(error);
    return false;
  }
  wide.resize(length);
  // "\\?\C:\..." back to "C:\..." where the path is short enough for that form.
  if (wide.rfind(L"\\\\?\\", 0) == 0 && wide.size() < MAX_PATH + 4 &&
      wide.rfind(L"\\\\?\\UNC\\", 0) != 0) {
    wide.erase(0, 4);
  }
  resolved = utf8Of(wide);
  return true;
}
#else
bool resolvedPath(const std::string& path, std::string& resolved) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return false;
  }
  struct Freed {
    char* text;
    ~Freed() { std::free(text); }
  } freed{real};
  resolved = real;
  return true;
}
#endif

bool copyToNewFile(const std::string& from, const std::string& to) {
  SystemFile source;
  FileStatus status;
  if (!source.openForReading(from) || !source.status(status)) return false;
  const PreparedPath made(to);  // before the file exists: removing it allocates nothing
  SystemFile target;
  if (!target.create(to)) return false;
  bool copied = false;
  try {
    bool failedRead = false;
    copied = target.copyFrom(source, 0, status.size, 0, failedRead) &&
             target.takeAttributes(status, true) && target.sync() && target.close();
  } catch (const std::bad_alloc&) {
    (void)target.close();
    (void)removeName(made);
    throw;
  }
  if (copied) return true;
  const int error = errno;
  (void)target.close();
  (void)removeName(made);
  errno = error;
  return false;
}

bool sameContents(const std::string& a, const std::string& b) {
  FileStatus first;
  FileStatus second;
  if (!statusOf(a, first) || !statusOf(b, second)) return false;
  if (sameFile(first, second)) return true;
  if (first.size != second.size) return false;
  SystemFile one;
  SystemFile other;
  if (!one.openRegular(a) || !other.openRegular(b)) return false;
  std::vector<char> left(1 << 16);
  std::vector<char> right(1 << 16);
  for (std::uint64_t at = 0; at < first.size;) {
    std::size_t gotLeft = 0;
    std::size_t gotRight = 0;
    if (!one.readAt(at, left.data(), left.size(), gotLeft) ||
        !other.readAt(at, right.data(), right.size(), gotRight) || gotLeft != gotRight ||
        gotLeft == 0 || !std::equal(left.begin(), left.begin() + gotLeft, right.begin())) {
      return false;
    }
    at += gotLeft;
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
  const unsigned value = static_cast<unsigned>(next()) & 0xFF;
  return std::string{'T', kHex[value >> 4], kHex[value & 0xF]};
}

}  // namespace platform
