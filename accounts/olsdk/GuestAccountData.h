#pragma once
// KVPublic::OlSdk::GuestAccountData: a guest role the game offers for recovery: the role's name, id and
// level, which the role panel shows, and the mobile account and password the role plays under, which only the
// game reads back. The game's role finder answers with a list of them; the scripts make one with the five
// texts or from a table with the same field names (accounts/lua/AccountsLua.h). In memory only; the mobile
// password is a secret and never logged.
#include <string>

namespace KVPublic::OlSdk {

class GuestAccountData {
public:
    GuestAccountData() = default;
    GuestAccountData(std::string roleName, std::string roleId, std::string roleLevel,
                     std::string mobileAccount, std::string mobilePassword)
        : m_roleName(std::move(roleName)),
          m_roleId(std::move(roleId)),
          m_roleLevel(std::move(roleLevel)),
          m_mobileAccount(std::move(mobileAccount)),
          m_mobilePassword(std::move(mobilePassword)) {}

    const std::string& RoleName() const { return m_roleName; }
    void RoleName(std::string v) { m_roleName = std::move(v); }
    const std::string& RoleId() const { return m_roleId; }
    void RoleId(std::string v) { m_roleId = std::move(v); }
    const std::string& RoleLevel() const { return m_roleLevel; }
    void RoleLevel(std::string v) { m_roleLevel = std::move(v); }
    const std::string& MobileAccount() const { return m_mobileAccount; }
    void MobileAccount(std::string v) { m_mobileAccount = std::move(v); }
    const std::string& MobilePassword() const { return m_mobilePassword; }
    void MobilePassword(std::string v) { m_mobilePassword = std::move(v); }

private:
    std::string m_roleName;
    std::string m_roleId;
    std::string m_roleLevel;
    std::string m_mobileAccount;
    std::string m_mobilePassword;
};

}  // namespace KVPublic::OlSdk
