/*
 * Collects stream output in a fixed array and passes it on when the array fills, on a flush and on
 * destruction. What is in the array leaves it through drain, which writes the bytes as they are or
 * has them rendered into shown_ first. A long text for a file or a pipe goes round the array, but
 * only after the pending bytes, so the order is kept. The first failure stays in error_, and later
 * output is refused or dropped.
 */
#include "platform/OutputBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>

#include "platform/ErrorReport.h"
#include "text/ByteCopy.h"
#include "text/TerminalText.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace text;

namespace platform {

namespace {

// Writes count bytes whole; false with errno set when the system refuses them.
bool writeAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
#ifdef _WIN32
    // _write returns an int, so a piece must fit in one; the loop writes the rest.
    const int piece = count > (1u << 30) ? (1 << 30) : static_cast<int>(count);
    platform::clearRuntimeError();
    const int written = ::_write(descriptor, bytes, static_cast<unsigned>(piece));
    if (written < 0) errno = platform::runtimeErrno();
#else
    const ssize_t written = ::write(descriptor, bytes, count);
#endif
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Without this, a call that takes nothing and reports no error would be repeated for ever.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

OutputBuffer::OutputBuffer(int descriptor, Display display)
    : descriptor_(descriptor), display_(display) {
  setp(buffer_, buffer_ + kBytes);
}

OutputBuffer::~OutputBuffer() {
  // No result can be returned from here: a caller that must know of a failure flushes first and
  // asks error().
  drain(true);
}

bool OutputBuffer::drain(bool whole) {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  // Must follow the count above, as it puts pptr back at the start; writeShown may then move it
  // past a kept tail.
  setp(buffer_, buffer_ + kBytes);
  if (error_ != 0) return false;  // once failed, the rest is dropped
  if (pending == 0) return true;
  if (display_ == Display::None ? writeAll(descriptor_, buffer_, pending)
                                : writeShown(pending, whole)) {
    return true;
  }
  // 0 in error_ means no failure, so one that left no errno is stored as EIO.
  error_ = errno != 0 ? errno : EIO;
  return false;
}

bool OutputBuffer::writeShown(std::size_t pending, bool whole) {
  try {
    shown_.clear();
    const std::size_t taken = text::showOnTerminal({buffer_, pending}, whole, shown_);
    // With 65536 bytes pending and 65534 taken, the last 2 move to the front and the next text
    // follows them.
    std::memmove(buffer_, buffer_ + taken, pending - taken);
    pbump(static_cast<int>(pending - taken));
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
  return display_ == Display::Console ? writeConsole(descriptor_, shown_)
                                      : writeAll(descriptor_, shown_.data(), shown_.size());
}

// A display's bytes all pass the buffer, to be shown a buffer at a time.
std::streamsize OutputBuffer::putInPieces(const char* text, std::streamsize count) {
  std::streamsize put = 0;
  while (put < count) {
    if (pptr() == epptr() && !drain(false)) return put;
    const auto piece = std::min<std::streamsize>(count - put, epptr() - pptr());
    std::memcpy(pptr(), text + put, static_cast<std::size_t>(piece));
    pbump(static_cast<int>(piece));
    put += piece;
  }
  return count;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain(false)) return traits_type::eof();
  // Called with eof, there is no character to store; not_eof keeps this success from reading as a
  // failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize count) {
  if (error_ != 0) return 0;
  if (count <= 0) return 0;  // an empty text may come without bytes at all
  const auto room = static_cast<std::streamsize>(epptr() - pptr());
  if (count <= room) {
    text::copyBytes(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  if (!drain(false)) return 0;
  if (display_ != Display::None) return putInPieces(text, count);
  // The buffer is empty here, so a text shorter than kBytes fits whole; a longer one is written
  // directly.
  if (count < static_cast<std::streamsize>(kBytes)) {
    std::memcpy(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  if (writeAll(descriptor_, text, static_cast<std::size_t>(count))) return count;
  error_ = errno != 0 ? errno : EIO;
  return 0;
}

int OutputBuffer::sync() {
  return drain(true) ? 0 : -1;
}

int outputError(const std::ostream& out, int fallback) {
  if (const auto* buffer = dynamic_cast<const OutputBuffer*>(out.rdbuf())) {
    if (buffer->error() != 0) return buffer->error();
  }
  return fallback;
}

}  // namespace platform
