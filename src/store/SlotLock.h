#pragma once
// One editor at a time on a slot: an editing run holds the slot's lock alone, read-only runs
// share it. The lock is that of the slot's directory (platform/DirectoryLock.h): on POSIX a
// flock of the directory itself, with the link SKRY.LCK naming the process of an editing run;
// on Windows the file SKRY.LCK, which the last run to let go removes.
#include <chrono>
#include <string>

#include "platform/DirectoryLock.h"
#include "store/SlotNames.h"  // kLockFileName

namespace store {

class SlotLock {
 public:
  using Kind = platform::DirectoryLock::Kind;
  using Outcome = platform::DirectoryLock::Outcome;
  using Failure = platform::DirectoryLock::Failure;

  /// Takes the lock of the slot in directory, waiting up to wait for another run to let go.
  platform::Result<Outcome, Failure> take(const std::string& directory, Kind kind,
                                          std::chrono::milliseconds wait);
  /// Lets go of the lock.
  void release() { lock_.release(); }
  bool held() const { return lock_.held(); }

 private:
  platform::DirectoryLock lock_;
};

}  // namespace store
