/*
 * Collects output in a 64 KiB buffer and passes it to a descriptor, remembering the first error.
 * Small texts are copied in, and drain empties the buffer when it is full, flushed or destroyed; a
 * text of at least the buffer's size goes straight to writeAll. After a failure error_ stays set
 * and later output is dropped, and outputError finds the number through the stream.
 */
#include "platform/OutputBuffer.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/ErrorReport.h"
#include "text/ByteCopy.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

// Writes count bytes whole; false with errno set when the system refuses them.
bool writeAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
#ifdef _WIN32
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
    // A write that takes no bytes could repeat for ever, so it counts as an I/O error.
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

OutputBuffer::OutputBuffer(int descriptor) : descriptor_(descriptor) {
  setp(buffer_, buffer_ + kBytes);
}

OutputBuffer::~OutputBuffer() {
  drain();
}

bool OutputBuffer::drain() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_, buffer_ + kBytes);
  if (error_ != 0) return false;  // once failed, the rest is dropped
  if (pending == 0) return true;
  if (writeAll(descriptor_, buffer_, pending)) return true;
  // 0 in error_ means no failure, so a failed write that left no error number is kept as EIO.
  error_ = errno != 0 ? errno : EIO;
  return false;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // eof as the argument asks for a flush alone; not_eof turns it into a value that means success.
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
  // What is already buffered goes out first, or a long text written directly would overtake it.
  if (!drain()) return 0;
  if (count < static_cast<std::streamsize>(kBytes)) {
    std::memcpy(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  if (writeAll(descriptor_, text, static_cast<std::size_t>(count))) return count;
  error_ = errno != 0 ? errno : EIO;
  return 0;
}

// Gives -1 after an earlier failure too, even with nothing pending, because drain looks at error_
// first.
int OutputBuffer::sync() {
  return drain() ? 0 : -1;
}

int outputError(const std::ostream& out, int fallback) {
  if (const auto* buffer = dynamic_cast<const OutputBuffer*>(out.rdbuf())) {
    if (buffer->error() != 0) return buffer->error();
  }
  return fallback;
}

}  // namespace platform
