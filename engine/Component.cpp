#include "engine/Component.h"

#include "engine/Errors.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

void ReportHookException(const Component* c, const char* hook) {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Exception(c->TypeName() + "." + hook + ": " + e.what());
    } catch (...) {
        log::Exception(c->TypeName() + "." + hook + ": unknown exception");
    }
}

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
