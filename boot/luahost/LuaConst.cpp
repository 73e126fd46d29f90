/*
 * Builds the Lua folder paths by joining strings; zbsDir, for example, gives the persistent data
 * folder plus "/Android/Lua/mobdebug/", with a closing slash the others lack.
 */
#include "boot/luahost/LuaConst.h"

#include "engine/device/Device.h"

std::string LuaConst::luaDir() {
    return engine::Device().dataPath + "/Lua";
}

std::string LuaConst::bindingDir() {
    return engine::Device().dataPath + "/BindingLayer/Lua";
}

std::string LuaConst::luaResDir() {
    return engine::Device().persistentDataPath + "/" + osDir + "/Lua";
}

std::string LuaConst::zbsDir() {
    return luaResDir() + "/mobdebug/";
}
