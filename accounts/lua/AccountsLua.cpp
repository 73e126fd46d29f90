/*
 * Registers the account module's C++ types under the dotted names that scripts use. BindAccounts
 * runs one helper per area in a fixed sequence, the account facade last, and each helper describes
 * its classes to the script state it is given. Most entries are thin lambdas or function addresses
 * that forward to the C++ classes, so rules and errors stay there. The conversion of a script
 * table into a guest record is the one piece of real logic, and it is also offered to other C++
 * code.
 */
#include "accounts/lua/AccountsLua.h"

#include "accounts/domain/Domain.h"
#include "accounts/domain/Environments.h"
#include "accounts/identifier/UniqueIdentifier.h"
#include "accounts/lua/FacadeLua.h"
#include "accounts/olauthsdk/OLAuthSDK.h"
#include "accounts/olsdk/GuestAccountData.h"
#include "accounts/olsdk/VardelServerFactory.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "accounts/storage/AccountStorage.h"
#include "lua/Lua.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using KVPublic::DataCenter::Domain::Domain;

// Names Domain as the base class, so an environment built by a script can go where a Domain is
// expected and its lists need no binding of their own. The word template is required because the
// class type depends on E; without it the compiler would read the "<" as a comparison.
template <class E>
void BindEnvironment(lua::State& state, const char* name) {
    lua::Class<E, Domain>(state, name).template Constructor<>();
}

void BindDomains(lua::State& state) {
    namespace D = KVPublic::DataCenter::Domain;
    // Gets no constructor, since Domain is abstract. The two properties call the virtual functions
    // at each read, so a missing address setting shows up when a script reads the list, not when
    // it constructs the environment.
    lua::Class<Domain>(state, "KVPublic.DataCenter.Domain.Domain")
        .Property("Urls", [](Domain& d) { return d.Urls(); })
        .Property("BackupUrls", [](Domain& d) { return d.BackupUrls(); });
    BindEnvironment<D::ExternalDevelop_CN>(state, "KVPublic.DataCenter.Domain.ExternalDevelop_CN");
    BindEnvironment<D::ExternalDevelop_TW>(state, "KVPublic.DataCenter.Domain.ExternalDevelop_TW");
    BindEnvironment<D::InternalDevelop_CN>(state, "KVPublic.DataCenter.Domain.InternalDevelop_CN");
    BindEnvironment<D::InternalDevelop_TW>(state, "KVPublic.DataCenter.Domain.InternalDevelop_TW");
    BindEnvironment<D::Product_TW>(state, "KVPublic.DataCenter.Domain.Product_TW");
}

void BindIdentifier(lua::State& state) {
    using U = KVPublic::UniqueIdentifier::UniqueIdentifier;
    using Handler = KVPublic::UniqueIdentifier::IdentifierReceivedHandler;
    // SetDomain takes a shared pointer, so the environment stays alive in DomainManager after the
    // script has dropped its own reference.
    lua::Class<U>(state, "KVPublic.UniqueIdentifier.UniqueIdentifier")
        .Static("SetDomain", [](std::shared_ptr<Domain> domain) { U::SetDomain(std::move(domain)); })
        .Static("GetDeviceUid", &U::GetDeviceUid)
        .Static("GetDeviceUidAsync", [](Handler callback) { U::GetDeviceUidAsync(std::move(callback)); })
        .Static("GetNewUniqueIdentifierAsync",
                [](Handler callback) { U::GetNewUniqueIdentifierAsync(std::move(callback)); })
        .Static("ClearDeviceUid", &U::ClearDeviceUid);
}

void BindStorage(lua::State& state) {
    using KVPublic::AccountStorage::AccountInfo;
    using S = KVPublic::AccountStorage::AccountStorage;
    using Text = std::optional<std::string>;
    lua::Class<AccountInfo>(state, "KVPublic.AccountStorage.AccountInfo")
        .Field("MobileAccount", &AccountInfo::MobileAccount)
        .Field("SerializedAccountInfo", &AccountInfo::SerializedAccountInfo);
    // The account arguments are optional texts, which keeps a missing value distinct from an empty
    // string and leaves the decision about it to the storage class.
    lua::Class<S>(state, "KVPublic.AccountStorage.AccountStorage")
        .Static("AddAccountInfo", [](Text account, Text text) { S::AddAccountInfo(account, text); })
        .Static("RemoveAccountInfo", [](Text account) { S::RemoveAccountInfo(account); })
        .Static("TryGetAccountInfo", [](Text account) { return S::TryGetAccountInfo(account); })
        .Static("GetTotalAccountInfo", &S::GetTotalAccountInfo)
        .Static("DeleteLastAccountInfo", &S::DeleteLastAccountInfo)
        .Static("ClearAccountInfo", &S::ClearAccountInfo);
}

