#pragma once
// The per-frame looper: a component that raises the Lua events of the bootstrap script every frame
// ("UpdateBeat" with the delta time and the unscaled delta time), after every frame's updates
// ("LateUpdateBeat") and on every fixed step ("FixedUpdateBeat" with the fixed delta time). It also lets the
// state release the host objects Lua has collected, once a frame.
//
//   auto* loop = host.Owner().AddComponent<lua::Looper>();
//   loop->Attach(state);        // after state.Start()
//   ...
//   lua::Destroy(loop);         // or loop->Detach()
#include <memory>

#include "engine/Component.h"
#include "lua/Lua.h"

namespace lua {

class Looper : public engine::Component {
public:
    // Fetches the three events; one that the bootstrap did not define is skipped with an error line.
    void Attach(State& state);
    void Detach();
    bool Attached() const { return m_core != nullptr; }

protected:
    void OnFrame() override;
    void OnLateFrame() override;
    void OnFixedStep() override;
    void OnDestroyed() override { Detach(); }

private:
    struct Beat {
        Table event;
        Function raise;
    };
    static Beat Fetch(State& state, const char* name);
    template <class... A>
    static void Raise(Beat& beat, A... args) {
        Function& f = beat.raise;
        if (!f) return;
        if (f.BeginPCall()) {
            f.Push(beat.event);
            (f.Push(args), ...);
            f.PCall();
        }
        f.EndPCall();
    }

    std::shared_ptr<detail::Core> m_core;
    Beat m_update, m_late, m_fixed;
};

}  // namespace lua
