/*
 * Registers the host interface with Lua by handing its member functions straight to the binder,
 * without closures in between. Arguments and results are therefore converted by the binding layer
 * from the C++ signatures alone. No constructor is chained on, so scripts work on an instance that
 * the host gives them.
 */
#include "framework/lua/PubInterfaceLua.h"

#include "framework/sdk/IPubInterface.h"
#include "lua/Lua.h"

void BindPubInterface(lua::State& state) {
    using KVPublic::IPubInterface;
    // The member pointers are resolved at compile time: renaming a C++ function breaks the build
    // here, while the string beside it alone decides the name scripts call. Changing a string
    // compiles cleanly but breaks the scripts that use it.
    lua::Class<IPubInterface>(state, "KVPublic.IPubInterface")
        .Function<&IPubInterface::GetGameGate>("GetGameGate")
        .Function<&IPubInterface::GetRoleName>("GetRoleName")
        .Function<&IPubInterface::GetRoleID>("GetRoleID")
        .Function<&IPubInterface::GetAccountID>("GetAccountID")
        .Function<&IPubInterface::IsInnerNet>("IsInnerNet")
        .Function<&IPubInterface::IsOutTest>("IsOutTest")
        .Function<&IPubInterface::SetOutTest>("SetOutTest")
        .Function<&IPubInterface::IsOverseas>("IsOverseas")
        .Function<&IPubInterface::GetLanguage>("GetLanguage")
        .Function<&IPubInterface::ShowPrompt>("ShowPrompt")
        .Function<&IPubInterface::GetServerName>("GetServerName")
        .Function<&IPubInterface::GetPlatForm>("GetPlatForm")
        .Function<&IPubInterface::GetAppVersion>("GetAppVersion")
        .Function<&IPubInterface::GetScriptVersion>("GetScriptVersion")
        .Function<&IPubInterface::GetPatchVersion>("GetPatchVersion")
        .Function<&IPubInterface::GetClientName>("GetClientName")
        .Function<&IPubInterface::GetJQID>("GetJQID")
        .Function<&IPubInterface::GetGSID>("GetGSID")
        .Function<&IPubInterface::GetKGWToken>("GetKGWToken")
        .Function<&IPubInterface::GetUID>("GetUID")
        .Function<&IPubInterface::GetLan>("GetLan")
        .Function<&IPubInterface::ChangeGSID>("ChangeGSID");
}
