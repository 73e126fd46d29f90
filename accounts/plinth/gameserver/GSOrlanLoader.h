#pragma once
// KVPublic::OlSdk::Plinth::GameServer::GSOrlanLoader: the shipped loader (OL::Init<GSOrlanLoader>): when it
// runs, the carrier's GSOrlanGameObject (added when there is none) gets a new GSOrlan, built with the
// transport and the web client of that moment. Main thread only.
#include "accounts/plinth/OL.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

class GSOrlanLoader : public OL::CompiledOrlanLoader {
public:
    OrlanGameObject* OLGameObject() override;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
