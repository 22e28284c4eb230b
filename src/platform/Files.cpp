#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FaultInjection.h"
#include "platform/Paths.h"
#include "text/ByteCopy.h"

namespace platform {

namespace {

// The system's own calls, in platform/Unix/Files.inc and platform/Windows/Files.inc: positioned
// reads and writes that leave no position in the descriptor, so that the buffer of BinaryFile
// is the only record of where it is.
// noLink: the path's own entry, never a symbolic link's target (ELOOP).
bool openNative(const std::string& path, BinaryFile::Mode mode, bool regularOnly, bool noLink,
                NativeFile& file, bool& positioned);
// Bytes read, 0 at the end of the file, -1 with errno set on failure.
long long readSome(NativeFile file, void* into, std::size_t count, std::uint64_t offset,
                   bool positioned);
long long writeSome(NativeFile file, const void* from, std::size_t count, std::uint64_t offset,
                    bool positioned);
bool sizeOf(NativeFile file, std::uint64_t& bytes);
bool syncNative(NativeFile file);
bool closeNative(NativeFile file);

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

// Appends the bytes of source from begin up to end at the position of target through a block of
// memory: where the system cannot copy them itself.
[[maybe_unused]] bool copyInBlocks(BinaryFile& source, std::uint64_t begin, std::uint64_t end,
                                   BinaryFile& target, bool& failedRead) {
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
    if (!target.write(block.data(), count)) return false;
    left -= count;
  }
  return true;
}

}  // namespace

BinaryFile::~BinaryFile() {
  if (!open_) return;
  writePending();  // a caller that must know whether they got out closes first
  closeNative(file_);
}

bool BinaryFile::open(const std::string& path, Mode mode, Kinds kinds) {
  if (open_) close();
  if (faultAt(FaultKind::Open, path, mode != Mode::Read)) return false;
  const bool creates = mode == Mode::Create || mode == Mode::CreateNew;
  const bool regularOnly = kinds != Kinds::Any && !creates;
  const bool noLink = kinds == Kinds::RegularNoLink && !creates;
  // The memory first: a failed allocation must not leave a file created.
  // Not value-initialized: only the bytes that a read or write put there are used.
  if (!buffer_) buffer_.reset(new char[kBufferBytes]);
  path_ = path;
  if (!openNative(path, mode, regularOnly, noLink, file_, positioned_)) return false;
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
  const long long got = readSome(file_, buffer_.get(), kBufferBytes, position_, positioned_);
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
      const long long got = readSome(file_, bytes + done, left, position_, positioned_);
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

bool BinaryFile::readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got) {
  got = 0;
  if (!open_) {
    errno = EBADF;
    return false;
  }
  if (!writePending()) return false;
  auto* bytes = static_cast<char*>(into);
  while (got < count) {
    const long long part = readSome(file_, bytes + got, count - got, offset + got, positioned_);
    if (part < 0) return false;
    if (part == 0) return true;
    got += static_cast<std::size_t>(part);
  }
  return true;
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
  // The flush's fault where there are bytes to flush.
  if (faultAt(FaultKind::Write, path_) || (pending_ && faultAt(FaultKind::Flush, path_))) {
    return false;
  }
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
  if (!open_) {
    errno = EBADF;
    return false;
  }
  // The flush's fault where there are bytes to flush.
  if (pending_ && !flush()) return false;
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
  return copyNative(source, begin, end, failedRead);
}

bool BinaryFile::copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end,
                          std::uint64_t at, bool& failedRead) {
  failedRead = false;
  return seek(at) && copyFrom(source, begin, end, failedRead) && writePending();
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

// The bodies of each system.
#ifdef _WIN32
#include "platform/Windows/Files.inc"
#else
#include "platform/Unix/Files.inc"
#endif
