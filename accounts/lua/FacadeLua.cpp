/*
 * Registers the account facade and its profiles with the script engine. A script's call runs
 * straight into a static member of OLAccountSystem, through a small lambda where an argument must
 * first change its form. Handlers go the other way: the helpers above the bindings wrap a script's
 * function as a host delegate, and a finder's list comes back as guest role records. Nothing is
 * stored in this layer, so a handler lives in the facade or in the closure that carries it.
 */
#include "accounts/lua/FacadeLua.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/domain/Domain.h"
#include "accounts/lua/AccountsLua.h"
#include "accounts/olsdk/GuestAccountData.h"
#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "lua/Lua.h"

namespace {

using KVPublic::OlSdk::GuestAccountData;
using KVPublic::OlSdk::OLDelegate;
using A = KVPublic::OlSdk::OLAccountSystem;
using Login = std::function<void(std::string, std::string)>;
using Action = std::function<void()>;

// An absent function has to stay an empty delegate. Wrapped in the lambda it would test as set,
// and a call would throw std::bad_function_call where a plain check for a handler would have
// skipped it.
OLDelegate::LoginDelegate FromLua(Login f) {
    if (!f) return {};
    return [f = std::move(f)](const std::string& user, const std::string& password) { f(user, password); };
}

// The roles of a script's list: bound records as they are, tables by their fields; other elements skipped.
std::vector<GuestAccountData> RolesOf(const lua::Table& list) {
    std::vector<GuestAccountData> roles;
    const size_t n = list.Length();
    // Lua lists count from 1, so n itself is included. The record is tried before the table, and
    // order is kept: { record, 5, { RoleName = "a" } } gives two roles, the second with RoleName
    // "a" and its other four texts empty.
    for (size_t i = 1; i <= n; ++i) {
        const int index = static_cast<int>(i);
        if (auto role = list.Get<GuestAccountData>(index))
            roles.push_back(std::move(*role));
        else if (auto table = list.Get<lua::Table>(index))
            roles.push_back(GuestAccountDataFromLua(*table));
    }
    return roles;
}

// Adapts a script's finder to the asynchronous delegate. `found` moves into the closure the script
// receives, so the script may answer after the finder has returned. The list is converted only
// when that closure is called, and an empty list still reaches `found`, as zero roles.
OLDelegate::FindGuestAccountAsyncDelegate FinderFromLua(lua::Function finder) {
    if (!finder) return {};
    return [finder](OLDelegate::GuestAccountsReceived found) mutable {
        std::function<void(lua::Table)> answer = [found = std::move(found)](lua::Table list) {
            if (found) found(RolesOf(list));
        };
        finder.Call(answer);
    };
}

void BindProfiles(lua::State& state) {
    using namespace KVPublic::OlSdk;
    // The base is registered first and named by the three derived classes, so that the profile
    // argument of the facade's Init, declared as the base, can take any of them. No constructor is
    // bound here.
    lua::Class<InitHelper>(state, "KVPublic.OlSdk.InitHelper");
    lua::Class<InitHelperMainlandDefault, InitHelper>(state, "KVPublic.OlSdk.InitHelperMainlandDefault");
    lua::Class<InitHelperMainlandReview, InitHelper>(state, "KVPublic.OlSdk.InitHelperMainlandReview");
    lua::Class<InitHelperTaiwan, InitHelper>(state, "KVPublic.OlSdk.InitHelperTaiwan");
}

}  // namespace

