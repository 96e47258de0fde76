#include "support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: nothing fails.
std::atomic<std::size_t> failAbove{0};
std::atomic<std::size_t> streak{0};
// Requests still to fail after the last large one failed.
std::atomic<std::size_t> failingStill{0};

void* allocate(std::size_t size) {
    std::size_t limit = failAbove.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit) {
        failingStill = streak.load();
        throw std::bad_alloc();
    }
    for (std::size_t left = failingStill.load(); left > 0;)
        if (failingStill.compare_exchange_weak(left, left - 1)) throw std::bad_alloc();
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

namespace testing_support {

FailingAllocations::FailingAllocations(std::size_t bytes, std::size_t inARow) {
    streak = inARow;
    failingStill = 0;
    failAbove = bytes;
}
FailingAllocations::~FailingAllocations() {
    failAbove = 0;
    streak = 0;
    failingStill = 0;
}

}  // namespace testing_support

// The replaceable forms, all on malloc and free so that any delete fits any new.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
