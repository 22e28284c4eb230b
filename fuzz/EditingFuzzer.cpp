// Fuzz target editing: see fuzz/harness/FuzzHarness.h for its input.
#include "FuzzTarget.h"

SKRY_FUZZ_TARGET(fuzzing::Target::Editing)
