#pragma once
// SliderCounter: shows a slider's value on the UI text of its object, in the general number format (up to
// seven significant digits, no trailing zeros, an upper-case exponent: 0.5 → "0.5", 1 → "1", 0.00001 →
// "1E-05"). It shows the value once when it wakes and again at each change. Scenes carry it; not
// Lua-facing. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

class SliderCounter : public engine::Component {
public:
    engine::Ref<engine::ui::Slider> TargetSlider;

    void OnSilderValueChanged(float value);
    // The general number format with seven significant digits.
    static std::string Format(float value);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::ui::Text> _text;
    uint64_t m_Token = 0;
};
