/*
 * Exposes the permission facade and its type enumeration to Lua, with small lambdas that forward a
 * script's calls to the host object and turn an absent notice into an empty one.
 */
#include "services/lua/PermissionLua.h"

#include <optional>
#include <string>

#include "services/Permission.h"

void BindPermission(lua::State& state) {
    using KVPublic::Permission::Permission;
    using KVPublic::Permission::PermissionType;
    using KVPublic::Permission::RequestCallBack;
    lua::Enum<PermissionType>(state, "KVPublic.Permission.PermissionType",
                              {
                                  {"None", PermissionType::None},
                                  {"LocationServices", PermissionType::LocationServices},
                                  {"Contacts", PermissionType::Contacts},
                                  {"Canlendar", PermissionType::Canlendar},
                                  {"Reminders", PermissionType::Reminders},
                                  {"Photos", PermissionType::Photos},
                                  {"Microphone", PermissionType::Microphone},
                                  {"Camera", PermissionType::Camera},
                                  {"MediaAndAppleMusic", PermissionType::MediaAndAppleMusic},
                              });
    // No constructor is bound, so Instance is how a script gets the object. The lambda spells out
    // its reference return type because plain deduction would drop the reference and return a
    // copy.
    lua::Class<Permission>(state, "KVPublic.Permission.Permission")
        .StaticProperty("Instance", []() -> Permission& { return Permission::Instance(); })
        .Method("RequestPermission",
                [](Permission& self, PermissionType type, RequestCallBack callback) {
                    // The callback is handed over by move, as the answer comes after this wrapper
                    // has returned.
                    self.RequestPermission(type, std::move(callback));
                })
        .Method("CheckPermission",
                [](Permission& self, PermissionType type) { return self.CheckPermission(type); })
        .Method("HaveRefusedRequest",
                [](Permission& self, PermissionType type) { return self.HaveRefusedRequest(type); })
        .Method("ShowNotice", [](Permission& self, std::optional<std::string> notice) {
            // Nil and an empty text are the same from here on: both arrive as an empty string.
            self.ShowNotice(notice.value_or(""));
        });
}
