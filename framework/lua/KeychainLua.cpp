// KVPublic.Keychain.Keychain in Lua. A nil or empty key is the store's own "key can not be null or empty"
// error; an omitted or nil value is the missing-argument error naming "value".
#include <optional>
#include <string>

#include "framework/lua/FrameworkLua.h"
#include "framework/sdk/keychain/Keychain.h"

namespace VAvivozozo {

void BindKeychain(lua::State& state) {
    using K = KVPublic::Keychain::Keychain;
    lua::Class<K>(state, "KVPublic.Keychain.Keychain")
        .Static("SaveUserData",
                [](const std::optional<std::string>& key, const std::optional<std::string>& value) {
                    K::SaveUserData(key.value_or(std::string()), value);
                })
        .Static("LoadUserData", [](const std::optional<std::string>& key) {
            return K::LoadUserData(key.value_or(std::string()));
        });
}

}  // namespace VAvivozozo
