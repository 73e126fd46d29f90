#include "framework/lua/FrameworkLua.h"

#include "framework/Utility.h"
#include "framework/lua/PubInterfaceLua.h"
#include "framework/lua/SingletonLua.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

void BindFramework(lua::State& state) {
    if (state.FindClass(lua::detail::TypeId<Utility>())) return;
    BindUtility(state);
    BindFileHelper(state);
    BindSceneLoadAgent(state);
    BindKeychain(state);
    BindPubInterface(state);
    // The members of the resource manager's singleton base: Instance, DestroyInstance, Init, Destroy, New.
    BindSingleton<ResourceMgr>(state);
}

}  // namespace VAvivozozo
