#include "platform/Files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/WindowsHeaders.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/DescriptorCopy.h"
#include "platform/ErrorReport.h"
#include "platform/FaultInjection.h"
#include "platform/Paths.h"
#include "platform/Win32Path.h"
#include "text/ByteCopy.h"

namespace platform {

namespace {

// The system's own calls per platform: positioned reads and writes that leave no position in
// the descriptor, so that the buffer of BinaryFile is the only record of where it is.
#ifdef _WIN32
// The wide calls, through win32Path: paths of any length work there too.
bool openNative(const std::string& path, BinaryFile::Mode mode, bool regularOnly, NativeFile& file,
                bool& positioned) {
  const DWORD access = mode == BinaryFile::Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = mode == BinaryFile::Mode::Create      ? CREATE_ALWAYS
                            : mode == BinaryFile::Mode::CreateNew ? CREATE_NEW
                                                                  : OPEN_EXISTING;
  const std::wstring wide = win32Path(path);
  // Shared for reading and writing as the C runtime's streams are; never for deletion, so the
  // file cannot be renamed or replaced while it is open.
  HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Windows refuses to open a directory as a file with "access denied": say what it is.
    const bool directory =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    errno = directory ? EISDIR : errnoFromWin32(code);
    return false;
  }
  if (regularOnly && GetFileType(handle) != FILE_TYPE_DISK) {  // NUL, a console, a pipe
    CloseHandle(handle);
    errno = EINVAL;
    return false;
  }
  file = handle;
  positioned = true;  // ReadFile and WriteFile ignore the offset where a handle has none
  return true;
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

constexpr std::size_t kLargestCall = std::size_t(1) << 30;

// Bytes read, 0 at the end of the file, -1 with errno set on failure.
long long readAt(NativeFile file, void* into, std::size_t count, std::uint64_t offset, bool) {
  OVERLAPPED place = at(offset);
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(count < kLargestCall ? count : kLargestCall);
  if (ReadFile(file, into, asked, &got, &place)) return got;
  const DWORD code = GetLastError();
  if (code == ERROR_HANDLE_EOF) return 0;
  errno = errnoFromWin32(code);
  return -1;
}

long long writeSome(NativeFile file, const void* from, std::size_t count, std::uint64_t offset,
                    bool) {
  OVERLAPPED place = at(offset);
  DWORD put = 0;
  const DWORD asked = static_cast<DWORD>(count < kLargestCall ? count : kLargestCall);
  if (WriteFile(file, from, asked, &put, &place)) return put;
  errno = errnoFromWin32(GetLastError());
  return -1;
}

bool sizeOf(NativeFile file, std::uint64_t& bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) {
    errno = errnoFromWin32(GetLastError());
    return false;
  }
  bytes = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

bool syncNative(NativeFile file) {
  if (FlushFileBuffers(file)) return true;
  errno = errnoFromWin32(GetLastError());
  return false;
}

bool closeNative(NativeFile file) {
  if (CloseHandle(file)) return true;
  errno = errnoFromWin32(GetLastError());
  return false;
}

#else
bool openNative(const std::string& path, BinaryFile::Mode mode, bool regularOnly, NativeFile& file,
                bool& positioned) {
  int flags = mode == BinaryFile::Mode::Read ? O_RDONLY : O_RDWR;
  if (mode == BinaryFile::Mode::Create) flags |= O_CREAT | O_TRUNC;
  if (mode == BinaryFile::Mode::CreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  // Non-blocking until the type is known: a FIFO without a writer or a device would wait.
  if (regularOnly) flags |= O_NONBLOCK;
#ifdef __EMSCRIPTEN__
  // Node's file system opens without O_NONBLOCK: the type is known by name first, and what the
  // system would refuse to open (a socket) fails as its open does.
  struct stat named;
  if (regularOnly && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) &&
      !S_ISDIR(named.st_mode)) {
    errno = S_ISSOCK(named.st_mode) ? ENXIO : EINVAL;
    return false;
  }
#endif
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY,
                                mode == BinaryFile::Mode::CreateNew ? 0600 : 0666);
  if (descriptor < 0) return false;
  struct stat status;
  int error = 0;
  if (::fstat(descriptor, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (!regularOnly) {
    // any kind of file, opened as it is
  } else if (!S_ISREG(status.st_mode)) {
    error = EINVAL;
  } else {
    const int flagsNow = ::fcntl(descriptor, F_GETFL);
    if (flagsNow < 0 || ::fcntl(descriptor, F_SETFL, flagsNow & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    ::close(descriptor);
    errno = error;
    return false;
  }
  file = descriptor;
  // A pipe or a character device has no offsets: it is read and written in turn.
  positioned = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
  return true;
}

long long readAt(NativeFile file, void* into, std::size_t count, std::uint64_t offset,
                 bool positioned) {
  for (;;) {
    const ssize_t got = positioned ? ::pread(file, into, count, static_cast<off_t>(offset))
                                   : ::read(file, into, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

long long writeSome(NativeFile file, const void* from, std::size_t count, std::uint64_t offset,
                    bool positioned) {
  for (;;) {
    const ssize_t put = positioned ? ::pwrite(file, from, count, static_cast<off_t>(offset))
                                   : ::write(file, from, count);
    if (put >= 0 || errno != EINTR) return put;
  }
}

bool sizeOf(NativeFile file, std::uint64_t& bytes) {
  struct stat status;
  if (::fstat(file, &status) != 0) return false;
  bytes = static_cast<std::uint64_t>(status.st_size);
  return true;
}

bool syncNative(NativeFile file) {
  return ::fsync(file) == 0;
}

bool closeNative(NativeFile file) {
  return ::close(file) == 0;
}

#endif

// Removes path; a path that names nothing is removed already. false with errno set on failure.
bool removePath(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(nativePath(path), error);
  if (!error) return true;
  errno = errnoOf(error);
  return false;
}

// Writes count bytes whole at offset; false with errno set when the system refuses them.
bool writeAllAt(NativeFile file, const void* from, std::size_t count, std::uint64_t offset,
                bool positioned) {
  const auto* bytes = static_cast<const char*>(from);
  for (std::size_t done = 0; done < count;) {
    const long long put = writeSome(file, bytes + done, count - done, offset + done, positioned);
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

BinaryFile::~BinaryFile() {
  if (!open_) return;
  writePending();  // a caller that must know whether they got out closes first
  closeNative(file_);
}

bool BinaryFile::open(const std::string& path, Mode mode, Kinds kinds) {
  if (open_) close();
  if (faultAt(FaultKind::Open, path)) return false;
  const bool regularOnly =
      kinds == Kinds::Regular && mode != Mode::Create && mode != Mode::CreateNew;
  // The memory first: a failed allocation must not leave a file created.
  // Not value-initialized: only the bytes that a read or write put there are used.
  if (!buffer_) buffer_.reset(new char[kBufferBytes]);
  path_ = path;
  if (!openNative(path, mode, regularOnly, file_, positioned_)) return false;
  open_ = true;
  writable_ = mode != Mode::Read;
  bufferStart_ = 0;
  bufferFill_ = 0;
  pending_ = false;
  position_ = 0;
  atEnd_ = false;
  failed_ = false;
  return true;
}

bool BinaryFile::fill() {
  bufferStart_ = position_;
  bufferFill_ = 0;
  const long long got = readAt(file_, buffer_.get(), kBufferBytes, position_, positioned_);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  bufferFill_ = static_cast<std::size_t>(got);
  if (got == 0) atEnd_ = true;
  return got > 0;
}

std::size_t BinaryFile::read(void* into, std::size_t count) {
  if (!open_ || count == 0) return 0;
  if (!writePending()) return 0;
  auto* bytes = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t left = count - done;
    if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferFill_) {
      const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
      const std::size_t piece = std::min(left, bufferFill_ - offset);
      text::copyBytes(bytes + done, buffer_.get() + offset, piece);
      done += piece;
      position_ += piece;
    } else if (left >= kBufferBytes) {  // large reads go straight into the caller's memory
      const long long got = readAt(file_, bytes + done, left, position_, positioned_);
      if (got <= 0) {
        if (got < 0)
          failed_ = true;
        else
          atEnd_ = true;
        break;
      }
      done += static_cast<std::size_t>(got);
      position_ += static_cast<std::uint64_t>(got);
    } else if (!fill()) {
      break;
    }
  }
  return done;
}

bool BinaryFile::writePending() {
  if (!pending_) return true;
  pending_ = false;
  // Written, the buffer holds what the file holds there: it stays for reading.
  if (writeAllAt(file_, buffer_.get(), bufferFill_, bufferStart_, positioned_)) return true;
  bufferFill_ = 0;
  failed_ = true;
  return false;
}

bool BinaryFile::write(const void* from, std::size_t count) {
  if (!open_) {
    errno = EBADF;
    return false;
  }
  if (faultAt(FaultKind::Write, path_)) return false;
  if (!writable_) {
    errno = EBADF;
    failed_ = true;
    return false;
  }
  if (count == 0) return true;
  const bool appends =
      pending_ && position_ == bufferStart_ + bufferFill_ && count <= kBufferBytes - bufferFill_;
  if (!appends) {
    if (!writePending()) return false;
    bufferFill_ = 0;  // what was read ahead may be overwritten now
    if (count >= kBufferBytes) {
      if (!writeAllAt(file_, from, count, position_, positioned_)) {
        failed_ = true;
        return false;
      }
      position_ += count;
      return true;
    }
    bufferStart_ = position_;
    pending_ = true;
  }
  std::memcpy(buffer_.get() + bufferFill_, from, count);
  bufferFill_ += count;
  position_ += count;
  return true;
}

void BinaryFile::takeWritten(std::uint64_t offset, const char* bytes, std::size_t count) {
  const std::uint64_t end = offset + count;
  const std::uint64_t bufferEnd = bufferStart_ + bufferFill_;
  if (end <= bufferStart_ || offset >= bufferEnd) return;
  const std::uint64_t from = std::max(offset, bufferStart_);
  const std::uint64_t to = std::min(end, bufferEnd);
  std::memcpy(buffer_.get() + (from - bufferStart_), bytes + (from - offset),
              static_cast<std::size_t>(to - from));
}

bool BinaryFile::writeAt(std::uint64_t offset, const void* from, std::size_t count) {
  if (!open_) {
    errno = EBADF;
    return false;
  }
  if (faultAt(FaultKind::Write, path_) || faultAt(FaultKind::Flush, path_)) return false;
  if (!writable_) {
    errno = EBADF;
    failed_ = true;
    return false;
  }
  if (!writePending()) return false;
  if (!writeAllAt(file_, from, count, offset, positioned_)) {
    failed_ = true;
    return false;
  }
  takeWritten(offset, static_cast<const char*>(from), count);
  position_ = offset + count;
  atEnd_ = false;
  return true;
}

bool BinaryFile::seek(std::uint64_t offset) {
  if (!open_) {
    errno = EBADF;
    return false;
  }
  if (!writePending()) return false;
  position_ = offset;
  atEnd_ = false;
  return true;
}

bool BinaryFile::skip(std::uint64_t count) {
  return seek(position_ + count);
}

bool BinaryFile::size(std::uint64_t& bytes) {
  if (!open_) {
    errno = EBADF;
    return false;
  }
  return writePending() && sizeOf(file_, bytes);
}

bool BinaryFile::atEnd() const {
  return !open_ || atEnd_;
}

bool BinaryFile::failed() const {
  return !open_ || failed_;
}

void BinaryFile::clearError() {
  atEnd_ = false;
  failed_ = false;
}

bool BinaryFile::flush() {
  if (!open_) {
    errno = EBADF;
    return false;
  }
  if (faultAt(FaultKind::Flush, path_)) return false;
  return writePending();
}

bool BinaryFile::sync() {
  if (!flush()) return false;
  if (faultAt(FaultKind::Sync, path_)) return false;
  return syncNative(file_);
}

bool BinaryFile::copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end,
                          bool& failedRead) {
  failedRead = false;
  if (!open_ || !source.open_) {
    failedRead = !source.open_;
    errno = EBADF;
    return false;
  }
#ifdef __linux__
  // Both descriptors must see whole files: the buffers hold nothing unwritten first.
  if (!source.writePending()) {
    failedRead = true;
    return false;
  }
  if (!writePending()) return false;
  bufferFill_ = 0;  // what was read ahead of this file may be overwritten now
  std::uint64_t from = begin;
  return copyDescriptorRange(source.file_, from, end, file_, position_, path_, failedRead);
#else
  source.clearError();
  if (!source.seek(begin)) {
    failedRead = true;
    return false;
  }
  std::vector<char> block(kBufferBytes);
  for (std::uint64_t left = end - begin; left > 0;) {
    const std::size_t count = static_cast<std::size_t>(left < block.size() ? left : block.size());
    errno = 0;
    if (source.read(block.data(), count) != count) {
      if (errno == 0) errno = EIO;  // the file ended early
      failedRead = true;
      return false;
    }
    if (!write(block.data(), count)) return false;
    left -= count;
  }
  return true;
#endif
}

bool BinaryFile::close() {
  if (!open_) return true;
  const bool failedBefore = failed_;
  const bool written = writePending();
  const int error = errno;
  open_ = false;
  bufferFill_ = 0;
  pending_ = false;
  position_ = 0;
  atEnd_ = false;
  failed_ = false;
  if (faultAt(FaultKind::Close, path_, writable_)) {
    closeNative(file_);
    errno = ENOSPC;
    return false;
  }
  const bool closed = closeNative(file_);
  if (!written) errno = error;
  return written && closed && !failedBefore;
}

bool openClosedStandardDescriptors(bool (&closed)[3]) {
  for (int descriptor = 0; descriptor < 3; ++descriptor) {
#ifdef _WIN32
    // -2: the descriptor has no handle (a process started without one).
    const intptr_t handle = _get_osfhandle(descriptor);
    closed[descriptor] = handle == -1 || handle == -2;
    if (!closed[descriptor]) continue;
    const int opened = _open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) return false;
    if (opened != descriptor) {
      const bool moved = _dup2(opened, descriptor) == 0;
      _close(opened);
      if (!moved) return false;
    }
#else
    closed[descriptor] = ::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF;
    if (!closed[descriptor]) continue;
    // The lowest free number: this one, as those below it are open.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != descriptor) {
      const bool moved = ::dup2(opened, descriptor) == descriptor;
      ::close(opened);
      if (!moved) return false;
    }
#endif
  }
  return true;
}

bool openTextOutput(std::ofstream& stream, const std::string& path) {
  clearRuntimeError();  // the stream's failures are then the runtime's own, for runtimeErrno
#ifdef _WIN32
  stream.open(win32Path(path).c_str(), std::ios::out | std::ios::trunc);
#else
  stream.open(path, std::ios::out | std::ios::trunc);
#endif
  if (stream.is_open()) return true;
  errno = runtimeErrno();
  return false;
}

const char* textLineEnd() {
#ifdef _WIN32
  return "\r\n";
#else
  return "\n";
#endif
}

#ifdef _WIN32
bool renameReplacing(const std::string& from, const std::string& to) {
  return renameReplacing(PreparedPath(from), PreparedPath(to));
}

bool renameReplacing(const PreparedPath& from, const PreparedPath& to) {
  if (faultAt(FaultKind::Rename, from.path())) return false;
  // The C runtime's rename refuses an existing target. Neither name may be open: Windows
  // refuses to rename a file that a stream holds, and to replace one.
  if (MoveFileExW(from.wide(), to.wide(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = errnoFromWin32(GetLastError());
  return false;
}
#else
bool renameReplacing(const std::string& from, const std::string& to) {
  if (faultAt(FaultKind::Rename, from)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool renameReplacing(const PreparedPath& from, const PreparedPath& to) {
  return renameReplacing(from.path(), to.path());
}
#endif

bool removeFile(const std::string& path) {
  return removePath(path);
}

bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
  BinaryFile file;
  if (!file.open(path, BinaryFile::Mode::Read, BinaryFile::Kinds::Any)) return false;
  bytes.clear();
  std::uint64_t size = 0;
  if (file.size(size)) {
    if (size > maxBytes) {
      errno = EFBIG;
      return false;
    }
    bytes.reserve(static_cast<std::size_t>(size));
  }
  char block[8192];
  for (;;) {
    const std::size_t got = file.read(block, sizeof block);
    if (got > maxBytes - bytes.size()) {
      bytes.clear();
      errno = EFBIG;
      return false;
    }
    bytes.append(block, got);
    if (got < sizeof block) return !file.failed();
  }
}

}  // namespace platform
