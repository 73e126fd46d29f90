#pragma once
// KVPublic::OlSdk::Plinth::ConversionResult: the game-server bridge's answer to converting an account-system
// account to its mobile account. Beside the reply (ResultBase.h) it carries the credentials of the mobile
// account: made only when the object holds all of "orlan_user", "mobile_user" and "mobile_password", each a
// text or null (Utilities::ParseAccessAuthenticationFromResult). Otherwise the credentials are none and the
// warning "Parse AccessAuthentication failed <map>" is written, the map as JSON with its passwords masked
// ("null" for none). ToString adds the line "AccessToken" with the credentials' own (masked) text.
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/ResultBase.h"

namespace KVPublic::OlSdk::Plinth {

class ConversionResult : public ResultBase, public virtual IConversionResult {
public:
    explicit ConversionResult(const ResultContainer& container);

    const std::shared_ptr<Plinth::AccessAuthentication>& AccessAuthentication() const override {
        return m_accessAuthentication;
    }

protected:
    std::string ClassName() const override { return "ConversionResult"; }
    void AddProperties(TextMap& properties) const override;

private:
    std::shared_ptr<Plinth::AccessAuthentication> m_accessAuthentication;
};

}  // namespace KVPublic::OlSdk::Plinth
