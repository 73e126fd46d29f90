/*
 * Gives components pooled memory and passes their routines and timers to the FrameLoop, while
 * message handlers stay in a list on the component. Starting and scheduling go through
 * FrameLoop::Get; stopping and cancelling go through FrameLoop::Current and do nothing when it is
 * null, so they can be called when no loop exists.
 */
#include "engine/Component.h"

#include <algorithm>
#include <mutex>

#include "engine/Errors.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

// ---- the component pools
//
// One pool per size (in steps of 16 bytes up to 1 KiB; larger components come from the heap): blocks are cut
// in order from chunks of the pool's own, and a freed block is the next one handed out. Pools keep their
// chunks for the run. Under the address sanitizer components come from the heap, so that a use after
// destruction is still caught.

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

class ComponentPools {
public:
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kLargest = 1024;

    // Rounds up to a step and counts from 0: sizes 1 to 16 give 0, 17 gives (17 + 15) / 16 - 1 =
    // 1, and 1024 gives 63, the last index of m_pools.
    static std::size_t Class(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

    void* Take(std::size_t size) {
        const std::size_t c = Class(size);
        std::lock_guard lock(m_mutex);
        Pool& p = m_pools[c];
        if (p.free) {
            Free* f = p.free;
            p.free = f->next;
            return f;
        }
        // The block is sized by its class, not by the request: 40 bytes fall in class 2 and take
        // 48. Any freed block therefore fits every later request of that class.
        const std::size_t block = (c + 1) * kStep;
        // The rest of the old chunk is too small for one block and is left unused. A 64 KiB chunk
        // yields 1365 blocks of 48 bytes with 16 bytes over.
        if (p.left < block) {
            const std::size_t bytes = std::max<std::size_t>(kChunk, block * 16);
            p.next = static_cast<char*>(::operator new(bytes));
            p.left = bytes;
        }
        void* out = p.next;
        p.next += block;
        p.left -= block;
        return out;
    }

    // The size must be the one passed to Take, since it alone picks the pool. The link is written
    // over the block's first bytes, so the object in it must already be destroyed.
    void Give(void* ptr, std::size_t size) noexcept {
        std::lock_guard lock(m_mutex);
        Pool& p = m_pools[Class(size)];
        auto* f = static_cast<Free*>(ptr);
        f->next = p.free;
        p.free = f;
    }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    struct Free {
        Free* next;
    };
    struct Pool {
        Free* free = nullptr;
        char* next = nullptr;
        std::size_t left = 0;
    };
    std::mutex m_mutex;
    Pool m_pools[kLargest / kStep];
};

ComponentPools& Pools() {
    static auto* pools = new ComponentPools();  // never destroyed: components may outlive static destruction
    return *pools;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    if (!kPooled || size > ComponentPools::kLargest) return ::operator new(size);
    return Pools().Take(size);
}

// Repeats the test of operator new, so that a block goes back to where it came from. This relies
// on receiving the full object's size, which a delete through a base pointer supplies only with a
// virtual destructor.
void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > ComponentPools::kLargest) return ::operator delete(p);
    Pools().Give(p, size);
}

// Call this only inside a catch block: the bare throw raises the current exception again to find
// its type, and with none in flight it would end the program.
void ReportHookException(const Component* c, const char* hook) {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Exception(c->TypeName() + "." + hook + ": " + e.what());
    } catch (...) {
        log::Exception(c->TypeName() + "." + hook + ": unknown exception");
    }
}

// The argument is a bit mask and bits are only added, so for example 1 followed by 4 leaves 5.
void Component::Miss(uint8_t hook) {
    m_missing |= hook;
    if (FrameLoop* loop = FrameLoop::Current()) loop->NoteMissingHook(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return FrameLoop::Get().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->StopRoutine(handle.id);
}

void Component::StopAllRoutines() {
    if (FrameLoop* loop = FrameLoop::Current()) loop->StopRoutinesOf(this);
}

ScheduleToken Component::Schedule(std::function<void()> fn, float delay) {
    return FrameLoop::Get().Schedule(this, std::move(fn), delay, 0);
}

ScheduleToken Component::ScheduleRepeating(std::function<void()> fn, float delay, float every) {
    // Written as a negation so that NaN is refused as well as 0 and negative values. Schedule
    // passes 0 in the same place for a call that does not repeat.
    if (!(every > 0)) throw ArgumentError("ScheduleRepeating: the interval must be greater than 0");
    return FrameLoop::Get().Schedule(this, std::move(fn), delay, every);
}

void Component::CancelScheduled(ScheduleToken token) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->CancelScheduled(token);
}

void Component::CancelScheduled() {
    if (FrameLoop* loop = FrameLoop::Current()) loop->CancelScheduledOf(this);
}

bool Component::IsScheduled() const {
    return m_scheduleCount > 0;
}

// A name has at most one handler: registering it again replaces the earlier handler in place, so
// the lookups can stop at the first match.
void Component::OnMessage(std::string method, MessageHandler handler) {
    for (auto& m : m_messages)
        if (m.method == method) {
            m.handler = std::move(handler);
            return;
        }
    m_messages.push_back({std::move(method), std::move(handler)});
}

bool Component::HasMessage(std::string_view method) const {
    for (const auto& m : m_messages)
        if (m.method == method) return true;
    return false;
}

// The result says whether a handler was registered for the name, not whether it did its work.
bool Component::ReceiveMessage(std::string_view method, const std::string& argument) {
    for (const auto& m : m_messages)
        if (m.method == method) {
            MessageHandler h = m.handler;  // the handler may replace itself
            log::Guard(TypeName() + "." + std::string(method), [&] { h(argument); });
            return true;
        }
    return false;
}

}  // namespace engine
