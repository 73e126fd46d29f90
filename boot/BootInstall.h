#pragma once
// Connects the framework to what the boot side provides through the framework's hooks (the framework cannot
// include boot): Utility::Json2Lua reaches the JSON-to-Lua converter (boot/Json2Lua.h). The host's main and
// tests call it once before the scripts run; calling it again does no harm.
namespace VAvivozozo {

void InstallFrameworkHooks();

}  // namespace VAvivozozo
