#pragma once
// The phone inputs of the account dialogs (KVPublic::OlSdk::Plinth::UI::Common).
//
// InputPhoneCN (children "InputFieldPhoneNumber", "ButtonEmpty"): when created, registers its clear button
// with the phone field; GetMobile is the trimmed text.
// InputPhoneTW (children "InputFieldAreaCode", hidden, "DropdownAreaCode", "InputFieldPhoneNumber",
// "ButtonEmpty"): when created, hides the area-code field, fills and shows the dropdown from the area-code
// table and registers the clear button; it reads through an InputPhone_Dropdown.
// InputPhone_Dropdown (IInputPhone): AreCode is the first run of digits in the caption, trimmed ("" without a
// dropdown or a digit); AreaCodeComponet the caption label; PhoneNumber the trimmed phone text (writing sets
// it). A child that is missing leaves the getters answering "" (and the creation hook says which).
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class IInputPhone {
public:
    virtual ~IInputPhone() = default;
    virtual std::string AreCode() const = 0;
    virtual engine::ui::Text* AreaCodeComponet() const = 0;
    virtual std::string PhoneNumber() const = 0;
    virtual void PhoneNumber(const std::string& number) = 0;
};

class InputPhone_Dropdown : public IInputPhone {
public:
    InputPhone_Dropdown(engine::ui::Dropdown* ddAreaCode, engine::ui::InputField* ifPhoneNumber);
    std::string AreCode() const override;
    engine::ui::Text* AreaCodeComponet() const override;
    std::string PhoneNumber() const override;
    void PhoneNumber(const std::string& number) override;

private:
    engine::Ref<engine::ui::Dropdown> m_dropdown;
    engine::Ref<engine::ui::InputField> m_phone;
};

class InputPhoneCN : public engine::Component {
public:
    std::string GetMobile() const;
    engine::ui::InputField* GetInputMobile() const;

protected:
    void OnCreate() override;
};

class InputPhoneTW : public engine::Component {
public:
    std::string GetAreaCode() const;
    std::string GetMobile() const;
    engine::ui::Text* GetAreaCodeTextComponent() const;
    engine::ui::Dropdown* AreaCodeComponent() const;
    engine::ui::InputField* PhoneComponnent() const;

protected:
    void OnCreate() override;

private:
    std::unique_ptr<IInputPhone> m_inputPhone;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
