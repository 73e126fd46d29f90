/*
 * Joins an area-code dropdown and a text field into one account or phone value. The constructors
 * set up the widgets, and in account mode each text change runs through SetInputField, which shows
 * or hides the dropdown. The getters read the widgets afresh on each call and build on
 * GetAreaCode, so the dropdown's visibility decides whether a number gets a prefix and which
 * validation rule applies.
 */
#include "accountui/widgets/InputAccount.h"

#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "engine/text/Text.h"
#include "engine/ui/RectTransform.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

InputAccount::InputAccount(engine::ui::InputField* ifMobile, engine::ui::Dropdown* ddAreaCode,
                           const std::string& mobile, std::string_view areaCode, InputAccountMode mode)
    : m_field(ifMobile), m_dropdown(ddAreaCode) {
    if (ifMobile) {
        ifMobile->Owner().SetActive(true);
        if (!mobile.empty()) ifMobile->Text(mobile);
    }
    if (ddAreaCode) {
        TaiwanAreaCodeFacade::InitDropdownComponent(*ddAreaCode);
        TaiwanAreaCodeFacade::SetDropdownActive(*ddAreaCode, true);
        // Comes after the fill, because a code can only be selected among options that already
        // exist.
        TaiwanAreaCodeFacade::SetDropdownValueByAreaCode(*ddAreaCode, areaCode);
    }
    if (mode != InputAccountMode::AccountMode || !ifMobile) return;
    ifMobile->onValueChanged.RemoveAllListeners();
    ifMobile->onValueChanged.AddListener(
        [self = std::weak_ptr<InputAccount*>(m_self)](const std::string& text) {
            if (auto alive = self.lock()) (*alive)->OnValueChange(text);
        });
    // Applies the rule once by hand, so that the layout fits the text already in the field before
    // the user types.
    SetInputField(ifMobile->Text());
}

// Leaves the dropdown reference empty, so GetAreaCode and GetMobile answer "" for such an object
// and GetAccount is the trimmed text alone.
InputAccount::InputAccount(engine::ui::InputField* ifAccount, const std::string& account)
    : m_field(ifAccount) {
    if (!ifAccount) return;
    if (!account.empty()) ifAccount->Text(account);
    Size(kWideWidth);
}

void InputAccount::SetInputField(std::string_view input) {
    const bool digits = Utilities::IsDigit(input);
    if (engine::ui::Dropdown* dd = m_dropdown.get()) dd->Owner().SetActive(digits);
    Size(digits ? kNarrowWidth : kWideWidth);
}

std::string InputAccount::GetAreaCode(bool return86) const {
    engine::ui::Dropdown* dd = m_dropdown.get();
    // A hidden dropdown may still carry a caption; testing its visibility keeps that code from
    // being put in front of a mail address.
    if (!dd || !dd->Owner().ActiveInHierarchy() || !dd->captionText) return {};
    const std::optional<std::string> code = TaiwanAreaCodeFacade::TryGetAreaCode(dd->captionText->GetText());
    if (!code) return {};
    if (*code != "86") return PadAreaCode(*code);
    return return86 ? *code : std::string();
}

std::string InputAccount::PadAreaCode(const std::string& code) {
    // The size test also keeps the unsigned 4 - size() from wrapping round for longer codes. "886"
    // gets one zero, "1" gets three.
    return code.size() >= 4 ? code : std::string(4 - code.size(), '0') + code;
}

std::string InputAccount::GetMobile() const {
    // Asks with true because 86 would otherwise answer "" and look the same as having no code.
    if (GetAreaCode(true).empty()) return {};
    return Trimmed();
}

std::string InputAccount::GetAccount() const {
    return GetAreaCode(false) + Trimmed();
}

bool InputAccount::ValidateMobile() const {
    const std::string text = Trimmed();
    // An empty answer stands here for both 86 and no code at all, and both take the mainland rule.
    return GetAreaCode(false).empty() ? Utilities::ValidateMobileCN(text) : Utilities::ValidateMobileTW(text);
}

void InputAccount::ClearInput() {
    if (engine::ui::InputField* f = m_field.get()) f->Text("");
}

std::string InputAccount::Trimmed() const {
    engine::ui::InputField* f = m_field.get();
    return f ? std::string(engine::text::Trim(f->Text())) : std::string();
}

void InputAccount::Size(float width) {
    engine::ui::InputField* f = m_field.get();
    if (!f) return;
    if (auto* rect = f->GetComponent<engine::ui::RectTransform>()) rect->SizeDelta({width, kHeight});
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
