#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace platform {

/// The error reporter: name, "(", the system error number, ") " and the system's message.
/// Standard output is flushed first, so that the two streams interleave as written.
class ErrorReporter {
 public:
  ErrorReporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void reportError(std::string_view name, int errorNumber) const;
  /// The error under its path: "PATH(13) Permission denied".
  void report(const SystemError& error) const { reportError(error.path, error.number); }
  /// A line of our own on the error stream (after flushing standard output).
  void writeLine(std::string_view text) const;

  std::ostream& out() const { return out_; }
  std::ostream& err() const { return err_; }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

/// The platform's message text for an error number.
const char* errorMessage(int errorNumber);

/// What reportError writes of name and errorNumber, without the line end: "SAVE0(13)
/// Permission denied", for a line of one's own.
std::string errorText(std::string_view name, int errorNumber);
inline std::string errorText(const SystemError& error) {
  return errorText(error.path, error.number);
}

/// The errno that stands for a Win32 error code (GetLastError()), so that failures of Win32
/// calls are reported like those of the C runtime. Never 0: unknown codes, and 0 itself, give
/// EIO.
int errnoFromWin32(unsigned long code);

/// The errno for a failure of the C runtime. On Windows the runtime reports a system error it
/// has no number for as EINVAL; when it kept the system's code (systemCode, its _doserrno) and
/// that code is one errnoFromWin32 knows, the code's errno stands instead: a full disk is
/// ENOSPC, not EINVAL. errorNumber otherwise.
int errnoFromRuntime(int errorNumber, unsigned long systemCode);

/// errnoFromRuntime of the current errno and, on Windows, of the runtime's _doserrno; the
/// current errno elsewhere. clearRuntimeError sets both to 0 before a runtime call. For the
/// platform's own bodies: the layers above get the error in a Result.
int runtimeErrno();
void clearRuntimeError();

}  // namespace platform
