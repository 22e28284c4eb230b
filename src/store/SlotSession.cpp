#include "store/SlotSession.h"

#include "store/SlotWrite.h"

namespace store {

using namespace platform;

bool SlotSession::open(const std::string& directory, const std::vector<std::string>& slotFiles,
                       bool editing, const std::string& slotName, const ErrorReporter& errors,
                       std::chrono::milliseconds wait) {
  auto take = [&](SlotLock::Kind kind) {
    const Result<SlotLock::Outcome, SlotLock::Failure> outcome = lock_.take(directory, kind, wait);
    if (outcome) {
      // Unwritable: a read-only folder, which no run can edit either.
      if (*outcome != SlotLock::Outcome::Busy) return true;
      errors.writeLine(slotName + ": another skry is editing this slot; nothing was changed.");
      return false;
    }
    const char* advice = nullptr;
    switch (outcome.error().reason) {
      case SlotLock::Failure::Reason::Unreadable:
        if (kind == SlotLock::Kind::Shared) return true;  // a reader of a folder it may not list
        advice = "Let skry read the folder, then run it again.";
        break;
      case SlotLock::Failure::Reason::LeftBehind:
        advice = "It is left from a skry run that has ended: remove it, then run skry again.";
        break;
      case SlotLock::Failure::Reason::Failed:
        advice = "Mend the error, then run skry again.";
        break;
    }
    errors.writeLine(slotName + ": cannot lock this slot: " + errorText(outcome.error().error) +
                     "; nothing was changed. " + advice);
    return false;
  };
  if (!take(editing ? SlotLock::Kind::Exclusive : SlotLock::Kind::Shared)) return false;
  if (!lock_.held() || !recoveryNeeded(directory, slotFiles)) return true;
  // Only a run that holds the slot alone may put it right; a reader keeps it so to the end.
  if (!editing) {
    lock_.release();
    if (!take(SlotLock::Kind::Exclusive)) return false;
    if (!lock_.held()) return true;
  }
  const Result<Recovery> recovered = recoverSlot(directory, slotFiles, errors);
  if (recovered) return true;
  errors.report(recovered.error());
  return false;
}

}  // namespace store
