#pragma once
// KVPublic::OlSdk::Plinth::GameServer::IGameServerCallbackHandler: where the game-server transport hands its
// answers, as JSON text (docs/formats.md, "Game-server account messages"): the account answers (type 10, or
// the local failure of an account request) to OnGameServerResponse_10, the mail answers (type 19, or the
// local failure of a mail-info request) to OnGameServerResponse_19. GSOrlanGameObject, on the account SDK's
// carrier object, is the shipped one. Main thread only.
#include <string>

namespace KVPublic::OlSdk::Plinth::GameServer {

class IGameServerCallbackHandler {
public:
    virtual ~IGameServerCallbackHandler() = default;
    virtual void OnGameServerResponse_10(const std::string& json) = 0;
    virtual void OnGameServerResponse_19(const std::string& json) = 0;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
