#pragma once
// InitGenerateLibItem: the toggle of one chip colour in the generate library panel, on while the current
// level enables that colour at its start (`initGL`), its text green when on and red when off. Binding only
// shows; switching it on appends the colour's id to `initGL`, off removes the first occurrence. Global
// namespace, as the editor names it. Main thread only.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace engine::ui {
class Text;
class Toggle;
}  // namespace engine::ui

class InitGenerateLibItem : public engine::Component {
public:
    static constexpr engine::Color kOnColor{0, 1, 0, 1};
    static constexpr engine::Color kOffColor{1, 0, 0, 1};

    void Init(const ChipColorConfig& color);
    const ChipColorConfig& config() const { return m_Config; }
    void OnToggleValueChanged(bool on);

    engine::ui::Toggle* toggle() const { return m_toggle.get(); }
    engine::ui::Text* text() const { return m_Text.get(); }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    ChipColorConfig m_Config;
    engine::Ref<engine::ui::Toggle> m_toggle;  // its own
    engine::Ref<engine::ui::Text> m_Text;      // inside it
    uint64_t m_listener = 0;
};
