/*
 * Keeps one set of credentials per record, and a single shared slot for the record in use.
 * SetCurrent swaps the whole record, while SetOlUser changes the bound account inside it, so
 * others holding the same shared pointer see that change too.
 */
#include "accounts/plinth/AccessAuthentication.h"

#include "accounts/plinth/Utilities.h"

namespace KVPublic::OlSdk::Plinth {

AccessAuthentication::AccessAuthentication(std::optional<std::string> orlanAccount,
                                           std::optional<std::string> mobileUsername,
                                           std::optional<std::string> mobilePassword)
    : m_orlanAccount(std::move(orlanAccount)),
      m_mobileUsername(std::move(mobileUsername)),
      m_mobilePassword(std::move(mobilePassword)) {}

std::string AccessAuthentication::ToString() const {
    std::optional<std::string> password;
    // The mask is a constant, so the text shows whether a password is set but not how long it is.
    if (m_mobilePassword) password = std::string(Utilities::kPasswordMask);
    return Utilities::FormatToString(
        "KVPublic.OlSdk.Plinth.AccessAuthentication", "AccessAuthentication",
        {{"Orlan User", m_orlanAccount}, {"Mobile User", m_mobileUsername}, {"Mobile Password", password}});
}

namespace {

std::shared_ptr<AccessAuthentication>& Slot() {
    // Built at first use, so the slot exists even when another static initialiser asks for it.
    static std::shared_ptr<AccessAuthentication> current;
    return current;
}

}  // namespace

const std::shared_ptr<AccessAuthentication>& AccessAuthentication::Current() {
    return Slot();
}

void AccessAuthentication::SetCurrent(std::shared_ptr<AccessAuthentication> credentials) {
    Slot() = std::move(credentials);
}

void AccessAuthentication::SetOlUser(std::optional<std::string> account) {
    // Edited in place because a new record would lose the mobile user and password.
    if (Slot())
        Slot()->OrlanAccount(std::move(account));
    else
        Slot() = std::make_shared<AccessAuthentication>(std::move(account), std::nullopt, std::nullopt);
}

}  // namespace KVPublic::OlSdk::Plinth
