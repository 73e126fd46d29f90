#pragma once
// KVPublic::OlSdk::Plinth::GameServer::GameServerFactory: makes the game-server transport and holds the one
// in use. GameServer() is empty at start; the account facade's SetGameServer stores the transport a script
// made with a factory (VardelServerFactory():CreateGameServer()), and the account implementation built after
// that takes it. A derived factory says which transport CreateGameServer makes. Main thread only.
#include <memory>

#include "accounts/plinth/gameserver/IGameServerAPI.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

class GameServerFactory {
public:
    virtual ~GameServerFactory() = default;
    virtual std::shared_ptr<IGameServerAPI> CreateGameServer() = 0;

    // The transport in use, or null.
    static std::shared_ptr<IGameServerAPI> GameServer();
    static void SetGameServer(std::shared_ptr<IGameServerAPI> server);

private:
    static std::shared_ptr<IGameServerAPI>& Current();
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
