#pragma once
#include <cstddef>
#include <iosfwd>
#include <streambuf>

namespace platform {

/// A stream buffer that writes straight to a file descriptor (standard output) and keeps the
/// error number of its first failed write. Small writes fail only when the buffer is flushed,
/// often long after the failure began; the run still reports the system's own error then.
/// Hand-written because the standard streams drop that error number.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int descriptor);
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
  bool drain();

  static constexpr std::size_t kBytes = 1 << 16;
  int descriptor_;
  int error_ = 0;
  char buffer_[kBytes];
};

/// The error number of the first failed write to out when it writes through an OutputBuffer;
/// otherwise fallback.
int outputError(const std::ostream& out, int fallback);

}  // namespace platform
