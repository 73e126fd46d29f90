#pragma once
// Heap allocations counted by a replacement of the global operator new and delete (AllocationCounter.cpp).
// The replacement takes effect in a program that reads one of these counts (the linker then pulls it in from
// the testkit library), and only there.
#include <cstdint>

namespace testkit {

struct AllocationCounter {
    // Allocations through operator new (all forms) on this thread since it started: what a test reads, so
    // that worker and server threads of other tests do not disturb it.
    static uint64_t ThisThread();
    // Allocations on every thread since the program started: what a benchmark reads.
    static uint64_t All();
};

}  // namespace testkit
