#pragma once
// KVPublic::OlSdk::Plinth::GameServer::GSOrlanGameObject: the component on the account SDK's carrier that
// carries the shipped implementation (a GSOrlan in Orlan) and takes the game-server transport's answers:
// OnGameServerResponse_10 reads the JSON, picks the result handler by the text form of "server_api" (a
// number or a text; "1" to "5": OnOrlanToMobileResponse, OnOrlanBoundToMobileResponse,
// OnSwitchOrlanAccountResponse, OnVerifyOrlanPasswordResponse, OnReAndBindResponse; any other is ignored)
// and passes the JSON on unchanged; text that is not a JSON object ends there, an answer without
// "server_api" is an engine::ArgumentError. OnGameServerResponse_19 passes its JSON to
// OnRequestMailInfoResponse. Without an implementation that handles answers, they are dropped with a
// warning. Main thread only.
#include <string>

#include "accounts/plinth/OrlanGameObject.h"
#include "accounts/plinth/gameserver/IGameServerCallbackHandler.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

class IGameServerOrlanResultHandler;

class GSOrlanGameObject : public OrlanGameObject, public IGameServerCallbackHandler {
public:
    void OnGameServerResponse_10(const std::string& json) override;
    void OnGameServerResponse_19(const std::string& json) override;

private:
    IGameServerOrlanResultHandler* Handler() const;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
