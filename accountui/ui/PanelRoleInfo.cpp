/*
 * Turns a list of guest roles into clickable rows cloned from a template and passes the chosen
 * role to a global handler. Open fills m_itemsList and Close destroys its rows but leaves the
 * handles in place, so the list is emptied only by the next Open.
 */
#include "accountui/ui/PanelRoleInfo.h"

#include <string>

#include "accounts/olsdk/OLDelegate.h"
#include "accountui/ui/RoleItem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

void PanelRoleInfo::Open(const std::vector<GuestAccountData>& rolesList) {
    PanelBase::Open();
    engine::GameObject* content = Owner().Find(kContentPath);
    engine::GameObject* rowTemplate = Owner().Find(kRowTemplatePath);
    if (rowTemplate && rowTemplate->ActiveSelf()) rowTemplate->SetActive(false);
    // Without the content object or the template the panel stays open but adds no rows.
    if (!content || !rowTemplate) return;
    // Rows of an earlier opening are gone by now (every opening of the dialog closes this panel first).
    m_itemsList.clear();
    if (rolesList.size() > kMaxRows)
        engine::log::Warning("Guest roles: " + std::to_string(rolesList.size()) + " found, the first " +
                             std::to_string(kMaxRows) + " shown");
    engine::Ref<PanelRoleInfo> self(this);
    // A list of 120 roles gives rows for indexes 0 to 99.
    for (size_t i = 0; i < rolesList.size() && i < kMaxRows; ++i) {
        const GuestAccountData& role = rolesList[i];
        engine::GameObject* row = engine::Instantiate(*rowTemplate, content);
        // The template is inactive, so its copy has to be activated.
        row->SetActive(true);
        m_itemsList.emplace_back(row);
        // The listener keeps its own copy of the role, because rolesList is only borrowed for this
        // call and the click comes later.
        if (auto* button = row->GetComponent<engine::ui::Button>())
            button->onClick.AddListener([self, role] {
                if (PanelRoleInfo* panel = self.get()) panel->OnSelectItem(role);
            });
        row->GetTransform().LocalScale({1, 1, 1});
        if (auto* item = row->GetComponent<RoleItem>()) {
            item->SetRoleId(role.RoleId());
            item->SetRoleName(role.RoleName());
            item->SetRoleLevel(role.RoleLevel());
        }
    }
}

void PanelRoleInfo::Close() {
    PanelBase::Close();
    // The handles outlive the rows, so a repeated Close meets them again; the tests skip rows
    // already destroyed or about to be.
    for (auto it = m_itemsList.rbegin(); it != m_itemsList.rend(); ++it)
        if (engine::GameObject* row = it->get(); row && !row->DestroyRequested()) engine::Destroy(row);
}

void PanelRoleInfo::OnSelectItem(const GuestAccountData& role) {
    if (OLDelegate::OnSelectGuestAccountDataHandler) OLDelegate::OnSelectGuestAccountDataHandler(role);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
