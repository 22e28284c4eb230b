// Fuzz target editing_with_fault: see fuzz/harness/FuzzHarness.h for its input. Built on the
// library with the fault hook, which only test builds have.
#include "FaultBytes.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::useFaultBytes();
  return 0;
}

SKRY_FUZZ_TARGET(fuzzing::Target::EditingWithFault)
