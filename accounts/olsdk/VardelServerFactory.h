#pragma once
// KVPublic::OlSdk::VardelServerFactory: the factory of the shipped game-server transport. Scripts make one
// and hand its transport to the account facade (`OLAccountSystem.SetGameServer(VardelServerFactory():
// CreateGameServer())`). Each CreateGameServer makes a new VardelServer, which takes sub id 7 of the public
// command from any earlier one. Main thread only.
#include <memory>

#include "accounts/plinth/gameserver/GameServerFactory.h"

namespace KVPublic::OlSdk {

class VardelServerFactory : public Plinth::GameServer::GameServerFactory {
public:
    std::shared_ptr<Plinth::GameServer::IGameServerAPI> CreateGameServer() override;
};

}  // namespace KVPublic::OlSdk
