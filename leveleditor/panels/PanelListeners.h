#pragma once
// LevelEditor::PanelListeners: how the side panels and their rows wire their controls: each handler added to
// a control's event is kept with what takes it off again, and the component takes them all off when it is
// destroyed (nothing for a control that is already gone). Main thread only.
#include <functional>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace LevelEditor::PanelListeners {

using Unwirers = std::vector<std::function<void()>>;

// Adds `handler` to an event of a control, and to `unwire` what takes it off again.
template <class C, class E, class F>
void Listen(Unwirers& unwire, C* control, E& event, F&& handler) {
    auto token = event.AddListener(std::forward<F>(handler));
    unwire.push_back([c = engine::Ref<C>(control), &event, token] {
        if (c) event.RemoveListener(token);
    });
}

// Takes every handler off.
inline void Unwire(Unwirers& unwire) {
    for (auto& f : unwire)
        f();
    unwire.clear();
}

}  // namespace LevelEditor::PanelListeners
