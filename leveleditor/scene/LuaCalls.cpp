/*
 * Forwards the editor's settings writes and global calls to the Lua host; a call gives false when
 * the main state or the function is absent.
 */
#include "leveleditor/scene/LuaCalls.h"

#include "boot/luahost/LuaClient.h"
#include "boot/luahost/LuaUtility.h"
#include "lua/State.h"

namespace LevelEditor {

void LuaHostCalls::SetSetting(const std::string& key, const std::string& value) {
    VAvivozozo::LuaUtility::SetSetting(key, value);
}

bool LuaHostCalls::CallGlobal(const std::string& dottedName, const std::vector<std::string>& args) {
    lua::State* state = LuaClient::GetMainState();
    if (!state) return false;
    lua::Function f = state->GetFunction(dottedName, false);
    if (!f) return false;
    bool ok = false;
    if (f.BeginPCall()) {
        for (const std::string& a : args)
            f.Push(a);
        // Stays false unless the protected call started and succeeded; EndPCall and Release run
        // either way.
        ok = f.PCall();
    }
    f.EndPCall();
    f.Release();
    return ok;
}

}  // namespace LevelEditor
