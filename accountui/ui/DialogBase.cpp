/*
 * Keeps sibling order, mask and panel visibility in step for every dialog built on it.
 */
#include "accountui/ui/DialogBase.h"

#include "accountui/ui/OLUIManager.h"
#include "engine/Errors.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogBase::Open() {
    OLDialogBehavior::Open();
    Owner().SetAsLastSibling();
    // Comes last because the mask is worked out from the shown dialogs and their order, which the
    // two calls above change.
    OLUIManager::SoftMask();
}

void DialogBase::Close() {
    OLDialogBehavior::Close();
    OLUIManager::SoftMask();
}

void DialogBase::SwitchTo(PanelBase* found, const std::type_info& type) {
    if (!m_panels) {
        m_panels.emplace();
        for (PanelBase* p : Owner().GetComponentsInChildren<PanelBase>(true))
            m_panels->emplace_back(p);
    }
    // Raised before the loop below, so a missing panel type leaves the open panels as they were.
    if (!found)
        throw engine::NotFound("The dialog:" + Owner().Name() +
                               " doesn't have the type:" + engine::DottedTypeName(type) + " of panel.");
    // A copy: a panel's Close may reach this dialog again.
    std::vector<engine::Ref<PanelBase>> panels = *m_panels;
    for (const auto& p : panels)
        if (p && p.get() != found) p->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
