#pragma once
// KVPublic::OlSdk::Plinth::UI::PanelRoleInfo: the list of guest roles found, of DialogFindGuest;
// Open(rolesList) opens it for the roles. Its content object "ScrollView/Viewport/Content" holds the rows,
// made from the row template "ScrollView/Viewport/Content/RoleItem" (inactive: a button, a RoleItem and its
// labels).
//
// Open hides the row template and adds one row per record, in order: an instance of the template (its name
// and local pose kept, local scale 1), activated, under the content object, its RoleItem filled from the
// record, its button calling OnSelectItem with that record. At most kMaxRows rows are made; a longer list
// is cut there with a warning. OnSelectItem hands the record to the game's OnSelectGuestAccountDataHandler
// when set; the dialog stays. Close hides the panel and destroys the rows, last first, each once.
#include <cstddef>
#include <vector>

#include "accounts/olsdk/GuestAccountData.h"
#include "accountui/ui/PanelBase.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PanelRoleInfo : public PanelBase {
public:
    static constexpr const char* kContentPath = "ScrollView/Viewport/Content";
    static constexpr const char* kRowTemplatePath = "ScrollView/Viewport/Content/RoleItem";
    static constexpr size_t kMaxRows = 100;

    using PanelBase::Open;
    virtual void Open(const std::vector<GuestAccountData>& rolesList);
    void Close() override;
    void OnSelectItem(const GuestAccountData& role);

    // The rows made by the last opening, in order (destroyed ones included until the next opening).
    const std::vector<engine::Ref<engine::GameObject>>& Rows() const { return m_itemsList; }

private:
    std::vector<engine::Ref<engine::GameObject>> m_itemsList;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
