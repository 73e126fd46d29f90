#pragma once
// KVPublic::OlSdk::Plinth::GameServer::IGameServerOrlanResultHandler: the side of an SDK implementation
// (GSOrlan) that takes the game-server transport's answers, one slot per operation, each with the answer
// JSON (docs/formats.md, "Game-server account messages"). GSOrlanGameObject calls it. Main thread only.
#include <string>

namespace KVPublic::OlSdk::Plinth::GameServer {

class IGameServerOrlanResultHandler {
public:
    virtual ~IGameServerOrlanResultHandler() = default;
    virtual void OnOrlanToMobileResponse(const std::string& json) = 0;
    virtual void OnOrlanBoundToMobileResponse(const std::string& json) = 0;
    virtual void OnSwitchOrlanAccountResponse(const std::string& json) = 0;
    virtual void OnVerifyOrlanPasswordResponse(const std::string& json) = 0;
    virtual void OnReAndBindResponse(const std::string& json) = 0;
    virtual void OnRequestMailInfoResponse(const std::string& json) = 0;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
