#pragma once
// KVPublic::OlSdk::Plinth::WebServerFactory: the one web API client of the run, an IF2017RevisionAPI made at
// the first read of WebServer and kept. Main thread only.
#include "accounts/plinth/IOrlanAPI.h"

namespace KVPublic::OlSdk::Plinth {

class WebServerFactory {
public:
    static IOrlanAPI& WebServer();
};

}  // namespace KVPublic::OlSdk::Plinth
