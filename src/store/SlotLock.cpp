/*
 * Takes a slot's lock by trying again at short pauses until it is taken, fails or the wait ends.
 */
#include "store/SlotLock.h"

#include <thread>

namespace store {

namespace {

constexpr std::chrono::milliseconds kRetryPause(25);

}  // namespace

platform::Result<SlotLock::Outcome, SlotLock::Failure> SlotLock::take(
    const std::string& directory, Kind kind, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    platform::Result<Outcome, Failure> outcome = lock_.tryTake(directory, kLockFileName, kind);
    // Tested after the try, so a wait of zero still tries once.
    if (!outcome || *outcome != Outcome::Busy || std::chrono::steady_clock::now() >= deadline) {
      return outcome;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace store
