#pragma once
// The process's heap as the C library's allocator reports it now (glibc's mallinfo2), for profiling views:
// bytes handed out (small blocks from the arenas plus blocks mapped on their own), bytes the allocator holds
// from the system, and the free part of what it holds. Figures move with every allocation; nothing here is
// settable. Any thread.
#include <cstdint>

namespace engine {

struct ProcessHeap {
    int64_t allocated = 0;       // in use by the program
    int64_t reserved = 0;        // held from the system (arenas and mapped blocks)
    int64_t unusedReserved = 0;  // held but free
};

ProcessHeap ReadProcessHeap();

}  // namespace engine
