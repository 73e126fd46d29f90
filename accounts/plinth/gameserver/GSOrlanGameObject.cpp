/*
 * Routes the transport's answers to the account implementation held in Orlan. The JSON is parsed
 * here only to read "server_api"; the handler receives the original text and the result class
 * reads it again.
 */
#include "accounts/plinth/gameserver/GSOrlanGameObject.h"

#include "accounts/plinth/Utilities.h"
#include "accounts/plinth/gameserver/GameServerConstants.h"
#include "accounts/plinth/gameserver/IGameServerOrlanResultHandler.h"
#include "engine/Errors.h"
#include "framework/sdk/Log.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

IGameServerOrlanResultHandler* GSOrlanGameObject::Handler() const {
    // A cast across to a second interface of the implementation; it gives null both for an empty
    // Orlan and for an implementation without that interface.
    auto* handler = dynamic_cast<IGameServerOrlanResultHandler*>(Orlan.get());
    if (!handler)
        KVPublic::Log::Warning("GSOrlanGameObject: no implementation takes the game server's answer");
    return handler;
}

void GSOrlanGameObject::OnGameServerResponse_10(const std::string& json) {
    const std::optional<engine::Json> map = Utilities::FromJson(json);
    if (!map || !map->is_object()) return;
    const auto it = map->find(GameServerConstants::APIKey);
    if (it == map->end()) throw engine::ArgumentError("the game server's answer has no \"server_api\"");
    // The text form lets the number 3 and the text "3" match the same constant; VardelServer's
    // answers carry a number, while its requests carry the text.
    const std::string api = Utilities::ToStringNullOk(*it);
    IGameServerOrlanResultHandler* handler = Handler();
    if (!handler) return;
    if (api == GameServerConstants::LogInAPINumber)
        handler->OnOrlanToMobileResponse(json);
    else if (api == GameServerConstants::BindAPINumber)
        handler->OnOrlanBoundToMobileResponse(json);
    else if (api == GameServerConstants::SwitchAPINumber)
        handler->OnSwitchOrlanAccountResponse(json);
    else if (api == GameServerConstants::VerifyAPINumber)
        handler->OnVerifyOrlanPasswordResponse(json);
    else if (api == GameServerConstants::RegAndBindAPINumber)
        handler->OnReAndBindResponse(json);
}

void GSOrlanGameObject::OnGameServerResponse_19(const std::string& json) {
    if (IGameServerOrlanResultHandler* handler = Handler()) handler->OnRequestMailInfoResponse(json);
}

}  // namespace KVPublic::OlSdk::Plinth::GameServer
