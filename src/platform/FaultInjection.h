#pragma once
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class FaultKind { Open, Write, Flush, Sync, Close, Rename, Link, Unlink };

/// How long a run waits for a lock that another run holds: standard, but in test builds the
/// milliseconds that the environment variable SKRY_LOCK_WAIT gives where it is set, so that a
/// test of a busy slot need not wait as long as a player does.
std::chrono::milliseconds lockWait(std::chrono::milliseconds standard);

#ifdef SKRY_FAULT_INJECTION
/// Test builds only: true (errno set to ENOSPC, or the error the fault names) when this open,
/// write, flush, sync, close, rename, link or unlink of the file at path is the one a test asked to
/// fail. Only the file layer asks. writing tells whether the stream writes (a failed close of a
/// stream that only reads cannot lose data); it is kept with the recorded calls.
bool faultAt(FaultKind kind, const std::string& path, bool writing = true);

/// Makes the nth call (counted from 1) of kind on a file named name (the last path component,
/// without regard to letter case, "?" standing for any one character) fail with error. The
/// faults of a process can also be armed through the environment variable SKRY_FAULT, read on
/// the first call: "kind:name[:nth[:errno]]", several joined by ",", kind one of open, write,
/// flush, sync, close, rename, link, unlink ("write:SAVEVARS.DAT:2", "rename:SAVETREE.T??:1:13"
/// for EACCES).
void armFault(FaultKind kind, const std::string& name, unsigned nth = 1, int error = ENOSPC);
void disarmFaults();

/// One call that asked faultAt, by kind and the file's last path component.
struct FaultCall {
  FaultKind kind;
  std::string name;
  bool writing;
};
/// While on, every call of faultAt is kept, in order, so that a test can fail each in turn.
void recordFaultCalls(bool on);
std::vector<FaultCall> recordedFaultCalls();

/// The lock between processes calls lockOpened with the path of what it opened to lock (a
/// directory, or a lock file), after opening it and before locking it; a test may have it put
/// something else at that path in between (onLockOpened; an empty function for none).
void lockOpened(const std::string& path);
void onLockOpened(std::function<void(const std::string& path)> hook);
#else
inline bool faultAt(FaultKind, const std::string&, bool = true) {
  return false;
}
inline void lockOpened(const std::string&) {}
#endif

}  // namespace platform
