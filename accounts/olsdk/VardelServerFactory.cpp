/*
 * Hands out a VardelServer behind the transport interface and keeps no reference, so the holders
 * of the pointer decide its lifetime.
 */
#include "accounts/olsdk/VardelServerFactory.h"

#include "accounts/plinth/gameserver/VardelServer.h"

namespace KVPublic::OlSdk {

std::shared_ptr<Plinth::GameServer::IGameServerAPI> VardelServerFactory::CreateGameServer() {
    return std::make_shared<Plinth::GameServer::VardelServer>();
}

}  // namespace KVPublic::OlSdk
