#pragma once
// LevelEditor::PanelRows: what the side panels share to rebuild a list of rows from a template: a clone of
// the template under the list's container, named "<template>_<n>", active, with its row component; and the
// container put back at its origin with a new height. Rows taken out of a list go through
// TerrainSettingManager::DropRow (hidden at once, destroyed at the end of the frame), since the click of a
// row's own button may be what rebuilds its list. Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

namespace LevelEditor::PanelRows {

// A clone of the row template under the container, with its row component T; none (the clone destroyed,
// the error `missing` logged) when the template has no such component.
template <class T>
T* Clone(engine::GameObject& original, engine::ui::RectTransform& container, size_t n,
         const char* missing = "item is null") {
    engine::GameObject* clone = engine::Instantiate(original, &container.Owner());
    if (!clone) return nullptr;
    clone->Name(original.Name() + "_" + std::to_string(n));
    clone->SetActive(true);
    T* row = clone->GetComponent<T>();
    if (!row) {
        engine::log::Error(missing);
        engine::DestroyImmediate(clone);
    }
    return row;
}

// Adds `handler` to an event of a control, and to `unwire` what takes it off again (nothing once the control
// is gone).
template <class C, class E, class F>
void Listen(std::vector<std::function<void()>>& unwire, C* control, E& event, F&& handler) {
    auto token = event.AddListener(std::forward<F>(handler));
    unwire.push_back([c = engine::Ref<C>(control), &event, token] {
        if (c) event.RemoveListener(token);
    });
}

// Takes every handler off.
inline void Unwire(std::vector<std::function<void()>>& unwire) {
    for (auto& f : unwire)
        f();
    unwire.clear();
}

// The container back at its origin with that height (its width kept).
inline void ResetHeight(engine::ui::RectTransform& container, float height) {
    container.AnchoredPosition({0, 0});
    container.SizeDelta({container.SizeDelta().x, height});
}

inline void Place(engine::GameObject& row, engine::Vec2 position) {
    if (auto* rect = engine::ui::RectTransform::Of(row)) rect->AnchoredPosition(position);
}

}  // namespace LevelEditor::PanelRows
