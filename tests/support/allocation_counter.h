#pragma once
// Counts the heap allocations (operator new) that a piece of work makes, for tests of code
// that must not allocate once its storage is in place. Counting covers only the calling
// thread's work between the start and the end of AllocationsDuring.

#include <cstddef>

namespace test_support {

namespace detail {
void StartCountingAllocations();
std::size_t StopCountingAllocations();
}  // namespace detail

template <class F>
std::size_t AllocationsDuring(F&& work) {
  detail::StartCountingAllocations();
  work();
  return detail::StopCountingAllocations();
}

}  // namespace test_support
