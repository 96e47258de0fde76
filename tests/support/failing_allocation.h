#pragma once
// Allocation that fails on purpose, for the tests of what running out of memory does. The test
// programs that link failing_allocation.cpp get an operator new of their own, which throws
// std::bad_alloc for every request above a size while a FailingAllocations lives.

#include <cstddef>

namespace testing_support {

class FailingAllocations {
  public:
    // Requests of more than bytes fail from now on, and after each such failure the next
    // inARow requests of any size fail too (as when memory is gone for everyone).
    explicit FailingAllocations(std::size_t bytes, std::size_t inARow = 0);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace testing_support
