#include "boot/luahost/LuaRoleAnimationEvent.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace VAvivozozo {

LuaRoleAnimationEvent::LuaRoleAnimationEvent() {
    OnMessage("PlaySound", [this](const std::string& param) { PlaySound(param); });
}

void LuaRoleAnimationEvent::SetLuaTable(lua::Table table) {
    self = std::move(table);
}

void LuaRoleAnimationEvent::OnDestroyed() {
    self = {};
}

void LuaRoleAnimationEvent::PlaySound(const std::string& param) {
    if (self.Empty()) return;
    // Copies: the function may replace the table or destroy this component while it runs.
    lua::Table table = self;
    lua::Function sound = table.GetFunction(kSoundFunction, false);
    if (!sound) {
        // A disposed state has already said so through the table's own log line.
        if (table)
            engine::log::Error("LuaRoleAnimationEvent on '" + Owner().Name() +
                               "': the Lua table has no function '" + kSoundFunction + "'");
        return;
    }
    sound.Call(table, param);
}

}  // namespace VAvivozozo