void BindAccountFacade(lua::State& state) {
    using KVPublic::DataCenter::Domain::Domain;
    using KVPublic::OlSdk::InitHelper;
    using KVPublic::OlSdk::Plinth::GameServer::IGameServerAPI;
    // The profiles come before the facade because its getters hand them out and its Init takes one
    // back. The domain, transport and channel types in the signatures below are bound elsewhere,
    // ahead of this call.
    BindProfiles(state);
    lua::Class<A>(state, "KVPublic.OlSdk.OLAccountSystem")
        .StaticProperty("MainlandDefault", &A::MainlandDefault)
        .StaticProperty("MainlandReview", &A::MainlandReview)
        .StaticProperty("Taiwan", &A::Taiwan)
        .Static("SetDomain", [](std::shared_ptr<Domain> domain) { A::SetDomain(std::move(domain)); })
        .Static("Init",
                [](std::string gate, Login login, std::shared_ptr<InitHelper> profile) {
                    A::Init(gate, FromLua(std::move(login)), profile);
                })
        .Static("InitOLAuthSdk",
                [](int32_t gameServerId, std::string gameGate, std::string deviceId,
                   KVPublic::OlAuthSdk::OLAPP_CHANNEL channel) {
                    A::InitOLAuthSdk(gameServerId, gameGate, deviceId, channel);
                })
        .Static("LoginWithMobileAccount",
                [](std::string user, std::string password) { A::LoginWithMobileAccount(user, password); })
        .Static("SetSwitchMobileAccountHandler",
                [](Login handler) { A::SetSwitchMobileAccountHandler(FromLua(std::move(handler))); })
        .Static("OpenWelcomDialogDefault", &A::OpenWelcomDialogDefault)
        .Static("OpenManageDialogDefault", &A::OpenManageDialogDefault)
        .Static("OpenSignInDialogReview", &A::OpenSignInDialogReview)
        .Static("OpenSwitchDialogReview", &A::OpenSwitchDialogReview)
        .Static("CloseAllDialog", &A::CloseAllDialog)
        .Static("SetCurrentAccessAuthentication",
                [](std::string account) { A::SetCurrentAccessAuthentication(account); })
        .Static("SetGameServer",
                [](std::shared_ptr<IGameServerAPI> server) { A::SetGameServer(std::move(server)); })
        .Static(
            "SetSavedLocalMobileAccountHandler",
            [](std::function<bool()> handler) { A::SetSavedLocalMobileAccountHandler(std::move(handler)); })
        .Static("IsBindingOrlanAccount", &A::IsBindingOrlanAccount)
        .Static("GetAccount", &A::GetAccount)
        .Static("SetOnBindOrlanAccountDelegate",
                [](Action handler) { A::SetOnBindOrlanAccountDelegate(std::move(handler)); })
        .Static("SetOnRegisteredDelegate",
                [](Action handler) { A::SetOnRegisteredDelegate(std::move(handler)); })
        .Static("SetOnCloseDialogVerificationDelegate",
                [](Action handler) { A::SetOnCloseDialogVerificationDelegate(std::move(handler)); })
        .Static("SetChangeAccountTipButtonActive", &A::SetChangeAccountTipButtonActive)
        .Static("SetChangeAccountTipMessage",
                [](std::string message) { A::SetChangeAccountTipMessage(message); })
        .Static("EnableFindGuestAccount", &A::EnableFindGuestAccount)
        .Static("SetFindGuestAccountAsyncDelegate",
                [](lua::Function finder) {
                    A::SetFindGuestAccountAsyncDelegate(FinderFromLua(std::move(finder)));
                })
        .Static("SetOnSelectGuestAccountDelegate",
                [](std::function<void(GuestAccountData)> handler) {
                    // `stored` stays empty for a nil handler, which clears the facade's delegate
                    // instead of setting one that cannot be called.
                    OLDelegate::SelectGuestAccountDelegate stored;
                    if (handler)
                        stored = [handler = std::move(handler)](const GuestAccountData& role) {
                            // The handler takes its role by value, so the script gets a copy:
                            // writing RoleName on it leaves the host's record unchanged.
                            handler(role);
                        };
                    A::SetOnSelectGuestAccountDelegate(std::move(stored));
                })
        .Static("EnableOfflineLogin", &A::EnableOfflineLogin)
        .Static("SetOfflineLoginDelegate",
                [](Action handler) { A::SetOfflineLoginDelegate(std::move(handler)); });
}
