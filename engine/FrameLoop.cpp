/*
 * Hands out the current frame loop, or throws when none is set.
 */
#include "engine/FrameLoop.h"

#include "engine/Errors.h"

namespace engine {

FrameLoop& FrameLoop::Get() {
    if (!s_current) throw InvalidOperation("no Player exists");
    return *s_current;
}

}  // namespace engine
