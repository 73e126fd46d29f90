/*
 * Reads the allocator's counters, adding separately mapped bytes to both sums so that reserved
 * minus allocated leaves the free part.
 */
#include "engine/device/ProcessHeap.h"

#include <malloc.h>

namespace engine {

ProcessHeap ReadProcessHeap() {
    struct mallinfo2 m = mallinfo2();
    ProcessHeap h;
    h.allocated = static_cast<int64_t>(m.uordblks + m.hblkhd);
    h.reserved = static_cast<int64_t>(m.arena + m.hblkhd);
    h.unusedReserved = static_cast<int64_t>(m.fordblks);
    return h;
}

}  // namespace engine
