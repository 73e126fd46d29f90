/*
 * Keeps a text in step with a slider through one handler: OnCreate calls it by hand for the
 * starting value, then registers it for later changes, and OnDestroyed takes it off by its token.
 */
#include "presentation/components/SliderCounter.h"

#include <cctype>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

std::string SliderCounter::Format(float value) {
    std::string s = engine::text::General(value, 7);
    // Raises the exponent mark, so 2.5e-07 reads 2.5E-07.
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

void SliderCounter::OnCreate() {
    _text = Owner().GetComponent<engine::ui::Text>();
    if (!TargetSlider) return;
    OnSilderValueChanged(TargetSlider->Value());
    m_Token = TargetSlider->onValueChanged.AddListener([this](float v) { OnSilderValueChanged(v); });
}

void SliderCounter::OnSilderValueChanged(float) {
    // The slider's current value, as the handler is also called by hand.
    if (_text && TargetSlider) _text->SetText(Format(TargetSlider->Value()));
}

void SliderCounter::OnDestroyed() {
    // The listener captures a bare this, so it must come off while the component still exists.
    if (TargetSlider) TargetSlider->onValueChanged.RemoveListener(m_Token);
}

void SliderCounter::Reflect(engine::FieldVisitor& v) {
    v.Field("TargetSlider", TargetSlider);
}
