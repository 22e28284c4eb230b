/*
 * Reads and writes binary files through one buffer that holds either bytes read ahead or bytes
 * waiting to be written, and adds helpers for text streams and small whole files. A stream read
 * uses up the buffer and then refills it; small writes collect in it until a piece does not fit or
 * another operation needs the file up to date. For that reason writePending runs before reads,
 * seeks, size queries and positioned writes. A failed write is remembered for close to report,
 * unless clearError drops it first.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/FaultInjection.h"
#include "platform/Paths.h"
#include "platform/SystemCall.h"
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
    // The system may take fewer bytes than asked, so each turn goes on where the last one stopped.
    const long long put = writeSome(file, bytes + done, count - done, offset + done, positioned);
    if (put <= 0) {
      // A write that takes nothing need not set errno; EIO keeps the caller from reporting a stale
      // error.
      if (put == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The size of the buffer, and the length from which stream reads and writes can go around it.
constexpr std::size_t kBufferBytes = 1 << 16;

// Appends the bytes of source from begin up to end at the position of target through a block of
// memory: where the system cannot copy them itself.
[[maybe_unused]] Result<void> copyInBlocks(BinaryFile& source, std::uint64_t begin,
                                           std::uint64_t end, BinaryFile& target) {
  source.clearError();
  if (Result<void> sought = source.seek(begin); !sought) return sought;
  std::vector<char> block(kBufferBytes);
  // begin must not be past end, or the unsigned difference wraps. 150000 bytes go as 65536, 65536
  // and 18928.
  for (std::uint64_t left = end - begin; left > 0;) {
    const std::size_t count = static_cast<std::size_t>(left < block.size() ? left : block.size());
    const Result<std::size_t> got = source.read(block.data(), count);
    if (!got) return got.error();
    if (*got != count) return SystemError{EIO, source.path()};  // the file ended early
    if (Result<void> written = target.write(block.data(), count); !written) return written;
    left -= count;
  }
  return done();
}

}  // namespace

BinaryFile::~BinaryFile() {
  if (!open_) return;
  (void)writePending();  // a caller that must know whether they got out closes first
  closeNative(file_);
}

// Also the answer to a write on a file opened read-only. The path is the one last given to open,
// empty before the first.
SystemError BinaryFile::notOpen() const {
  return SystemError{EBADF, path_};
}

Result<void> BinaryFile::open(const std::string& path, Mode mode, Kinds kinds) {
  // The object can be reused, but an error from closing the earlier file is lost here; call close
  // first where it matters.
  if (open_) (void)close();
  if (faultAt(FaultKind::Open, path, mode != Mode::Read)) return lastError(path);
  // The creating modes ignore kinds: both checks below are for files that must already exist.
  const bool creates = mode == Mode::Create || mode == Mode::CreateNew;
  const bool regularOnly = kinds != Kinds::Any && !creates;
  const bool noLink = kinds == Kinds::RegularNoLink && !creates;
  // The memory first: a failed allocation must not leave a file created.
  // Not value-initialized: only the bytes that a read or write put there are used.
  if (!buffer_) buffer_.reset(new char[kBufferBytes]);
  // Set before the attempt, so after a failed open path() names the refused file while isOpen() is
  // false.
  path_ = path;
  if (!openNative(path, mode, regularOnly, noLink, file_, positioned_)) return lastError(path);
  open_ = true;
  writable_ = mode != Mode::Read;
  bufferStart_ = 0;
  bufferFill_ = 0;
  pending_ = false;
  position_ = 0;
  atEnd_ = false;
  failed_ = false;
  failure_ = 0;
  return done();
}

// Loads the buffer from position_; false at the end of the file. What the buffer held is
// overwritten, so pending bytes must be out before, as read sees to.
Result<bool> BinaryFile::fill() {
  bufferStart_ = position_;
  bufferFill_ = 0;
  const long long got = readSome(file_, buffer_.get(), kBufferBytes, position_, positioned_);
  if (got < 0) {
    failed_ = true;
    failure_ = errno;
    return lastError(path_);
  }
  bufferFill_ = static_cast<std::size_t>(got);
  if (got == 0) atEnd_ = true;
  return got > 0;
}

Result<std::size_t> BinaryFile::read(void* into, std::size_t count) {
  if (!open_) return notOpen();
  if (count == 0) return std::size_t{0};
  if (Result<void> written = writePending(); !written) return written.error();
  auto* bytes = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t left = count - done;
    // With 65536 bytes buffered from 0 and the position at 65530, a read of 10 takes 6 here,
    // refills at 65536 and takes the other 4.
    if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferFill_) {
      const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
      const std::size_t piece = std::min(left, bufferFill_ - offset);
      text::copyBytes(bytes + done, buffer_.get() + offset, piece);
      done += piece;
      position_ += piece;
    } else if (left >= kBufferBytes) {  // large reads go straight into the caller's memory
      // The buffer is left alone and still matches its own range of the file. A short count only
      // means another turn of the loop.
      const long long got = readSome(file_, bytes + done, left, position_, positioned_);
      if (got < 0) {
        failed_ = true;
        failure_ = errno;
        return lastError(path_);
      }
      if (got == 0) {
        atEnd_ = true;
        break;
      }
      done += static_cast<std::size_t>(got);
      position_ += static_cast<std::uint64_t>(got);
    } else {
      const Result<bool> filled = fill();
      if (!filled) return filled.error();
      if (!*filled) break;
    }
  }
  return done;
}

// Bypasses the buffer and changes neither the position nor the end mark; a failure here is not
// kept for close either. Pending bytes go out first so that the read sees them.
Result<std::size_t> BinaryFile::readAt(std::uint64_t offset, void* into, std::size_t count) {
  if (!open_) return notOpen();
  if (Result<void> written = writePending(); !written) return written.error();
  auto* bytes = static_cast<char*>(into);
  std::size_t got = 0;
  while (got < count) {
    const long long part = readSome(file_, bytes + got, count - got, offset + got, positioned_);
    if (part < 0) return lastError(path_);
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return got;
}

Result<void> BinaryFile::writePending() {
  if (!pending_) return done();
  // Cleared before the attempt, so bytes that could not be written are not tried again by a later
  // call, close or the destructor.
  pending_ = false;
  // Written, the buffer holds what the file holds there: it stays for reading.
  if (writeAllAt(file_, buffer_.get(), bufferFill_, bufferStart_, positioned_)) return done();
  // The file may not hold these bytes, so they must not be served to a later read.
  bufferFill_ = 0;
  failed_ = true;
  failure_ = errno;
  return lastError(path_);
}

Result<void> BinaryFile::write(const void* from, std::size_t count) {
  if (!open_) return notOpen();
  if (faultAt(FaultKind::Write, path_)) return lastError(path_);
  if (!writable_) {
    // Marked as a failure too, so that close reports it even when the caller ignored this result.
    failed_ = true;
    failure_ = EBADF;
    return notOpen();
  }
  if (count == 0) return done();
  // Only a write that continues the pending bytes and fits may join them. With 65000 bytes
  // pending, 536 are free: a write of 600 first sends the 65000 out, then starts a new buffer.
  const bool appends =
      pending_ && position_ == bufferStart_ + bufferFill_ && count <= kBufferBytes - bufferFill_;
  if (!appends) {
    if (Result<void> written = writePending(); !written) return written;
    bufferFill_ = 0;  // what was read ahead may be overwritten now
    if (count >= kBufferBytes) {
      if (!writeAllAt(file_, from, count, position_, positioned_)) {
        failed_ = true;
        failure_ = errno;
        return lastError(path_);
      }
      position_ += count;
      return done();
    }
    bufferStart_ = position_;
    pending_ = true;
  }
  // The bytes fit: either the test for appends measured the room, or the buffer is empty and count
  // is below its size.
  std::memcpy(buffer_.get() + bufferFill_, from, count);
  bufferFill_ += count;
  position_ += count;
  return done();
}

// Copies the part of a positioned write that overlaps the buffer into it, so that later reads do
// not return old bytes. With 100 to 150 buffered, 20 bytes written at 90 overlap from 100 to 110:
// the last 10 go to the buffer's start.
void BinaryFile::takeWritten(std::uint64_t offset, const char* bytes, std::size_t count) {
  const std::uint64_t end = offset + count;
  const std::uint64_t bufferEnd = bufferStart_ + bufferFill_;
  if (end <= bufferStart_ || offset >= bufferEnd) return;
  const std::uint64_t from = std::max(offset, bufferStart_);
  const std::uint64_t to = std::min(end, bufferEnd);
  std::memcpy(buffer_.get() + (from - bufferStart_), bytes + (from - offset),
              static_cast<std::size_t>(to - from));
}

Result<void> BinaryFile::writeAt(std::uint64_t offset, const void* from, std::size_t count) {
  if (!open_) return notOpen();
  // The flush's fault where there are bytes to flush.
  if (faultAt(FaultKind::Write, path_) || (pending_ && faultAt(FaultKind::Flush, path_))) {
    return lastError(path_);
  }
  if (!writable_) {
    failed_ = true;
    failure_ = EBADF;
    return notOpen();
  }
  // Older bytes go out before the new ones; flushed later, they could overwrite what is written
  // here.
  if (Result<void> written = writePending(); !written) return written;
  if (!writeAllAt(file_, from, count, offset, positioned_)) {
    failed_ = true;
    failure_ = errno;
    return lastError(path_);
  }
  takeWritten(offset, static_cast<const char*>(from), count);
  position_ = offset + count;
  atEnd_ = false;
  return done();
}

// Keeps the buffer, so going back to a place inside it costs no system call. An offset past the
// end is not refused here.
Result<void> BinaryFile::seek(std::uint64_t offset) {
  if (!open_) return notOpen();
  if (Result<void> written = writePending(); !written) return written;
  position_ = offset;
  atEnd_ = false;
  return done();
}

Result<void> BinaryFile::skip(std::uint64_t count) {
  return seek(position_ + count);
}

Result<std::uint64_t> BinaryFile::size() {
  if (!open_) return notOpen();
  // Bytes still in the buffer may lie past the end the system knows, and would be missing from the
  // size.
  if (Result<void> written = writePending(); !written) return written.error();
  std::uint64_t bytes = 0;
  if (!sizeOf(file_, bytes)) return lastError(path_);
  return bytes;
}

// Set once a stream read has asked for more and got nothing: reading exactly up to the last byte
// does not set it. A closed file counts as ended, so a loop that waits for the end stops.
bool BinaryFile::atEnd() const {
  return !open_ || atEnd_;
}

// This also forgets a failed write, which close then no longer reports.
void BinaryFile::clearError() {
  atEnd_ = false;
  failed_ = false;
  failure_ = 0;
}

Result<void> BinaryFile::flush() {
  if (!open_) return notOpen();
  if (faultAt(FaultKind::Flush, path_)) return lastError(path_);
  return writePending();
}

Result<void> BinaryFile::sync() {
  if (!open_) return notOpen();
  // The flush's fault where there are bytes to flush.
  if (pending_) {
    // The system can only sync bytes it has been given.
    if (Result<void> flushed = flush(); !flushed) return flushed;
  }
  if (faultAt(FaultKind::Sync, path_)) return lastError(path_);
  if (!syncNative(file_)) return lastError(path_);
  return done();
}

Result<void> BinaryFile::copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end) {
  if (!source.open_) return source.notOpen();
  if (!open_) return notOpen();
  return copyNative(source, begin, end);
}

Result<void> BinaryFile::copyFrom(BinaryFile& source, std::uint64_t begin, std::uint64_t end,
                                  std::uint64_t at) {
  if (Result<void> sought = seek(at); !sought) return sought;
  if (Result<void> copied = copyFrom(source, begin, end); !copied) return copied;
  // write holds back pieces shorter than the buffer, so the end of a copy may still be pending.
  return writePending();
}

Result<void> BinaryFile::close() {
  if (!open_) return done();
  // Saved first, because the fields are reset below and writePending may set them itself.
  const bool failedBefore = failed_;
  const int failure = failure_;
  Result<void> written = writePending();
  // From here the object counts as closed whatever the result, so a second close does nothing and
  // the destructor does not close the handle again.
  open_ = false;
  bufferFill_ = 0;
  pending_ = false;
  position_ = 0;
  atEnd_ = false;
  failed_ = false;
  failure_ = 0;
  if (faultAt(FaultKind::Close, path_, writable_)) {
    // The injected failure still releases the handle.
    closeNative(file_);
    return SystemError{ENOSPC, path_};
  }
  const bool closed = closeNative(file_);
  // The newest cause is reported first: the last flush, then the closing itself, then a write that
  // failed earlier.
  if (!written) return written;
  if (!closed) return lastError(path_);
  if (failedBefore) return SystemError{failure, path_};
  return done();
}

Result<void> writeTextOutput(std::ostream& stream, const std::string& path,
                             const std::function<void(std::ostream&)>& write) {
  clearRuntimeError();  // a failure of the stream is then the runtime's own
  write(stream);
  stream.flush();
  // The stream's state is sticky, so this also catches a write that failed before the flush.
  if (stream) return done();
  return SystemError{runtimeErrno(), path};
}

Result<void> closeTextOutput(std::ofstream& stream, const std::string& path) {
  clearRuntimeError();
  stream.close();
  // fail() covers both the closing and an earlier error left in the stream.
  if (!stream.fail()) return done();
  return SystemError{runtimeErrno(), path};
}

Result<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
  BinaryFile file;
  if (Result<void> opened = file.open(path, BinaryFile::Mode::Read, BinaryFile::Kinds::Any);
      !opened) {
    return opened.error();
  }
  std::string bytes;
  // The size only allows an early refusal and saves reallocations; when it cannot be had, the loop
  // below still keeps the limit.
  if (const Result<std::uint64_t> size = file.size()) {
    if (*size > maxBytes) return SystemError{EFBIG, path};
    bytes.reserve(static_cast<std::size_t>(*size));
  }
  char block[8192];
  for (;;) {
    const Result<std::size_t> got = file.read(block, sizeof block);
    if (!got) return got.error();
    // Cannot wrap, since bytes never grows past maxBytes. With a limit of 10000, the first full
    // block leaves room for 1808.
    if (*got > maxBytes - bytes.size()) return SystemError{EFBIG, path};
    bytes.append(block, *got);
    // read fills the block unless the file ends, so a short one is the last. A file of exactly
    // 8192 bytes takes a second read, which gets 0.
    if (*got < sizeof block) return bytes;
  }
}

}  // namespace platform

// The bodies of each system.
#ifdef _WIN32
#include "platform/Windows/Files.inc"
#else
#include "platform/Unix/Files.inc"
#endif
