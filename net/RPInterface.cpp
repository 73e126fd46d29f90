/*
 * Answers the SDK's questions by asking the part of the game that owns each value at the moment of
 * the call. The two script lookups treat failure differently: a missing gate is an ordinary empty
 * answer, while a missing player id throws, so no made-up number can pass as an id. Both release
 * their Lua references before they return or report.
 */
#include "net/RPInterface.h"

#include <cmath>

#include "boot/luahost/LuaClient.h"
#include "boot/update/VersionManager.h"
#include "engine/Log.h"
#include "framework/language/LanguageMgr.h"
#include "lua/Lua.h"
#include "net/kgw/KGWController.h"
#include "net/standins/UniqueIdentifier.h"
#include "net/vl/NetClientMgr.h"

namespace {
constexpr const char* kPlayerIdFunction = "ArchiveManager.GetPlayerID";
}

std::optional<std::string> RPInterface::GetGameGate() {
    lua::State* state = LuaClient::GetMainState();
    if (!state || state->Disposed()) return std::nullopt;
    lua::Table constants = state->GetTable("GameConstant");
    // The text is copied into gate before the table is released, so the result does not depend on
    // the Lua reference.
    std::optional<std::string> gate = constants.Empty() ? std::nullopt : constants.Get<std::string>("GATE");
    constants.Release();
    return gate;  // a number or a table is not the gate's text: none
}

int32_t RPInterface::PlayerId() {
    lua::State* state = LuaClient::GetMainState();
    if (!state || state->Disposed())
        throw lua::LuaError(std::string("no Lua state to call ") + kPlayerIdFunction, "");
    lua::Function f = state->GetFunction(kPlayerIdFunction);
    if (f.Empty())
        throw lua::LuaError(std::string("Lua function '") + kPlayerIdFunction + "' does not exist", "");
    // An optional keeps "no result" distinct from a valid id of 0.
    std::optional<double> id;
    std::string problem;
    // The result is read between PCall and EndPCall, while the call is still open. A conversion
    // error is caught and kept as text so that EndPCall and Release run first; the LuaError is
    // thrown afterwards.
    if (f.BeginPCall() && f.PCall()) {
        try {
            id = f.Check<double>();
        } catch (const engine::Error& e) {
            problem = e.what();
        }
    } else {
        problem = "the call failed";
    }
    f.EndPCall();
    f.Release();
    if (!id) throw lua::LuaError(std::string(kPlayerIdFunction) + ": " + problem, "");
    // Truncation comes before the range test, so 2147483647.9 is accepted as 2147483647 and -0.5
    // gives 0. The test must precede the cast, because converting NaN or an out-of-range double to
    // int32_t is undefined.
    const double t = std::trunc(*id);
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0)
        throw lua::LuaError(std::string(kPlayerIdFunction) + " gave " + std::to_string(*id) +
                                ", which is not a player id (a finite number within int32)",
                            "");
    return static_cast<int32_t>(t);
}

// Role and account share one id here, so a change to PlayerId affects both.
int32_t RPInterface::GetRoleID() {
    return PlayerId();
}

int32_t RPInterface::GetAccountID() {
    return PlayerId();
}

std::string RPInterface::GetLanguage() {
    std::string code = VAvivozozo::LanguageMgr::GetPubCurrentLanguage();
    // For example, "zh-CN" becomes "zh_CN".
    for (char& c : code)
        if (c == '-') c = '_';
    return code;
}

void RPInterface::ShowPrompt(std::string_view msg) {
    engine::log::Warning(msg);
}

std::string RPInterface::GetAppVersion() {
    return VersionManager::Instance().AppVersion();
}

std::string RPInterface::GetPatchVersion() {
    // Patch number 7 gives "0.0.7".
    return "0.0." + std::to_string(VersionManager::Instance().PatchVersion());
}

std::string RPInterface::GetKGWToken() {
    return KGWController::GetToken();
}

std::string RPInterface::GetUID() {
    return UniqueIdentifier::GetDeviceUid();
}

std::string RPInterface::GetLan(std::string_view key) {
    return VAvivozozo::LanguageMgr::GetValue(key);
}

std::shared_ptr<KVPublic::VL::NetInterface> RPInterface::GetNetObj() {
    return KVPublic::VL::NetClientMgr::GetInstance().GetNetInstance();
}
