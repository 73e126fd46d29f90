#pragma once
// RPInterface: the game's implementation of the SDK's host interface (KVPublic::IPubInterface), which the
// network set-up registers with KVPublic::PubInterfaceMgr. It answers from the scripts' values (read at each
// call from the Lua host's main state, never cached), the version manager, the language tables, the access
// gateway's token and the device identifier, and with fixed values:
//
//   GetGameGate       the field "GATE" of the global table "GameConstant" when it is a Lua string, else none
//   GetRoleID, GetAccountID
//                     "ArchiveManager.GetPlayerID"() truncated toward zero; a missing or failing function, a
//                     result that is not a finite number within int32, or no Lua host is a lua::LuaError
//   GetRoleName "DefaultRoleName"; IsInnerNet false; IsOutTest/SetOutTest bOutTest; IsOverseas true
//   GetLanguage       the current language code with every "-" as "_"
//   ShowPrompt        the text as an engine warning, nothing shown
//   GetServerName "4540914"; GetPlatForm 2; GetAppVersion the version manager's; GetScriptVersion "1.0.0"
//   GetPatchVersion   "0.0." + the version manager's patch number
//   GetClientName "Quillby"; GetJQID "1"; GetGSID 1; ChangeGSID nothing
//   GetKGWToken       the access gateway's last token ("" before the first); GetUID the device identifier
//   GetLan            the key's text in the current language
//
// Besides, for the scripts: GetNetObj (the connection NetClientMgr holds) and GetServerID (4540914). A
// VAvivozozo::Singleton: made on first use, living for the run. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Singleton.h"
#include "framework/sdk/IPubInterface.h"
#include "net/vl/NetInterface.h"

class RPInterface : public VAvivozozo::Singleton<RPInterface>, public KVPublic::IPubInterface {
public:
    static constexpr int32_t kServerID = 4540914;

    bool bOutTest = false;

    std::optional<std::string> GetGameGate() override;
    std::string GetRoleName() override { return "DefaultRoleName"; }
    int32_t GetRoleID() override;
    int32_t GetAccountID() override;
    bool IsInnerNet() override { return false; }
    bool IsOutTest() override { return bOutTest; }
    void SetOutTest(bool bIsOutTest) override { bOutTest = bIsOutTest; }
    bool IsOverseas() override { return true; }
    std::string GetLanguage() override;
    void ShowPrompt(std::string_view msg) override;
    std::string GetServerName() override { return std::to_string(kServerID); }
    int32_t GetPlatForm() override { return 2; }
    std::string GetAppVersion() override;
    std::string GetScriptVersion() override { return "1.0.0"; }
    std::string GetPatchVersion() override;
    std::string GetClientName() override { return "Quillby"; }
    std::string GetJQID() override { return "1"; }
    int32_t GetGSID() override { return 1; }
    std::string GetKGWToken() override;
    std::string GetUID() override;
    std::string GetLan(std::string_view key) override;
    void ChangeGSID(int32_t gsid) override {}

    std::shared_ptr<KVPublic::VL::NetInterface> GetNetObj();
    int32_t GetServerID() { return kServerID; }

private:
    int32_t PlayerId();
};
