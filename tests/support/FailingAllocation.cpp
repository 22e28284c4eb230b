#include "support/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// One test thread arms it at a time.
bool gArmed = false;
unsigned long gCount = 0;
unsigned long gFailAt = 0;
std::size_t gMinBytes = 0;

}  // namespace

namespace fixture {

void failAllocation(unsigned long nth, std::size_t minBytes) {
  gMinBytes = minBytes;
  gCount = 0;
  gFailAt = nth;
  gArmed = true;
}

unsigned long stopFailingAllocations() {
  gArmed = false;
  return gCount;
}

}  // namespace fixture

void* operator new(std::size_t size) {
  if (gArmed && size >= gMinBytes && ++gCount == gFailAt) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
