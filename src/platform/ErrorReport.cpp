#include "platform/ErrorReport.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/LinuxErrors.h"
#include "platform/Win32Errors.h"
#include "text/TextFormat.h"

namespace platform {

const char* errorMessage(int errorNumber) {
  return std::strerror(errorNumber);
}

int errnoFromWin32(unsigned long code) {
  for (const Win32ErrorMapping& mapping : kWin32Errors) {
    if (mapping.code == code) return mapping.errorNumber;
  }
  return EIO;
}

void ErrorReporter::reportError(std::string_view name) const {
  reportError(name, errno);
}

void ErrorReporter::reportError(std::string_view name, int errorNumber) const {
  int shownNumber = errorNumber;
  const char* message = errorNumber == 0 ? "Griping for no apparent reason." : nullptr;
#ifdef __EMSCRIPTEN__
  for (const LinuxError& error : kLinuxErrors) {
    if (error.errorNumber == errorNumber) {
      shownNumber = error.linuxNumber;
      message = error.message;
    }
  }
#endif
  if (message == nullptr) message = errorMessage(errorNumber);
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
