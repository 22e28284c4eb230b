#include "store/SlotSession.h"

#include "store/SlotWrite.h"

namespace store {

using namespace platform;

int SlotSession::open(const std::string& directory, const std::vector<std::string>& slotFiles,
                      bool editing, const std::string& slotName, const ErrorReporter& errors,
                      std::chrono::milliseconds wait) {
  auto take = [&](SlotLock::Kind kind) {
    switch (lock_.take(directory, kind, wait)) {
      case SlotLock::Outcome::Held:
      case SlotLock::Outcome::Unavailable:  // a read-only folder: no run can edit it either
        return 0;
      case SlotLock::Outcome::Busy:
        errors.writeLine(slotName + ": another skry is editing this slot; nothing was changed.");
        return 4;
      case SlotLock::Outcome::Failed:
        break;
    }
    errors.reportError(lock_.path());
    return 4;
  };
  if (const int status = take(editing ? SlotLock::Kind::Exclusive : SlotLock::Kind::Shared)) {
    return status;
  }
  if (!recoveryNeeded(directory, slotFiles)) return 0;
  // Only a run that holds the slot alone may put it right; a reader keeps it so to the end.
  if (!editing && lock_.held()) {
    lock_.release();
    if (const int status = take(SlotLock::Kind::Exclusive)) return status;
  }
  if (!lock_.held()) return 0;
  return recoverSlot(directory, slotFiles, errors) == Recovery::Failed ? 4 : 0;
}

}  // namespace store
