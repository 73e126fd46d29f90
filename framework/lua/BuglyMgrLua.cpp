/*
 * Exposes three static calls of BuglyMgr to Lua by forwarding their arguments. Texts arrive as
 * optional strings, which keeps nil distinct from an empty text, and are moved onward. The log
 * listener SendErrorReport is not bound, since the engine log calls it.
 */
#include "framework/lua/BuglyMgrLua.h"

#include <optional>
#include <string>

#include "framework/log/BuglyMgr.h"

namespace VAvivozozo {

void BindBuglyMgr(lua::State& state) {
    using Text = std::optional<std::string>;
    lua::Class<BuglyMgr>(state, "VAvivozozo.BuglyMgr")
        .Static("Init",
                [](Text LogType, Text BuglyErrorHost, Text CrashHost_n, Text ServerId) {
                    BuglyMgr::Init(std::move(LogType), std::move(BuglyErrorHost), std::move(CrashHost_n),
                                   std::move(ServerId));
                })
        .Static("UpdateInfo",
                [](Text acct, Text playerID) { BuglyMgr::UpdateInfo(std::move(acct), std::move(playerID)); })
        .Static("SendToBugly", [](int32_t InfoType, Text infoContent) {
            BuglyMgr::SendToBugly(InfoType, std::move(infoContent));
        });
}

}  // namespace VAvivozozo
