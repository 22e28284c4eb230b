#pragma once
// One editor at a time on a slot: an editing run holds the slot's lock alone, read-only runs
// share it. The lock is an advisory lock (flock on POSIX, LockFileEx on Windows) on the file
// SKRY.LCK in the slot's directory; the last run to let go removes the file, so that no run
// leaves it behind.
#include <chrono>
#include <string>

#include "store/SlotNames.h"  // kLockFileName

namespace store {

class SlotLock {
 public:
  enum class Kind { Shared, Exclusive };
  enum class Outcome {
    Held,
    Busy,         // another run held it for the whole wait
    Failed,       // errno set: the lock file cannot be made or locked
    Unavailable,  // a directory where no lock file can be made (read-only): no run can edit it
  };

  SlotLock() = default;
  SlotLock(const SlotLock&) = delete;
  SlotLock& operator=(const SlotLock&) = delete;
  ~SlotLock() { release(); }

  /// Takes the lock of the slot in directory, waiting up to wait for another run to let go.
  Outcome take(const std::string& directory, Kind kind, std::chrono::milliseconds wait);
  /// Lets go of the lock (removing the lock file when no other run holds it).
  void release();
  bool held() const;
  const std::string& path() const { return path_; }

 private:
  /// One try: Held, Busy, Failed or Unavailable.
  Outcome tryOnce(Kind kind);

#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  Kind kind_ = Kind::Shared;
  std::string path_;
};

}  // namespace store
