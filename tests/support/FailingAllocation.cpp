#include "support/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// One test thread arms it at a time.
bool gArmed = false;
unsigned long gCount = 0;
unsigned long gFailAt = 0;

}  // namespace

namespace fixture {

void failAllocation(unsigned long nth) {
  gCount = 0;
  gFailAt = nth;
  gArmed = true;
}

unsigned long stopFailingAllocations() {
  gArmed = false;
  return gCount;
}

}  // namespace fixture

namespace {

// The one allocation path of every form below; null for a failed one.
void* allocate(std::size_t size) {
  if (gArmed && ++gCount == gFailAt) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

// Every form that the library's own operator delete might free is replaced, so that what one
// allocates the other frees (AddressSanitizer checks that they match).
void* operator new(std::size_t size) {
  return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
