#pragma once
// The body of every fuzz target: one input through the harness; a failed check stops the
// fuzzer with the input kept as a finding.
#include <cstdio>
#include <cstdlib>

#include "harness/FuzzHarness.h"

#define SKRY_FUZZ_TARGET(target)                                                      \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    const std::string finding = fuzzing::runInput(target, data, size);                \
    if (!finding.empty()) {                                                           \
      std::fprintf(stderr, "skry fuzz finding: %s\n", finding.c_str());               \
      std::abort();                                                                   \
    }                                                                                 \
    return 0;                                                                         \
  }
