#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::InputAccount: an account or phone input with its area-code dropdown,
// the piece the overseas dialogs build over their fields (a plain object, living as long as its controller).
//
// With a dropdown it activates the field, writes the given number (when not empty), fills the dropdown from
// the area-code table, shows it and selects the given code. In MobileMode the dropdown always shows; in
// AccountMode the field's value-changed actions are replaced so that the dropdown shows exactly while the
// text is all ASCII digits (the field 356 × 63 then, else 441 × 63). Without a dropdown it only writes the
// account and sizes the field 441 × 63.
//
//   GetAreaCode(return86)  "" without a shown dropdown or without a code in its caption; a code other than
//                          86 padded with "0" to 4 digits ("0886"); 86 as "86" with return86, else ""
//   GetMobile()            "" when GetAreaCode(true) is "", else the trimmed text
//   GetAccount()           GetAreaCode(false) and the trimmed text ("0886912345678", "13812345678")
//   ValidateMobile()       the mainland rule when GetAreaCode(false) is "", else the overseas rule
//
// The field and the dropdown are held weakly: once they are gone the getters answer "" and nothing changes;
// the field's action holds this object weakly too, so an InputAccount let go before its field is harmless.
#include <memory>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

enum class InputAccountMode { AccountMode = 0, MobileMode = 1 };

class InputAccount {
public:
    InputAccount(engine::ui::InputField* ifMobile, engine::ui::Dropdown* ddAreaCode,
                 const std::string& mobile, std::string_view areaCode, InputAccountMode mode);
    InputAccount(engine::ui::InputField* ifAccount, const std::string& account);
    InputAccount(const InputAccount&) = delete;
    InputAccount& operator=(const InputAccount&) = delete;

    void SetInputField(std::string_view input);
    void OnValueChange(const std::string& text) { SetInputField(text); }
    std::string GetAreaCode(bool return86) const;
    std::string GetMobile() const;
    std::string GetAccount() const;
    bool ValidateMobile() const;
    void ClearInput();

    // A code other than 86 as it goes in front of a number: padded on the left with "0" to 4 digits ("886"
    // "0886"; longer codes unchanged).
    static std::string PadAreaCode(const std::string& code);

    // The widths of the field beside a shown and a hidden dropdown (its height is 63).
    static constexpr float kNarrowWidth = 356, kWideWidth = 441, kHeight = 63;

private:
    std::string Trimmed() const;
    void Size(float width);
    engine::Ref<engine::ui::InputField> m_field;
    engine::Ref<engine::ui::Dropdown> m_dropdown;
    std::shared_ptr<InputAccount*> m_self = std::make_shared<InputAccount*>(this);
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
