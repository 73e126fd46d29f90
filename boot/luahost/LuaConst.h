#pragma once
// LuaConst: the Lua host's constants. The folders are built from the device facts at each read (they do not
// change during a run, so this is the same as fixing them at first use, and a test that moves the device
// folders sees the new ones).
#include <string>

class LuaConst {
public:
    // The application data folder + "/Lua": the scripts' source folder of a development set-up; not read on
    // a device.
    static std::string luaDir();
    // The binding layer's own script folder under the application data folder; not read on a device.
    static std::string bindingDir();
    static constexpr const char* osDir = "Android";
    // "{0}/{1}/Lua" with the persistent data folder and osDir: the folder of downloaded plain scripts, which
    // the script lookup reads before anything else.
    static std::string luaResDir();
    // luaResDir + "/mobdebug/": the remote Lua debugger's folder (the debugger is not built).
    static std::string zbsDir();

    // The host opens the socket cores (set again at the start).
    static inline bool openLuaSocket = true;
    static constexpr bool openLuaDebugger = false;  // the remote debugger stays off
    static constexpr bool openCJson = true;
};
