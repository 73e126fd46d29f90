/*
 * Holds the three event tables with their Raise functions and calls them from the component's
 * frame hooks. Attach stores the core last, and the hooks test the core, so a detached looper does
 * nothing. A missing event leaves its Beat without a function, and Raise passes over it.
 */
#include "lua/Looper.h"

#include "engine/Player.h"

namespace lua {

Looper::Beat Looper::Fetch(State& state, const char* name) {
    Beat beat;
    beat.event = state.GetTable(name);
    // Passing false keeps GetFunction quiet, so that the line below reports it.
    if (beat.event) beat.raise = beat.event.GetFunction("Raise", false);
    if (!beat.raise)
        engine::log::Error(std::string("the Lua event '") + name + "' is not defined: the looper skips it");
    return beat;
}

void Looper::Attach(State& state) {
    Detach();
    m_update = Fetch(state, "UpdateBeat");
    m_late = Fetch(state, "LateUpdateBeat");
    m_fixed = Fetch(state, "FixedUpdateBeat");
    m_core = state.GetCore();
}

void Looper::Detach() {
    m_update = {};
    m_late = {};
    m_fixed = {};
    m_core.reset();
}

void Looper::OnFrame() {
    if (!m_core) return;
    const engine::Time& t = engine::GetTime();
    Raise(m_update, static_cast<double>(t.deltaTime), static_cast<double>(t.unscaledDeltaTime));
}

void Looper::OnLateFrame() {
    if (!m_core) return;
    Raise(m_late);
    if (m_core->state) m_core->state->ReleaseCollected();
}

void Looper::OnFixedStep() {
    if (!m_core) return;
    Raise(m_fixed, static_cast<double>(engine::GetTime().fixedDeltaTime));
}

}  // namespace lua
