/*
 * Shows a property descriptor in a dropdown or an input and turns the user's edits into one
 * callback. Binding stores the descriptor, fills the control through its non-notifying setters and
 * adds the listener once. An edit then comes back through that listener: the enum row reports it
 * directly, while the number rows first pass the text through the virtual Clamped and report only
 * if it gives a result. The callback receives the row itself, so the new value is read from the
 * control and not from the descriptor, which is never written here.
 */
#include "leveleditor/panels/PropertyItem.h"

#include <cmath>
#include <limits>

#include "engine/Fields.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"

namespace {

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t begin = text.find_first_not_of(blanks);
    // Blank-only text ends here, so the last non-blank below always exists: " 12 " has begin 1 and
    // last 2, giving length 2.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

}  // namespace

void PropertyItem::OnValueChangedHandle() {
    if (OnValueChanged) OnValueChanged(this);
}

// ---------------------------------------------------------------- enum

void PropertyItem_Enum::config(std::shared_ptr<PropertyConfig_Enum> property) {
    _config = std::move(property);
    if (!_config) return;
    if (title) title->SetText(_config->displayName);
    engine::ui::Dropdown* list = dropdown.get();
    if (!list) return;
    list->AddOptions(_config->displayValueRange);
    list->SetValueWithoutNotify(MatchUtils::GetListIndex(_config->value.value_or(""), _config->valueRange));
    // Binding again keeps the one listener; a second would report each change twice.
    if (m_listener == 0)
        m_listener = list->onValueChanged.AddListener([self = engine::Ref<PropertyItem_Enum>(this)](int) {
            if (self) self->OnValueChangedHandle();
        });
}

std::string PropertyItem_Enum::GetKey() const {
    return _config ? _config->name : std::string();
}

std::string PropertyItem_Enum::GetValue() const {
    if (!_config || !dropdown) return {};
    const int at = dropdown->Value();
    // The position counts the shown texts, a separate list that may be longer than valueRange.
    if (at < 0 || static_cast<size_t>(at) >= _config->valueRange.size()) return {};
    return _config->valueRange[static_cast<size_t>(at)];
}

void PropertyItem_Enum::OnDestroyed() {
    if (dropdown && m_listener) dropdown->onValueChanged.RemoveListener(m_listener);
    m_listener = 0;
}

void PropertyItem_Enum::Reflect(engine::FieldVisitor& v) {
    v.Field("title", title);
    v.Field("dropdown", dropdown);
}

// ---------------------------------------------------------------- integer and decimal

void PropertyItem_Number::Bind(const PropertyConfig& property) {
    // A borrowed pointer that GetKey reads later; the shared reference is held by the derived
    // row's _config.
    m_bound = &property;
    if (title) title->SetText(property.displayName);
    engine::ui::InputField* field = input.get();
    if (!field) return;
    field->SetTextWithoutNotify(property.value.value_or(""));
    if (m_listener == 0)
        m_listener = field->onEndEdit.AddListener(
            [self = engine::Ref<PropertyItem_Number>(this)](const std::string& text) {
                if (self) self->OnEndEdit(text);
            });
}

void PropertyItem_Number::OnEndEdit(const std::string& text) {
    std::optional<std::string> written = Clamped(text);
    if (!written) return;  // not a number: nothing applied, the typed text stays
    // Written back before reporting, because the handler reads GetValue, which takes the input's
    // text. The silent setter keeps this from counting as another change.
    if (input) input->SetTextWithoutNotify(*written);
    OnValueChangedHandle();
}

std::string PropertyItem_Number::GetKey() const {
    return m_bound ? m_bound->name : std::string();
}

std::string PropertyItem_Number::GetValue() const {
    // This is whatever the input holds, including text that OnEndEdit turned down.
    return input ? Trimmed(input->Text()) : std::string();
}

void PropertyItem_Number::OnDestroyed() {
    if (input && m_listener) input->onEndEdit.RemoveListener(m_listener);
    m_listener = 0;
}

void PropertyItem_Number::Reflect(engine::FieldVisitor& v) {
    v.Field("title", title);
    v.Field("input", input);
}

void PropertyItem_Int::config(std::shared_ptr<PropertyConfig_Int> property) {
    _config = std::move(property);
    if (_config) Bind(*_config);
}

std::optional<std::string> PropertyItem_Int::Clamped(const std::string& text) const {
    std::optional<int32_t> value = engine::text::TryParseInt32(text);
    if (!value || !_config) return std::nullopt;
    // With a range of 1 to 10, "0" becomes "1" and "25" becomes "10". The maximum is applied last,
    // so it wins if the limits are crossed.
    if (*value < _config->minValue) *value = _config->minValue;
    if (*value > _config->maxValue) *value = _config->maxValue;
    return std::to_string(*value);
}

void PropertyItem_Float::config(std::shared_ptr<PropertyConfig_Float> property) {
    _config = std::move(property);
    if (_config) Bind(*_config);
}

std::optional<std::string> PropertyItem_Float::Clamped(const std::string& text) const {
    // Only finite numbers within a float's range count: "1e39" would be stored as an infinity.
    std::optional<double> parsed = engine::text::TryParseDouble(text);
    // Tested on the double, before the cast: converting a value beyond float's range is undefined
    // behaviour.
    if (!parsed || !_config || !std::isfinite(*parsed) ||
        std::fabs(*parsed) > std::numeric_limits<float>::max())
        return std::nullopt;
    float value = static_cast<float>(*parsed);
    if (value < _config->minValue) value = _config->minValue;
    if (value > _config->maxValue) value = _config->maxValue;
    // Seven digits hide the float's rounding error, so 0.1 is written as "0.1" and not
    // 0.1000000015.
    return engine::text::General(value, 7);
}
