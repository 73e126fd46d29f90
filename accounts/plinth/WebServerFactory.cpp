/*
 * Keeps the web client in a function-local static, so its callers share one object.
 */
#include "accounts/plinth/WebServerFactory.h"

#include "accounts/plinth/IF2017RevisionAPI.h"

namespace KVPublic::OlSdk::Plinth {

IOrlanAPI& WebServerFactory::WebServer() {
    static IF2017RevisionAPI server;
    return server;
}

}  // namespace KVPublic::OlSdk::Plinth
