#pragma once

namespace platform {

enum class FaultKind { Open, Write, Flush, Close, Rename };

#ifdef SKRY_FAULT_INJECTION
/// Test builds only: true (errno set) when this write, flush, close or rename is the one the
/// test asked to fail.
bool faultAt(FaultKind kind);
#else
inline bool faultAt(FaultKind) {
  return false;
}
#endif

}  // namespace platform
