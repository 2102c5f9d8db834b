// This test program replaces operator new so that a test can check that a path allocates
// nothing: while a watch is open, every allocation is counted and fails as it would on an
// exhausted heap.
#pragma once

#include <cstddef>

namespace korvastel::testing {

class AllocationWatch {
public:
  AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
  ~AllocationWatch();

  // Allocations attempted since the watch opened.
  std::size_t attempts() const;
};

}  // namespace korvastel::testing
