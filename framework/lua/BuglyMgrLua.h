#pragma once
// What the scripts see of the crash-report bridge: VAvivozozo.BuglyMgr with its three static members
//   Init(LogType, BuglyErrorHost, CrashHost_n, ServerId), UpdateInfo(acct, playerID),
//   SendToBugly(InfoType, infoContent).
// A nil text crosses as none (JSON null in the request; an empty identifier for UpdateInfo). A failing Java
// call is a Lua error with the Java exception's text. Registered as the binding entry "bugly" by
// InstallFramework.
#include "lua/Lua.h"

namespace VAvivozozo {

void BindBuglyMgr(lua::State& state);

}  // namespace VAvivozozo
