#pragma once
// KVPublic::OlSdk::Plinth::UI::BindPanelBound: the management panel shown when an account-system account is
// bound; Open(account) shows it for that account (the account as the management entry gives it, without the
// maker mail suffix). This is the frame: it opens with its account as every panel opens; its controls come
// with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class BindPanelBound : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& account) {
        m_account = account;
        PanelBase::Open();
    }
    // The account of the last Open.
    const std::string& Account() const { return m_account; }

private:
    std::string m_account;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
