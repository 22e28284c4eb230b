#pragma once
// The start of every run on a slot, before anything of it is read: the slot's lock (held alone
// by an editing run, shared by read-only ones), and then the recovery of what an interrupted
// run left, with the lock held alone.
#include <chrono>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/FaultInjection.h"
#include "store/SlotLock.h"

namespace store {

using platform::ErrorReporter;

/// How long a run waits for another run to let go of the slot.
constexpr std::chrono::milliseconds kSlotLockWait(3000);

class SlotSession {
 public:
  /// Takes the slot's lock and recovers the slot. True when the run may go on; false once it
  /// has said in one line why the run cannot: another skry is editing the slot (named by
  /// slotName), the lock cannot be taken, or the recovery failed. An editing
  /// run never goes on without the lock; a read-only one goes on without it where the slot's
  /// directory cannot be locked at all, and then recovers nothing.
  bool open(const std::string& directory, const std::vector<std::string>& slotFiles, bool editing,
            const std::string& slotName, const ErrorReporter& errors,
            std::chrono::milliseconds wait = platform::lockWait(kSlotLockWait));
  /// Lets go of the slot.
  void close() { lock_.release(); }

 private:
  SlotLock lock_;
};

}  // namespace store
