#pragma once
// KVPublic::IPubInterface: what the SDK modules (login, the account system and its dialogs, the log upload,
// analytics, customer service, notices, push) ask of the game: its identity, versions, environment flags and
// translated texts. The game registers its implementation with KVPublic::PubInterfaceMgr; the SDK fetches it
// from there at each use. Every operation runs on the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic {

class IPubInterface {
public:
    virtual ~IPubInterface();

    // The game gate text; none when the game has none.
    virtual std::optional<std::string> GetGameGate() = 0;
    virtual std::string GetRoleName() = 0;
    virtual int32_t GetRoleID() = 0;
    virtual int32_t GetAccountID() = 0;
    // True selects the maker's inner (test) network for the SDK's web services and tokens.
    virtual bool IsInnerNet() = 0;
    virtual bool IsOutTest() = 0;
    virtual void SetOutTest(bool bIsOutTest) = 0;
    virtual bool IsOverseas() = 0;
    // The current language code with "_" in place of "-" ("zh_CN").
    virtual std::string GetLanguage() = 0;
    virtual void ShowPrompt(std::string_view msg) = 0;
    virtual std::string GetServerName() = 0;
    virtual int32_t GetPlatForm() = 0;
    virtual std::string GetAppVersion() = 0;
    virtual std::string GetScriptVersion() = 0;
    virtual std::string GetPatchVersion() = 0;
    virtual std::string GetClientName() = 0;
    virtual std::string GetJQID() = 0;
    virtual int32_t GetGSID() = 0;
    // The access-gateway token last obtained; "" before the first.
    virtual std::string GetKGWToken() = 0;
    // The device identifier.
    virtual std::string GetUID() = 0;
    // The text of `key` in the game's current language (the key itself when untranslated).
    virtual std::string GetLan(std::string_view key) = 0;
    virtual void ChangeGSID(int32_t gsid) = 0;
};

}  // namespace KVPublic
