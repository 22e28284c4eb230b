// Fuzz target read_only: see fuzz/harness/FuzzHarness.h for its input.
#include "FuzzTarget.h"

SKRY_FUZZ_TARGET(fuzzing::Target::ReadOnly)
