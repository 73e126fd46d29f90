/*
 * Keeps the transport in one function-local static; readers get a shared copy, so a replaced
 * transport lives on while someone still holds it.
 */
#include "accounts/plinth/gameserver/GameServerFactory.h"

#include <utility>

namespace KVPublic::OlSdk::Plinth::GameServer {

std::shared_ptr<IGameServerAPI>& GameServerFactory::Current() {
    static std::shared_ptr<IGameServerAPI> server;
    return server;
}

std::shared_ptr<IGameServerAPI> GameServerFactory::GameServer() {
    return Current();
}

void GameServerFactory::SetGameServer(std::shared_ptr<IGameServerAPI> server) {
    Current() = std::move(server);
}

}  // namespace KVPublic::OlSdk::Plinth::GameServer
