#pragma once
// PropertyItem and its kinds: the rows that edit one property of a typed record (a block, a surface, a buff,
// a container, a chip, a boss skill entity), each bound to a catalogue PropertyConfig whose `value` the owner
// filled in first. A row only shows and reports: its owner stores GetValue under GetKey in the records it
// edits when the row reports a change through OnValueChanged. Binding (`config`) shows the value without
// reporting; only the user's later edits report.
//
//   PropertyItem_Enum   a dropdown of the allowed values (shown texts displayValueRange, stored values
//                       valueRange); a value not among them shows the first.
//   PropertyItem_Int    an input; at the end of an edit the text is read as a 32-bit decimal integer (sign
//                       and surrounding blanks allowed), kept within minValue..maxValue and written back.
//   PropertyItem_Float  the same with a finite decimal number ("." only, optional exponent), written back
//                       with at most 7 significant digits ("%.7g").
// Text that is no such number is not applied: nothing is reported and the input keeps it. Global namespace,
// as the editor names them. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace engine::ui {
class Dropdown;
class InputField;
class Text;
}  // namespace engine::ui

class PropertyItem : public engine::Component {
public:
    // Called with the row when it reports a change; none for no one.
    std::function<void(PropertyItem*)> OnValueChanged;

    virtual std::string GetKey() const { return {}; }
    virtual std::string GetValue() const { return {}; }

    // Reports the row through OnValueChanged when one is set.
    void OnValueChangedHandle();
};

class PropertyItem_Enum : public PropertyItem {
public:
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Dropdown> dropdown;

    const std::shared_ptr<PropertyConfig_Enum>& config() const { return _config; }
    void config(std::shared_ptr<PropertyConfig_Enum> property);

    std::string GetKey() const override;
    // The stored value at the chosen position; "" when the value range has none there.
    std::string GetValue() const override;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnDestroyed() override;

private:
    std::shared_ptr<PropertyConfig_Enum> _config;
    uint64_t m_listener = 0;
};

// The input part the integer and decimal rows share: binding, the end-of-edit handler and GetValue.
class PropertyItem_Number : public PropertyItem {
public:
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::InputField> input;

    std::string GetKey() const override;
    // The input's text without surrounding white space.
    std::string GetValue() const override;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Bind(const PropertyConfig& property);
    // The text the row writes back for what the user typed; none when it is no number of the row's kind.
    virtual std::optional<std::string> Clamped(const std::string& text) const = 0;
    void OnDestroyed() override;

private:
    void OnEndEdit(const std::string& text);

    const PropertyConfig* m_bound = nullptr;
    uint64_t m_listener = 0;
};

class PropertyItem_Int : public PropertyItem_Number {
public:
    const std::shared_ptr<PropertyConfig_Int>& config() const { return _config; }
    void config(std::shared_ptr<PropertyConfig_Int> property);

protected:
    std::optional<std::string> Clamped(const std::string& text) const override;

private:
    std::shared_ptr<PropertyConfig_Int> _config;
};

class PropertyItem_Float : public PropertyItem_Number {
public:
    const std::shared_ptr<PropertyConfig_Float>& config() const { return _config; }
    void config(std::shared_ptr<PropertyConfig_Float> property);

protected:
    std::optional<std::string> Clamped(const std::string& text) const override;

private:
    std::shared_ptr<PropertyConfig_Float> _config;
};
