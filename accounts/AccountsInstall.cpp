/*
 * Connects the account module to the script system, the device identifier hook and the game server
 * loader; the hook gets a function's address, so calls through it read the keychain afresh.
 */
#include "accounts/AccountsInstall.h"

#include "accounts/identifier/UniqueIdentifier.h"
#include "accounts/lua/AccountsLua.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/gameserver/GSOrlanLoader.h"
#include "lua/Binders.h"
#include "net/standins/UniqueIdentifier.h"

void InstallAccounts() {
    lua::AddBinder("accounts", [](lua::State& s) { BindAccounts(s); });
    ::UniqueIdentifier::source = &KVPublic::UniqueIdentifier::UniqueIdentifier::GetDeviceUid;
    KVPublic::OlSdk::Plinth::OLImplGS::UseLoader<KVPublic::OlSdk::Plinth::GameServer::GSOrlanLoader>();
}
