#pragma once
// The fault that the two leading bytes of an EditingWithFault input choose, for the builds
// with the fault hook: the first picks the kind (open, write, flush, close, rename) and the
// file, the second which of its calls fails (1 to 32).
#include <cstdint>
#include <string>

#include "harness/FuzzHarness.h"
#include "platform/FaultInjection.h"

namespace fuzzing {

inline void armFaultOfBytes(std::uint8_t kind, std::uint8_t nth) {
  static const platform::FaultKind kKinds[] = {
      platform::FaultKind::Open, platform::FaultKind::Write, platform::FaultKind::Flush,
      platform::FaultKind::Close, platform::FaultKind::Rename};
  static const char* const kFiles[] = {"SAVETREE.DAT", "SAVETREE.BAK.tmp", "SAVETREE.NEW",
                                       "SAVEVARS.DAT", "SAVEVARS.BAK.tmp", "SAVETREE.BAK"};
  platform::disarmFaults();
  platform::armFault(kKinds[kind % 5], kFiles[(kind / 5) % 6], 1u + nth % 32u);
}

inline void useFaultBytes() {
  setFaultArming(FaultArming{&armFaultOfBytes, &platform::disarmFaults});
}

}  // namespace fuzzing
