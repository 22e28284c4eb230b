#pragma once
// For the platform's own bodies: the failure of the system call that has just returned.
#include <cerrno>
#include <string>

#include "platform/Result.h"

namespace platform {

/// The error that the C runtime's call (or a body of ours that set errno as one) just failed
/// with, about path. Read right after the call, before anything else can change errno.
inline SystemError lastError(const std::string& path) {
  return SystemError{errno, path};
}

#ifdef _WIN32
/// The error of the Win32 call that just failed (GetLastError), as the errno that stands for it.
SystemError win32Error(const std::string& path);
#endif

}  // namespace platform
