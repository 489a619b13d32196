#pragma once

// Counts every operator new of the test program that includes this header
// (in one of its files only: it replaces the global operators).
#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {

inline std::atomic<long> allocations{0};

}  // namespace testing_support

void* operator new(std::size_t size) {
  ++testing_support::allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
