#include "engine/Component.h"

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/HookList.h"
#include "engine/Log.h"
#include "engine/Player.h"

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
    if (Player* p = Player::Current()) p->NoteMissingHook(this);
}

Transform& Component::GetTransform() const { return m_owner->GetTransform(); }

void Component::Name(std::string name) {
    if (m_owner) m_owner->Name(std::move(name));
    else Object::Name(std::move(name));
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_created && !m_destroying && m_owner && m_owner->m_scene && m_owner->m_activeInTree;
}

void Component::Enabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!m_owner || !m_owner->m_scene || !m_owner->m_activeInTree || !m_created || m_destroying) return;
    Player* p = Player::Current();
    if (!p) return;
    if (enabled && !m_live) {
        m_live = true;
        Ref<Component> self(this);
        CallHook(this, "OnEnabled", [&] { OnEnabled(); });
        if (self && m_live && m_enabled) p->ComponentLive(this, true);
    } else if (!enabled && m_live) {
        m_live = false;
        p->ComponentLive(this, false);
        CallHook(this, "OnDisabled", [&] { OnDisabled(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Player::Get().StartRoutine(this, std::move(routine), nullptr);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Player* p = Player::Current()) p->StopRoutine(handle.id);
}

void Component::StopAllRoutines() {
    if (Player* p = Player::Current()) p->StopRoutinesOf(this);
}

ScheduleToken Component::Schedule(std::function<void()> fn, float delay) {
    return Player::Get().Schedule(this, std::move(fn), delay, 0);
}

ScheduleToken Component::ScheduleRepeating(std::function<void()> fn, float delay, float every) {
    if (!(every > 0)) throw ArgumentError("ScheduleRepeating: the interval must be greater than 0");
    return Player::Get().Schedule(this, std::move(fn), delay, every);
}

void Component::CancelScheduled(ScheduleToken token) {
    if (Player* p = Player::Current()) p->CancelScheduled(token);
}

void Component::CancelScheduled() {
    if (Player* p = Player::Current()) p->CancelScheduledOf(this);
}

bool Component::IsScheduled() const { return m_scheduleCount > 0; }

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

void Component::DestroyNow() {
    if (m_destroying) return;
    if (dynamic_cast<Transform*>(this)) {
        log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
        ClearDestroyRequest();
        return;
    }
    if (m_owner && m_owner->m_destroying) return;  // goes with its object
    m_destroying = true;
    Player* p = Player::Current();
    if (m_live) {
        m_live = false;
        if (p) p->ComponentLive(this, false);
        CallHook(this, "OnDisabled", [&] { OnDisabled(); });
    }
    if (p) {
        p->StopRoutinesOf(this);
        p->CancelScheduledOf(this);
    }
    if (m_created) CallHook(this, "OnDestroyed", [&] { OnDestroyed(); });
    if (p) p->ComponentGone(this);
    if (!m_owner) {
        delete this;
        return;
    }
    auto& list = m_owner->m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            std::unique_ptr<Component> self = std::move(*it);
            list.erase(it);
            return;  // self deletes this
        }
}

}  // namespace engine
