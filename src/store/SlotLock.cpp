#include "store/SlotLock.h"

#include <cerrno>
#include <thread>

#ifdef _WIN32
#include "platform/ErrorReport.h"
#include "platform/Win32Path.h"
#include "platform/WindowsHeaders.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/FileSystem.h"

namespace store {

using namespace platform;

namespace {

constexpr std::chrono::milliseconds kRetryPause(25);

}  // namespace

SlotLock::Outcome SlotLock::take(const std::string& directory, Kind kind,
                                 std::chrono::milliseconds wait) {
  release();
  path_ = joinPath(directory, kLockFileName);
  kind_ = kind;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const Outcome outcome = tryOnce(kind);
    if (outcome != Outcome::Busy || std::chrono::steady_clock::now() >= deadline) return outcome;
    std::this_thread::sleep_for(kRetryPause);
  }
}

#ifdef _WIN32

bool SlotLock::held() const {
  return handle_ != nullptr;
}

SlotLock::Outcome SlotLock::tryOnce(Kind kind) {
  // Every run opens the file to be removed when the last one closes it: no run leaves it
  // behind, and one that opens it while it is being removed tries again.
  HANDLE handle =
      CreateFileW(win32Path(path_).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
      // A file being removed refuses to open; a folder that may not be written too.
      DWORD attributes = GetFileAttributesW(win32Path(path_).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) return Outcome::Busy;
      return Outcome::Unavailable;
    }
    if (error == ERROR_WRITE_PROTECT) return Outcome::Unavailable;
    errno = errnoFromWin32(error);
    return Outcome::Failed;
  }
  OVERLAPPED whole{};
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(handle, flags, 0, 1, 0, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Outcome::Busy;
    errno = errnoFromWin32(error);
    return Outcome::Failed;
  }
  handle_ = handle;
  return Outcome::Held;
}

void SlotLock::release() {
  if (handle_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(handle_));  // the lock goes with the handle
  handle_ = nullptr;
}

#else

bool SlotLock::held() const {
  return fd_ >= 0;
}

SlotLock::Outcome SlotLock::tryOnce(Kind kind) {
  // Never through a symlink; a lock file is never written, only locked.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Outcome::Unavailable;
  }
  if (fd < 0) return Outcome::Failed;
  if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK || error == EINTR) return Outcome::Busy;
    errno = error;
    return Outcome::Failed;
  }
  // The run that held it last may have removed the file before this one got the lock: the
  // lock of a removed file keeps no one out.
  struct stat locked;
  struct stat named;
  if (::fstat(fd, &locked) != 0 || ::lstat(path_.c_str(), &named) != 0 ||
      locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
    ::close(fd);
    return Outcome::Busy;
  }
  fd_ = fd;
  return Outcome::Held;
}

void SlotLock::release() {
  if (fd_ < 0) return;
  // Only a run that holds the lock alone may remove the file: a shared holder tries to become
  // one, and leaves the file to the last reader when it cannot.
  if (kind_ == Kind::Exclusive || ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    (void)removeName(path_);
  }
  ::close(fd_);
  fd_ = -1;
}

#endif

}  // namespace store
