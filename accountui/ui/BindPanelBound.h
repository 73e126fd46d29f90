#pragma once
// KVPublic::OlSdk::Plinth::UI::BindPanelBound: the management panel shown when an account-system account is
// bound; Open(account) shows it for that account (the account as the management entry gives it, without the
// maker mail suffix).
//
// - Open(account): the panel opens and keeps the account; "ImageInput/TextCurrentAccount" shows it masked
//   (Utilities::EncodeOrlanAccount); "ButtonBindPhone" shows exactly for a mail account, and then
//   "ButtonResetPassword" stands at (-183, 32) beside it, else alone at (0, 32); "ButtonFindGuest" shows
//   exactly while OLConfig::EnableFindGuestAccount.
// - When created it attaches one action to each of its four buttons:
//   "ButtonChangeAccount2": ChangeAccount() below; "ButtonBindPhone": OLImplGS::RequestMailInfo for the
//   account, whose answer (success only) opens DialogBindPhone (isOversea, account) while the account has no
//   phone, else DialogRemind on RemindPanelBindPhone with the phone; "ButtonResetPassword":
//   DialogResetPassword on its account step (account, "", ""); "ButtonFindGuest": DialogFindGuest.
// - ChangeAccount: with OLConfig::EnableOLAuth and the companion-app facade initialised, installed and
//   supported (asked in this order), the companion login (OLAuthSDK::BeginLoginOL) with
//   OnCompanionSwitch; otherwise DialogChangeAccount. OnCompanionSwitch: a refusal opens DialogChangeAccount
//   and toasts "你取消了Orlan授权登录"; a success switches the game to the mobile account
//   (OLImplGS::SwitchAccountWithMobile) and toasts "Orlan授权成功"; any other result does nothing.
// Answers that come after the panel is gone reach nothing of it. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class BindPanelBound : public PanelBase {
public:
    static constexpr const char* kCompanionRefused = "你取消了Orlan授权登录";
    static constexpr const char* kCompanionAccepted = "Orlan授权成功";

    using PanelBase::Open;
    virtual void Open(const std::string& account);
    // The account of the last Open.
    const std::string& Account() const { return m_account; }

    void OnBtnChangeAcctClick();
    void OnBtnBindPhoneClick();
    void OnBtnFindPwdClick();
    void OnBtnFindGuestClick();

    // The change of account the management dialog offers (also the unbound panel's, after its warning).
    static void ChangeAccount();
    static void OnCompanionSwitch(int32_t resultType, std::optional<std::string> mobileUser,
                                  std::optional<std::string> mobilePassword);

protected:
    void OnCreate() override;

private:
    std::string m_account;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
