#include "services/lua/ServicesLua.h"

#include "services/BigDataBase.h"

void BindServices(lua::State& state) {
    using KVPublic::GamePlatform::BigDataBase;
    // Java exceptions of the channel lookup reach the script as Lua errors.
    lua::Class<BigDataBase>(state, "KVPublic.GamePlatform.BigDataBase")
        .Static<&BigDataBase::GetChanelID>("GetChanelID")
        .StaticField("sChannelIDPath", &BigDataBase::sChannelIDPath);
}
