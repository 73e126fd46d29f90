/*
 * Looks up a row's three text labels once on creation and sends its setters through one guarded
 * write.
 */
#include "accountui/ui/RoleItem.h"

#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

engine::ui::Text* LabelBelow(engine::GameObject& row, const char* name) {
    // Null covers both a missing child and a child without a Text; Set then skips that label.
    engine::GameObject* o = row.Find(name);
    return o ? o->GetComponent<engine::ui::Text>() : nullptr;
}

}  // namespace

void RoleItem::OnCreate() {
    roleName = engine::Ref<engine::ui::Text>(LabelBelow(Owner(), "RoleName"));
    roleId = engine::Ref<engine::ui::Text>(LabelBelow(Owner(), "RoleID"));
    roleLevel = engine::Ref<engine::ui::Text>(LabelBelow(Owner(), "RoleLevel"));
}

void RoleItem::Set(const engine::Ref<engine::ui::Text>& label, const std::string& value) {
    if (!value.empty() && label) label->SetText(value);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
