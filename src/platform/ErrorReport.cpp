/*
 * Brings errors from Win32, the C runtime and errno down to one errno, then prints it. Both
 * translations search the same table and differ in what an unknown code gives. Both text forms
 * take number and message from one helper, so they agree.
 */
#include "platform/ErrorReport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#ifdef __EMSCRIPTEN__
#include "platform/LinuxErrors.h"
#endif
#include "platform/SystemCall.h"
#include "platform/Win32Errors.h"
#ifdef _WIN32
#include "platform/WindowsHeaders.h"
#endif
#include "text/TextFormat.h"

using namespace text;

namespace platform {

const char* errorMessage(int errorNumber) {
  return std::strerror(errorNumber);
}

namespace {
const Win32ErrorMapping* win32Mapping(unsigned long code) {
  for (const Win32ErrorMapping& mapping : kWin32Errors) {
    if (mapping.code == code) return &mapping;
  }
  return nullptr;
}
}  // namespace

int errnoFromWin32(unsigned long code) {
  const Win32ErrorMapping* mapping = win32Mapping(code);
  return mapping != nullptr ? mapping->errorNumber : EIO;
}

int errnoFromRuntime(int errorNumber, unsigned long systemCode) {
  // Only a vague EINVAL is looked up: EACCES stays EACCES whatever the system code, and EINVAL
  // with code 0 stays EINVAL.
  if (errorNumber != EINVAL || systemCode == 0) return errorNumber;
  const Win32ErrorMapping* mapping = win32Mapping(systemCode);
  return mapping != nullptr ? mapping->errorNumber : errorNumber;
}

int runtimeErrno() {
#ifdef _WIN32
  return errnoFromRuntime(errno, _doserrno);
#else
  return errno;
#endif
}

#ifdef _WIN32
SystemError win32Error(const std::string& path) {
  // Braced initialisers run left to right, so the last error is read before copying path, whose
  // allocation could overwrite it.
  return SystemError{errnoFromWin32(GetLastError()), path};
}
#endif

void clearRuntimeError() {
  errno = 0;
#ifdef _WIN32
  // A stale code left here would turn a later, genuine EINVAL into an unrelated error.
  _doserrno = 0;
#endif
}

namespace {

/// The number and the message that a report shows for errorNumber.
const char* shownError(int errorNumber, int& shownNumber) {
  shownNumber = errorNumber;
  const char* message = errorNumber == 0 ? "Griping for no apparent reason." : nullptr;
#ifdef __EMSCRIPTEN__
  for (const LinuxError& error : kLinuxErrors) {
    if (error.errorNumber == errorNumber) {
      // The build's own errno values can differ from Linux's, so number and message are replaced
      // together; an errno without an entry keeps its own.
      shownNumber = error.linuxNumber;
      message = error.message;
    }
  }
#endif
  return message != nullptr ? message : errorMessage(errorNumber);
}

}  // namespace

std::string errorText(std::string_view name, int errorNumber) {
  int shownNumber = 0;
  const char* message = shownError(errorNumber, shownNumber);
  return std::string(name) + '(' + std::to_string(shownNumber) + ") " + message;
}

void ErrorReporter::reportError(std::string_view name, int errorNumber) const {
  int shownNumber = 0;
  const char* message = shownError(errorNumber, shownNumber);
  out_.flush();
  err_ << name << '(';
  putDec(err_, shownNumber);
  err_ << ") " << message << '\n';
  err_.flush();
}

void ErrorReporter::writeLine(std::string_view text) const {
  out_.flush();
  err_ << text << '\n';
  err_.flush();
}

}  // namespace platform
