#include "platform/Files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/ErrorReport.h"
#include "platform/FaultInjection.h"
#include "platform/Win32Path.h"

namespace platform {

namespace {

#if defined(__GLIBC__)
// The program is single-threaded: the stream calls need not lock the stream.
std::size_t readBytes(void* into, std::size_t count, std::FILE* file) {
  return fread_unlocked(into, 1, count, file);
}
std::size_t writeBytes(const void* from, std::size_t count, std::FILE* file) {
  return fwrite_unlocked(from, 1, count, file);
}
#else
std::size_t readBytes(void* into, std::size_t count, std::FILE* file) {
  return std::fread(into, 1, count, file);
}
std::size_t writeBytes(const void* from, std::size_t count, std::FILE* file) {
  return std::fwrite(from, 1, count, file);
}
#endif

int seekTo(std::FILE* file, std::uint64_t offset, int origin) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), origin);
#else
  return fseeko(file, static_cast<off_t>(offset), origin);
#endif
}

#ifdef _WIN32
// The wide calls, through win32Path: paths of any length work there too.
bool isDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32Path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
std::FILE* openStream(const std::string& path, const char* how) {
  const std::wstring wideHow(how, how + std::char_traits<char>::length(how));
  return _wfopen(win32Path(path).c_str(), wideHow.c_str());
}
int removePath(const std::string& path) {
  return _wremove(win32Path(path).c_str());
}
#else
bool isDirectory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
std::FILE* openStream(const std::string& path, const char* how) {
  return std::fopen(path.c_str(), how);
}
int removePath(const std::string& path) {
  return std::remove(path.c_str());
}
#endif

constexpr std::size_t kStreamBufferBytes = 1 << 16;
// Pieces of a copy: the system starts putting each on the disk while the next is copied.
[[maybe_unused]] constexpr std::size_t kCopyPieceBytes = std::size_t(8) << 20;

}  // namespace

BinaryFile::~BinaryFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool BinaryFile::open(const std::string& path, Mode mode) {
  if (file_ != nullptr) close();
  if (isDirectory(path)) {
    errno = EISDIR;
    return false;
  }
  const char* how = mode == Mode::Read ? "rb" : mode == Mode::ReadWrite ? "r+b" : "w+b";
  if (faultAt(FaultKind::Open, path)) return false;
  // The memory first: a failed allocation must not leave a file created.
  // setvbuf with no buffer of our own would keep the system's small default size.
  // Not value-initialized: the stream fills it before it reads from it.
  if (!buffer_) buffer_.reset(new char[kStreamBufferBytes]);
  path_ = path;
  file_ = openStream(path, how);
  if (file_ == nullptr) return false;
  writable_ = mode != Mode::Read;
  std::setvbuf(file_, buffer_.get(), _IOFBF, kStreamBufferBytes);
  position_ = 0;
  positionKnown_ = true;
  lastWrote_ = false;
  bufferBehindIsOld_ = false;
  return true;
}

std::size_t BinaryFile::read(void* into, std::size_t count) {
  if (file_ == nullptr || count == 0) return 0;
  lastWrote_ = false;
  const std::size_t got = readBytes(into, count, file_);
  position_ += got;
  return got;
}

bool BinaryFile::write(const void* from, std::size_t count) {
  if (file_ == nullptr) {
    errno = EBADF;
    return false;
  }
  if (faultAt(FaultKind::Write, path_)) return false;
  lastWrote_ = true;
  const std::size_t put = writeBytes(from, count, file_);
  position_ += put;
  return put == count && !std::ferror(file_);
}

