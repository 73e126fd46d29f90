#pragma once
// KVPublic::OlSdk::Plinth::UI::PanelRoleInfo: the list of guest roles found, of DialogFindGuest;
// Open(rolesList) opens it for the roles. This is the frame: it opens as every panel opens; its rows come
// with its own flows.
#include <vector>

#include "accounts/olsdk/GuestAccountData.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PanelRoleInfo : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::vector<GuestAccountData>& rolesList) {
        PanelBase::Open();
        m_roles = rolesList;
    }

protected:
    std::vector<GuestAccountData> m_roles;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
