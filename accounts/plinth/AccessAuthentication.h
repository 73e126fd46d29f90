#pragma once
// KVPublic::OlSdk::Plinth::AccessAuthentication: the credentials of the account in use. The game's mobile
// account (user name and password) is set when the record is made; the account-system account bound to it
// (OrlanAccount) is filled in later, after a bind or when the game server or the game reports it, and is
// none while the player has none. The record lives in memory only.
//
// Current() is the record in use: none at start, set by the account system's flows (a mobile login makes a
// new record; SetOlUser fills in the bound account). The mobile password is a secret: ToString masks it and
// nothing logs the record otherwise. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace KVPublic::OlSdk::Plinth {

class AccessAuthentication {
public:
    AccessAuthentication(std::optional<std::string> orlanAccount, std::optional<std::string> mobileUsername,
                         std::optional<std::string> mobilePassword);

    const std::optional<std::string>& OrlanAccount() const { return m_orlanAccount; }
    void OrlanAccount(std::optional<std::string> account) { m_orlanAccount = std::move(account); }
    const std::optional<std::string>& MobileUsername() const { return m_mobileUsername; }
    const std::optional<std::string>& MobilePassword() const { return m_mobilePassword; }

    // "KVPublic.OlSdk.Plinth.AccessAuthentication\nAccessAuthentication:\n\tOrlan User: <account>\n\tMobile
    // User: <user>\n\tMobile Password: ******" ("null" for a value that is none, the password included).
    std::string ToString() const;

    static const std::shared_ptr<AccessAuthentication>& Current();
    static void SetCurrent(std::shared_ptr<AccessAuthentication> credentials);
    // The current record's OrlanAccount set to `account`; without a current record, a new one with this
    // account and no mobile user or password becomes current.
    static void SetOlUser(std::optional<std::string> account);

private:
    std::optional<std::string> m_orlanAccount;
    std::optional<std::string> m_mobileUsername;
    std::optional<std::string> m_mobilePassword;
};

}  // namespace KVPublic::OlSdk::Plinth
