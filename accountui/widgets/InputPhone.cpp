/*
 * Reads phone numbers, and area codes where there are any, out of the dialogs' child widgets. The
 * creation hooks look the children up by name, and a missing required one stops creation with an
 * error. The mainland input then finds its field again on each read, while the overseas input
 * reads through the InputPhone_Dropdown built at creation and answers empty values until that
 * exists.
 */
#include "accountui/widgets/InputPhone.h"

#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accountui/widgets/ButtonEmptyInput.h"
#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

namespace {

// Finds a required child's component. A missing object and an object without the component raise
// the same error, which names the owner and the path.
template <class T>
T* Child(const engine::GameObject& owner, std::string_view path) {
    engine::GameObject* o = owner.Find(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) throw engine::NotFound(owner.Name() + ": no '" + std::string(path) + "'");
    return c;
}

std::string Trimmed(const engine::ui::InputField* field) {
    return field ? std::string(engine::text::Trim(field->Text())) : std::string();
}

}  // namespace

InputPhone_Dropdown::InputPhone_Dropdown(engine::ui::Dropdown* ddAreaCode,
                                         engine::ui::InputField* ifPhoneNumber)
    : m_dropdown(ddAreaCode), m_phone(ifPhoneNumber) {
    // Only makes the widgets visible; filling the dropdown is left to the creator.
    if (ddAreaCode) TaiwanAreaCodeFacade::SetDropdownActive(*ddAreaCode, true);
    if (ifPhoneNumber) ifPhoneNumber->Owner().SetActive(true);
}

std::string InputPhone_Dropdown::AreCode() const {
    engine::ui::Text* caption = AreaCodeComponet();
    if (!caption) return {};
    const std::string& text = caption->GetText();
    const size_t first = text.find_first_of("0123456789");
    if (first == std::string::npos) return {};
    const size_t end = text.find_first_not_of("0123456789", first);
    // The digits end at the first other character: in "+86 (1)" the run starts at 1 and stops at
    // 3, giving "86". When they reach the end of the text, as in "+886", npos takes the rest.
    return text.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

engine::ui::Text* InputPhone_Dropdown::AreaCodeComponet() const {
    engine::ui::Dropdown* dd = m_dropdown.get();
    return dd ? dd->captionText.get() : nullptr;
}

std::string InputPhone_Dropdown::PhoneNumber() const {
    return Trimmed(m_phone.get());
}

void InputPhone_Dropdown::PhoneNumber(const std::string& number) {
    if (engine::ui::InputField* f = m_phone.get()) f->Text(number);
}

void InputPhoneCN::OnCreate() {
    auto* phone = Child<engine::ui::InputField>(Owner(), "InputFieldPhoneNumber");
    Child<ButtonEmptyInput>(Owner(), "ButtonEmpty")->Reg(*phone);
}

std::string InputPhoneCN::GetMobile() const {
    return Trimmed(GetInputMobile());
}

// Unlike the lookup in OnCreate this answers null for a missing field, which Trimmed turns into
// "".
engine::ui::InputField* InputPhoneCN::GetInputMobile() const {
    engine::GameObject* o = Owner().Find("InputFieldPhoneNumber");
    return o ? o->GetComponent<engine::ui::InputField>() : nullptr;
}

void InputPhoneTW::OnCreate() {
    // The area-code field is optional, so its absence is passed over, while the three children
    // below are required.
    if (engine::GameObject* areaField = Owner().Find("InputFieldAreaCode")) areaField->SetActive(false);
    auto* dropdown = Child<engine::ui::Dropdown>(Owner(), "DropdownAreaCode");
    auto* phone = Child<engine::ui::InputField>(Owner(), "InputFieldPhoneNumber");
    // Both lookups have succeeded by now. Were one to throw, m_inputPhone would stay null and the
    // getters empty; a missing "ButtonEmpty" is only met later, when reading already works.
    m_inputPhone = std::make_unique<InputPhone_Dropdown>(dropdown, phone);
    TaiwanAreaCodeFacade::InitDropdownComponent(*dropdown);
    TaiwanAreaCodeFacade::SetDropdownActive(*dropdown, true);
    Child<ButtonEmptyInput>(Owner(), "ButtonEmpty")->Reg(*phone);
}

std::string InputPhoneTW::GetAreaCode() const {
    return m_inputPhone ? m_inputPhone->AreCode() : std::string();
}

std::string InputPhoneTW::GetMobile() const {
    return m_inputPhone ? m_inputPhone->PhoneNumber() : std::string();
}

engine::ui::Text* InputPhoneTW::GetAreaCodeTextComponent() const {
    return m_inputPhone ? m_inputPhone->AreaCodeComponet() : nullptr;
}

// Looks the child up by name instead of going through m_inputPhone, so it does not depend on
// OnCreate having run; PhoneComponnent does the same.
engine::ui::Dropdown* InputPhoneTW::AreaCodeComponent() const {
    engine::GameObject* o = Owner().Find("DropdownAreaCode");
    return o ? o->GetComponent<engine::ui::Dropdown>() : nullptr;
}

engine::ui::InputField* InputPhoneTW::PhoneComponnent() const {
    engine::GameObject* o = Owner().Find("InputFieldPhoneNumber");
    return o ? o->GetComponent<engine::ui::InputField>() : nullptr;
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
