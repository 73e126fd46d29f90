/*
 * Rebuilds the login choice at every opening, so the variant and its handlers match the current
 * setting.
 */
#include "accountui/ui/DialogLoginChoice.h"

#include "accounts/olsdk/OLConfig.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/LoginChoiceBase.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogLoginChoice::Open() {
    DialogBase::Open();
    auto* link = ControlAt<engine::ui::Button>(Owner(), kLinkPath);
    auto* toggle = ControlAt<engine::ui::Toggle>(Owner(), kTogglePath);
    link->Owner().SetActive(false);
    toggle->Owner().SetActive(false);
    // Must come before the new controller opens: both work on the same guest and account buttons,
    // and a later Close of the old one could undo what the new one attached.
    if (loginChoice) loginChoice->Close();
    auto* guest = ControlAt<engine::ui::Button>(Owner(), kGuestPath);
    auto* account = ControlAt<engine::ui::Button>(Owner(), kAccountPath);
    // The overseas variant gets neither link nor toggle, so the hiding above is what keeps them
    // out of view there.
    if (OLConfig::IsOverseaVersion)
        loginChoice = std::make_shared<LoginChoiceTW>(guest, account);
    else
        loginChoice = std::make_shared<LoginChoiceCN>(guest, account, link, toggle);
    loginChoice->Open();
}

void DialogLoginChoice::Close() {
    DialogBase::Close();
    if (loginChoice) loginChoice->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
