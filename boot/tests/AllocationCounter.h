#pragma once
// Heap allocations made by the calling thread, counted by the replaced global operator new of the boot
// tests' program (AllocationCounter.cpp). Only the calling thread's count is read, so that worker and
// server threads of other tests do not disturb it.
#include <cstdint>

namespace boottest {

struct AllocationCounter {
    // Allocations through operator new (all forms) on this thread since it started.
    static uint64_t ThisThread();
};

}  // namespace boottest
