/*
 * Offers a voice code when the SMS did not arrive, in two steps joined by a confirm dialog. The
 * click handler turns away a running cooldown or an unusable number, then records in
 * m_autoFillMode whether the field shows the masked known number. OnConfirm relies on that flag to
 * pick the number it sends, so it belongs after a click that passed the checks.
 */
#include "accountui/widgets/NoGetSmsCodeBase.h"

#include <cmath>

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/RemindConfirmPanelVocieVerification.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

NoGetSmsCodeBase::NoGetSmsCodeBase(engine::ui::InputField* ifMobile, std::string defalutMobile,
                                   ButtonRequestSMSCode* btnReqSmsCode)
    : m_ifMobile(ifMobile), m_defalutMobile(std::move(defalutMobile)), m_btnReqSmsCode(btnReqSmsCode) {}

std::string NoGetSmsCodeBase::Number() const {
    engine::ui::InputField* f = m_ifMobile.get();
    return f ? std::string(engine::text::Trim(f->Text())) : std::string();
}

void NoGetSmsCodeBase::OnBtnNoGetSMSClick() {
    ButtonRequestSMSCode* getCode = m_btnReqSmsCode.get();
    // Rounding down shows 12.7 seconds as 12, and the last fraction of a second as 0 while the
    // click is still refused.
    if (getCode && getCode->GetTicker() > 0) {
        const int left = static_cast<int>(std::trunc(getCode->GetTicker()));
        // The text is translated with its {0} still in place and filled in afterwards, so Toast is
        // told not to translate the finished sentence again.
        Toast(AccountTexts::Format(AccountTexts::GetLan("验证码已发送, {0}秒后可重试"), std::to_string(left)),
              false);
        return;
    }
    const std::string number = Number();
    if (number.empty()) {
        Toast("请输入手机号");
        return;
    }
    const std::string masked = Utilities::EncodeOrlanAccount(m_defalutMobile);
    m_autoFillMode = !masked.empty() && masked == number;
    // Masked text skips the phone check because the real number behind it is what gets sent.
    if (!m_autoFillMode && Utilities::FindAccountType(number) != OrlanAccountType::Phone) {
        Toast("请输入正确的手机号");
        return;
    }
    auto& dialog = *OLUIManager::GetDialog<DialogRemindConfirm>();
    std::weak_ptr<NoGetSmsCodeBase> self = weak_from_this();
    dialog.Open(
        [self] {
            if (auto rules = self.lock()) rules->OnConfirm();
        },
        [self] {
            if (auto rules = self.lock()) rules->OnCancle();
        },
        false, AccountTexts::GetLan("确 认"), AccountTexts::GetLan("取 消"));
    dialog.OpenPanel<RemindConfirmPanelVocieVerification>();
}

void NoGetSmsCodeBase::OnCancle() {
    OLUIManager::CloseDialog<DialogRemindConfirm>();
}

void NoGetSmsCodeCN::OnConfirm() {
    const std::string phone = m_autoFillMode ? m_defalutMobile : Number();
    // The callback holds the button's reference and not the rules object, so a reply can still
    // toast and close the question after the rules are gone.
    OLImplGS::RequestVoiceCode(phone, [getCode = m_btnReqSmsCode](const std::shared_ptr<IOLResult>& result) {
        std::optional<WidgetReply> reply = ReadReply(*result);
        // A missing code has already raised its error in ReadReply; a nonzero code ends here
        // without raising one, unlike with AcceptedReply.
        if (!reply || *reply->code != 0) return;
        Toast("语音短信已发送成功, 请注意查收");
        if (ButtonRequestSMSCode* b = getCode.get()) b->OnClick();
        OLUIManager::CloseDialog<DialogRemindConfirm>();
    });
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