bool BinaryFile::writeAt(std::uint64_t offset, const void* from, std::size_t count) {
  if (file_ == nullptr) {
    errno = EBADF;
    return false;
  }
#if defined(__GLIBC__)
  if (!lastWrote_ && positionKnown_ && offset <= position_ && position_ - offset == count) {
    if (faultAt(FaultKind::Write, path_) || faultAt(FaultKind::Flush, path_)) return false;
    const auto* bytes = static_cast<const char*>(from);
    for (std::size_t done = 0; done < count;) {
      const ssize_t put =
          ::pwrite(fileno(file_), bytes + done, count - done, static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = EIO;
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    bufferBehindIsOld_ = true;
    return true;
  }
#endif
  return seek(offset) && write(from, count) && flush();
}

bool BinaryFile::seek(std::uint64_t offset) {
  if (file_ == nullptr) return false;
  if (bufferBehindIsOld_) {
    // On a stream that was read last, fflush drops what it buffered (glibc), so the seek
    // reads the file anew.
    std::fflush(file_);
    bufferBehindIsOld_ = false;
  }
  lastWrote_ = false;
  if (seekTo(file_, offset, SEEK_SET) != 0) {
    positionUnknown();
    return false;
  }
  position_ = offset;
  positionKnown_ = true;
  return true;
}

bool BinaryFile::skip(std::uint64_t count) {
  if (file_ == nullptr) return false;
  return seek(position() + count);
}

std::uint64_t BinaryFile::position() {
  if (file_ == nullptr) return 0;
  if (positionKnown_) return position_;
#ifdef _WIN32
  const __int64 here = _ftelli64(file_);
#else
  const off_t here = ftello(file_);
#endif
  if (here < 0) return 0;
  position_ = static_cast<std::uint64_t>(here);
  positionKnown_ = true;
  return position_;
}

bool BinaryFile::size(std::uint64_t& bytes) {
  if (file_ == nullptr) return false;
  const std::uint64_t here = position();
  positionUnknown();
  if (seekTo(file_, 0, SEEK_END) != 0) return false;
  bytes = position();
  return seek(here);
}

bool BinaryFile::atEnd() const {
  return file_ == nullptr || std::feof(file_) != 0;
}

bool BinaryFile::failed() const {
  return file_ == nullptr || std::ferror(file_) != 0;
}

void BinaryFile::clearError() {
  if (file_ != nullptr) std::clearerr(file_);
}

bool BinaryFile::flush() {
  if (file_ == nullptr) return false;
  if (faultAt(FaultKind::Flush, path_)) return false;
  lastWrote_ = false;
  return std::fflush(file_) == 0;
}

bool BinaryFile::sync() {
  if (!flush()) return false;
#ifdef _WIN32
  return _commit(_fileno(file_)) == 0;
#else
  return ::fsync(fileno(file_)) == 0;
#endif
}

bool BinaryFile::copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end,
                          bool& failedRead) {
  failedRead = false;
  if (file_ == nullptr || source.file_ == nullptr) {
    failedRead = source.file_ == nullptr;
    errno = EBADF;
    return false;
  }
  std::uint64_t at = begin;
#ifdef __linux__
  // The streams' buffers hold nothing unwritten, so both descriptors see the whole files.
  if (std::fflush(source.file_) != 0) {
    failedRead = true;
    return false;
  }
  if (std::fflush(file_) != 0) return false;
  const int in = fileno(source.file_);
  const int out = fileno(file_);
  loff_t inOffset = static_cast<loff_t>(begin);
  loff_t outOffset = static_cast<loff_t>(position());
  while (static_cast<std::uint64_t>(inOffset) < end) {
    if (faultAt(FaultKind::Write, path_)) {
      const int error = errno;
      seek(static_cast<std::uint64_t>(outOffset));
      errno = error;
      return false;
    }
    const std::uint64_t left = end - static_cast<std::uint64_t>(inOffset);
    const std::size_t piece =
        static_cast<std::size_t>(left < kCopyPieceBytes ? left : kCopyPieceBytes);
    const ssize_t copied = ::copy_file_range(in, &inOffset, out, &outOffset, piece, 0);
    if (copied < 0) {
      if (errno == EINTR) continue;
      // A file system or kernel that cannot copy by itself: the rest goes through memory.
      if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP) break;
      const int error = errno;
      seek(static_cast<std::uint64_t>(outOffset));
      errno = error;
      return false;
    }
    if (copied == 0) {  // source ended early
      seek(static_cast<std::uint64_t>(outOffset));
      errno = EIO;
      failedRead = true;
      return false;
    }
    ::sync_file_range(out, outOffset - copied, copied, SYNC_FILE_RANGE_WRITE);
  }
  if (!seek(static_cast<std::uint64_t>(outOffset))) return false;
  at = static_cast<std::uint64_t>(inOffset);
  if (at >= end) return true;
#endif
  source.clearError();
  if (!source.seek(at)) {
    failedRead = true;
    return false;
  }
  std::vector<char> block(kStreamBufferBytes);
  for (std::uint64_t left = end - at; left > 0;) {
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
}

bool BinaryFile::close() {
  if (file_ == nullptr) return true;
  std::FILE* file = file_;
  file_ = nullptr;
  const bool failedBefore = std::ferror(file) != 0;
  if (faultAt(FaultKind::Close, path_, writable_)) {
    std::fclose(file);
    errno = ENOSPC;
    return false;
  }
  return std::fclose(file) == 0 && !failedBefore;
}

bool openTextOutput(std::ofstream& stream, const std::string& path) {
  errno = 0;
#ifdef _WIN32
  stream.open(win32Path(path).c_str(), std::ios::out | std::ios::trunc);
#else
  stream.open(path, std::ios::out | std::ios::trunc);
#endif
  return stream.is_open();
}

const char* textLineEnd() {
#ifdef _WIN32
  return "\r\n";
#else
  return "\n";
#endif
}

bool copyFileDurably(const std::string& from, const std::string& to) {
  BinaryFile source;
  if (!source.open(from, BinaryFile::Mode::Read)) return false;
  const std::string temporary = to + ".tmp";
  BinaryFile target;
  if (!target.open(temporary, BinaryFile::Mode::Create)) return false;
  std::uint64_t size = 0;
  bool failedRead = false;
  if (source.size(size) && target.copyFrom(source, 0, size, failedRead) && target.sync() &&
      target.close()) {
    source.close();
    if (renameReplacing(temporary, to)) return true;
  }
  const int error = errno;
  target.close();
  removePath(temporary);
  errno = error;
  return false;
}

bool linkOrCopyDurably(const std::string& from, const std::string& to) {
  const std::string temporary = to + ".tmp";
  removePath(temporary);  // left behind by a run that was killed
#ifdef _WIN32
  const bool linked =
      CreateHardLinkW(win32Path(temporary).c_str(), win32Path(from).c_str(), nullptr) != 0;
#else
  const bool linked = ::link(from.c_str(), temporary.c_str()) == 0;
#endif
  if (!linked) return copyFileDurably(from, to);
  if (renameReplacing(temporary, to)) return true;
  const int saved = errno;
  removePath(temporary);
  errno = saved;
  return false;
}

bool renameReplacing(const std::string& from, const std::string& to) {
  if (faultAt(FaultKind::Rename, from)) return false;
#ifdef _WIN32
  // The C runtime's rename refuses an existing target. Neither name may be open: Windows
  // refuses to rename a file that a stream holds, and to replace one.
  if (MoveFileExW(win32Path(from).c_str(), win32Path(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = errnoFromWin32(GetLastError());
  return false;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool removeFile(const std::string& path) {
  return removePath(path) == 0;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
  BinaryFile file;
  if (!file.open(path, BinaryFile::Mode::Read)) return false;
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
