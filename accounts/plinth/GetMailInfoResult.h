#pragma once
// KVPublic::OlSdk::Plinth::GetMailInfoResult: the game-server bridge's answer to asking an account's mail
// address and phone number. Beside the reply (ResultBase.h) it keeps the values under "mail" and "phone",
// each only when it is a text (none otherwise, an absent key included).
#include "accounts/plinth/ResultBase.h"

namespace KVPublic::OlSdk::Plinth {

class GetMailInfoResult : public ResultBase, public virtual IGetMailInfoResult {
public:
    explicit GetMailInfoResult(const ResultContainer& container);

    const std::optional<std::string>& Mail() const override { return m_mail; }
    const std::optional<std::string>& Phone() const override { return m_phone; }

protected:
    std::string ClassName() const override { return "GetMailInfoResult"; }

private:
    std::optional<std::string> m_mail;
    std::optional<std::string> m_phone;
};

}  // namespace KVPublic::OlSdk::Plinth
