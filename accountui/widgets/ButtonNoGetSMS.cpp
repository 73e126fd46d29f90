/*
 * Offers the voice-code route once waiting for an SMS has run its course. Reg stores the get-code
 * button and builds the rules object, Open reads the former for visibility, and a click is
 * forwarded to the latter.
 */
#include "accountui/widgets/ButtonNoGetSMS.h"

#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonNoGetSMS::Reg(engine::ui::InputField* ifMobile, std::string defalutMobile,
                         ButtonRequestSMSCode* btnReqSmsCode) {
    m_btnReqSmsCode = engine::Ref<ButtonRequestSMSCode>(btnReqSmsCode);
    m_noGetSmsCodeBase = std::make_shared<NoGetSmsCodeCN>(ifMobile, std::move(defalutMobile), btnReqSmsCode);
    auto* button = GetComponent<engine::ui::Button>();
    if (!button) return;
    button->onClick.RemoveAllListeners();
    engine::Ref<ButtonNoGetSMS> self(this);
    button->onClick.AddListener([self] {
        if (ButtonNoGetSMS* b = self.get()) b->OnBtnNoGetSMSClick();
    });
}

void ButtonNoGetSMS::Open() {
    ButtonRequestSMSCode* getCode = m_btnReqSmsCode.get();
    // Evaluated only when Open runs, so the owner has to call it again after the cooldown ends.
    // Without a get-code button it stays hidden.
    Owner().SetActive(getCode && getCode->CooldownEnded());
}

void ButtonNoGetSMS::OnBtnNoGetSMSClick() {
    if (m_noGetSmsCodeBase) m_noGetSmsCodeBase->OnBtnNoGetSMSClick();
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
