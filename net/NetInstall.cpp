/*
 * Hands component types to the engine and a binder to the Lua side; BindNet sits in a lambda, so
 * it runs on whichever state the binder is given.
 */
#include "net/NetInstall.h"

#include "engine/GameObject.h"
#include "lua/Binders.h"
#include "net/NetworkMgr.h"
#include "net/kvnet/NetClient.h"
#include "net/lua/NetLua.h"
#include "net/web/WebRequestAgent.h"
#include "net/web/WebRequestMgr.h"

void InstallNet() {
    engine::RegisterComponent<VAvivozozo::NetworkMgr>();
    engine::RegisterComponent<KVPublic::KVNet::NetClient>();
    engine::RegisterComponent<VAvivozozo::WebRequestMgr>();
    engine::RegisterComponent<VAvivozozo::WebRequestAgent>();
    lua::AddBinder("net", [](lua::State& s) { BindNet(s); });
}
