#pragma once
// KVPublic::UniqueIdentifier::Core::AsyncHttpRequest: one plain GET of the identifier service with reconnects
// over the environment's main and backup addresses, as a component of the identifier's carrier object
// (ComponentFactory). Get adds the component; the request starts when the engine first steps it, and the
// component removes itself once it has delivered. Several can run at once, each on its own.
//
// Attempts: the first goes to the first main address. After a network error or an HTTP status of 400 and
// above (a body beyond DomainManager::kMaxReplyBytes is a network error), a reconnect: reconnects 1 and 2
// go to the next main address in turn (wrapping), reconnects from the third on to a backup address, the
// first drawn uniformly at random (the cryptographic source), each later one the next in the list
// (wrapping). No delay between attempts. Past maxReconnectTimes the callback gets (false, ""). With an empty
// list to use, the callback gets (false, "") at once. A plain-HTTP address while
// DomainManager::PlainHttpAllowed() is off ends the request the same way, with an engine error line. The
// log gets each address, each reason and the final failure; the body never. A callback that throws writes
// an engine exception line and the component is still removed. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/http/WebRequest.h"

namespace KVPublic::UniqueIdentifier::Core {

// (success, body text of the reply; "" on failure).
using IdentifierReceivedHandler = std::function<void(bool, std::string)>;

class AsyncHttpRequest : public engine::Component {
public:
    static AsyncHttpRequest* Get(std::vector<std::string> urls, std::vector<std::string> backupUrls,
                                 IdentifierReceivedHandler callback, int timeOut, int maxReconnectTimes);

    IdentifierReceivedHandler callback;
    int maxReconnectTimes = 5;
    int reconnectTimes = 0;
    int timeOut = 0;  // whole seconds an attempt may take
    int urlIndex = -1;
    int backupUrlIndex = -1;
    std::vector<std::string> urls;
    std::vector<std::string> backupUrls;
    std::string currentUrl;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine Run();
    // Moves to the address of the next attempt; false when the request has ended (delivered and removed).
    bool Reconnect(const std::string& reason);
    void Finish(bool success, std::string text);

    std::shared_ptr<engine::WebRequest> www;
};

}  // namespace KVPublic::UniqueIdentifier::Core
