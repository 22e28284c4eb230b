// Fuzz target command_line: see fuzz/harness/FuzzHarness.h for its input.
#include "FuzzTarget.h"

SKRY_FUZZ_TARGET(fuzzing::Target::CommandLine)
