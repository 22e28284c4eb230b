#pragma once
// The test binary's own operator new, which a test arms to make one allocation fail:
//
//   fixture::failAllocation(12);              // the 12th allocation from here throws bad_alloc
//   run.execute(arguments);
//   const unsigned long made = fixture::stopFailingAllocations();
//
// Disarmed, it is malloc. Every form of operator new and delete but the aligned ones goes
// through it; a failing nothrow form returns null.

namespace fixture {

/// Counts the allocations from here on; the one numbered nth (from 1) throws std::bad_alloc.
/// 0 fails none and only counts.
void failAllocation(unsigned long nth);

/// Disarms the failure; returns how many allocations were made since failAllocation.
unsigned long stopFailingAllocations();

}  // namespace fixture
