// Fuzz target slot_files: see fuzz/harness/FuzzHarness.h for its input.
#include "FuzzTarget.h"

SKRY_FUZZ_TARGET(fuzzing::Target::SlotFiles)
