#pragma once
#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string>

#include "platform/Result.h"
#include "platform/Terminal.h"

namespace platform {

/// A stream buffer that writes straight to a file descriptor (standard output) and keeps the
/// error number of its first failed write. Small writes fail only when the buffer is flushed,
/// often long after the failure began; the run still reports the system's own error then.
/// Hand-written because the standard streams drop that error number.
///
/// On a display (a terminal or a console) the bytes are shown as showOnTerminal renders them;
/// a file or a pipe gets them exactly as written.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int descriptor, Display display = Display::None);
  ~OutputBuffer() override;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  /// The error number of the first failed write, 0 while every write succeeded.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  /// Writes the buffered bytes. Unless whole (a flush: the text so far is complete), a UTF-8
  /// sequence cut by the buffer's end stays at the buffer's start for the rest of it.
  bool drain(bool whole);
  bool writeShown(std::size_t pending, bool whole);
  std::streamsize putInPieces(const char* text, std::streamsize count);

  static constexpr std::size_t kBytes = 1 << 16;
  int descriptor_;
  Display display_;
  int error_ = 0;
  std::string shown_;  // the display's form of a buffer
  char buffer_[kBytes];
};

/// The error number of the first failed write to out when it writes through an OutputBuffer;
/// otherwise fallback.
int outputError(const std::ostream& out, int fallback);

/// Flushes out: fails, under name, when text written to it never reached its file (a full
/// disk), with the error number of its first failed write.
Result<void> flushOutput(std::ostream& out, const std::string& name);

}  // namespace platform