// A field without a value becomes "", so a table holding only RoleName "A" gives "A" and four
// empty texts. The five values are passed by position and are all strings, so swapping two of them
// would still compile and silently mix up the record.
KVPublic::OlSdk::GuestAccountData GuestFromTable(const lua::Table& t) {
    auto text = [&](const char* key) { return t.Get<std::string>(key).value_or(""); };
    return {text("RoleName"), text("RoleId"), text("RoleLevel"), text("MobileAccount"),
            text("MobilePassword")};
}

void BindGuestAccountData(lua::State& state) {
    using G = KVPublic::OlSdk::GuestAccountData;
    // Scripts can build the record in three ways: empty, from five texts, or from a table with
    // named fields through GuestFromTable.
    lua::Class<G>(state, "KVPublic.OlSdk.GuestAccountData")
        .Constructor<>()
        .Constructor<std::string, std::string, std::string, std::string, std::string>()
        .Factory([](lua::Table t) { return GuestFromTable(t); })
        .Property("RoleName", &G::RoleName, &G::RoleName)
        .Property("RoleId", &G::RoleId, &G::RoleId)
        .Property("RoleLevel", &G::RoleLevel, &G::RoleLevel)
        .Property("MobileAccount", &G::MobileAccount, &G::MobileAccount)
        .Property("MobilePassword", &G::MobilePassword, &G::MobilePassword);
}

void BindGameServer(lua::State& state) {
    namespace GS = KVPublic::OlSdk::Plinth::GameServer;
    // Registered with a name and no members, so this binding gives scripts nothing to call on the
    // object itself.
    lua::Class<GS::IGameServerAPI>(state, "KVPublic.OlSdk.Plinth.GameServer.IGameServerAPI");
    lua::Class<GS::GameServerFactory>(state, "KVPublic.OlSdk.Plinth.GameServer.GameServerFactory")
        .Method("CreateGameServer", [](GS::GameServerFactory& f) { return f.CreateGameServer(); })
        .StaticProperty("GameServer", [] { return GS::GameServerFactory::GameServer(); });
    // Of the two factory classes only this one is given a constructor; CreateGameServer is bound
    // on its base.
    lua::Class<KVPublic::OlSdk::VardelServerFactory, GS::GameServerFactory>(
        state, "KVPublic.OlSdk.VardelServerFactory")
        .Constructor<>();
}

void BindCompanionApp(lua::State& state) {
    namespace A = KVPublic::OlAuthSdk;
    lua::Enum<A::OLAPP_CHANNEL>(
        state, "KVPublic.OlAuthSdk.OLAPP_CHANNEL",
        {{"Mainland", A::OLAPP_CHANNEL::Mainland}, {"Taiwan", A::OLAPP_CHANNEL::Taiwan}});
    // Init takes three texts in a row, so their order here must match the order scripts pass them
    // in: gate, device identifier, URL schemes.
    lua::Class<A::OLAuthSDK>(state, "KVPublic.OlAuthSdk.OLAuthSDK")
        .Static(
            "Init",
            [](int32_t gameId, std::string gate, std::string deviceId, std::string urlSchemes,
               A::OLAPP_CHANNEL channel) { A::OLAuthSDK::Init(gameId, gate, deviceId, urlSchemes, channel); })
        .Static("BeginLoginOL",
                [](A::AsyncLoginResultHandler callback) { A::OLAuthSDK::BeginLoginOL(std::move(callback)); })
        .Static("IsOLAppInstalled", &A::OLAuthSDK::IsOLAppInstalled)
        .Static("IsOLAppSupported", &A::OLAuthSDK::IsOLAppSupported)
        .Static("LogDebugInfo", &A::OLAuthSDK::LogDebugInfo);
}

}  // namespace

// GuestFromTable is local to this translation unit; this wrapper lets other code convert tables by
// the same rules.
KVPublic::OlSdk::GuestAccountData GuestAccountDataFromLua(const lua::Table& table) {
    return GuestFromTable(table);
}

void BindAccounts(lua::State& state) {
    BindDomains(state);
    BindIdentifier(state);
    BindStorage(state);
    BindGuestAccountData(state);
    BindGameServer(state);
    BindCompanionApp(state);
    BindAccountFacade(state);
}
