/*
 * Guards the one shared dialog reference: opening is refused while it is set, Lua supplies the
 * object, and the filler runs last, when the reference and the name are already in place. Both
 * operations reach the scripts through a live Lua main state, but closing drops the reference even
 * without one.
 */
#include "services/share/ShareMgr.h"

#include <optional>

#include "boot/luahost/LuaClient.h"
#include "engine/Log.h"
#include "lua/Lua.h"

namespace KVPublic::Share {

namespace {

lua::State* MainState() {
    lua::State* state = LuaClient::GetMainState();
    return state && !state->Disposed() ? state : nullptr;
}

}  // namespace

void ShareMgr::ShowShareDlg(const std::string& sName, const std::string& templateName,
                            const Filler& callback) {
    if (shareDlg) return;
    if (lua::State* state = MainState()) {
        // The scripts' protocol: the first call opens the template, the second hands out the dialog.
        lua::Function open = state->GetFunction(kOpenShareForm);
        open.Call(templateName);
        std::optional<engine::GameObject*> dialog = open.Invoke<engine::GameObject*>();
        open.Release();
        // A call that gives no value and one that gives a null object both end as null, so one
        // test below covers them and the absent main state.
        shareDlg = dialog.value_or(nullptr);
    }
    if (!shareDlg) {
        engine::log::Error(std::string("share dialog \"") + sName + "\" not opened: " + kOpenShareForm +
                           " gave no scene object");
        return;
    }
    shareDlg->Name(sName);
    if (callback) callback(shareDlg.get());
}

void ShareMgr::DestroyShareDlg() {
    if (lua::State* state = MainState()) {
        lua::Function close = state->GetFunction(kCloseShareForm);
        close.Call();
        close.Release();
    }
    shareDlg = nullptr;
}

}  // namespace KVPublic::Share
