#pragma once
// A lock between processes on a directory: many holders share it, or one holds it alone.
//
// POSIX locks the directory itself (flock on a descriptor of it), so no file needs to exist
// for the lock, and none that another user or a killed process left can keep anyone out. A
// holder alone also makes a symbolic link in the directory whose target is its process ID: the
// lock of the node build, which has no flock and honours the link (and, on Linux, the flocks
// it sees in /proc/locks). Every holder honours a link whose process still runs; a link whose
// process has ended is removed by the first process that finds it.
//
// Windows locks a file in the directory (LockFileEx), removed as the last holder closes it.
#include <cstdint>
#include <string>

#include "platform/Result.h"

namespace platform {

class DirectoryLock {
 public:
  enum class Kind { Shared, Exclusive };
  enum class Outcome {
    Held,
    Busy,        // another process holds it
    Unwritable,  // Windows: the directory takes no lock file (read-only): no process can edit it
  };
  /// Why the lock could not be taken, and the error of the directory or lock file it concerns.
  struct Failure {
    enum class Reason {
      Unreadable,  // the directory may not be opened, so it cannot be locked
      LeftBehind,  // a lock link of a process that has ended cannot be removed
      Failed,
    };
    Reason reason;
    SystemError error;
  };

  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() { release(); }

  /// One try, without waiting, to lock directory. fileName is the name of the lock's file in
  /// it: the link of a holder alone on POSIX, the locked file on Windows. After it is locked,
  /// the object locked is checked to be still the one at its path: a directory or lock file
  /// put in its place in between is Busy, so that the caller tries again.
  Result<Outcome, Failure> tryTake(const std::string& directory, const std::string& fileName,
                                   Kind kind);
  /// Lets go of the lock (removing what it made).
  void release();
  bool held() const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  /// Looks at the lock link at path, removes it when its process has ended, and makes this
  /// process's own when kind is Exclusive. flockHeld: the directory's flock is held too, so
  /// that a file system which takes no link still keeps out every native run.
  Result<Outcome, Failure> takeLink(const std::string& path, Kind kind, bool flockHeld);
  void removeLink();

  /// The locked directory (none in the node build, which locks by the link only).
  [[maybe_unused]] int fd_ = -1;
  bool holding_ = false;
  bool linked_ = false;
  std::uint64_t linkDevice_ = 0;
  std::uint64_t linkInode_ = 0;
  std::string linkPath_;
#endif
};

}  // namespace platform
