#pragma once
// KVPublic::OlSdk::Plinth::UI::RoleItem: one row of the guest-role list (PanelRoleInfo). When created it
// finds its labels "RoleName", "RoleID" and "RoleLevel" below its object; each setter writes its label only
// for a non-empty value, so an empty field keeps the row template's text.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RoleItem : public engine::Component {
public:
    void SetRoleName(const std::string& value) { Set(roleName, value); }
    void SetRoleId(const std::string& value) { Set(roleId, value); }
    void SetRoleLevel(const std::string& value) { Set(roleLevel, value); }

protected:
    void OnCreate() override;

private:
    static void Set(const engine::Ref<engine::ui::Text>& label, const std::string& value);

    engine::Ref<engine::ui::Text> roleName, roleId, roleLevel;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
