#pragma once
// KVPublic::GamePlatform::AdvSendMng: the scripts' attribution entry, an SDK singleton. An event waits while
// the device's advertising identifier is being asked for (every call made while it is unknown asks again),
// then goes out as a signed GET (BigdataCommon::AdvLog) and is retried on failure (AdvMsg). Nothing reaches
// the caller. The identifier answer arrives on the main thread (the platform posts it there), also when the
// platform answers inside the request. Logging through KVPublic::Log; the identifier is logged as "***".
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdk/Singleton.h"
#include "services/AdvMsg.h"

namespace KVPublic::GamePlatform {

class AdvSendMng : public KVPublic::Singleton<AdvSendMng> {
public:
    using Text = std::optional<std::string>;

    // One event: sent at once when the identifier is known; otherwise the identifier is asked for (info line
    // "RequestAdvertisingIdentifierAsync=True|False") and the event waits for the answer, or goes out at once
    // when the platform takes no request (or has answered meanwhile). A secret that is none signs as "".
    void AdvLog(const Text& action, const Text& secretKey, int minutesIn);
    // The identifier answer: an empty identifier is a warning and changes nothing; otherwise it is kept for
    // the run (BigDataBase::sGAId, sGAIdGetted). Every waiting event is then sent, in arrival order.
    void OnAdvertisingIdentifierCb(const std::string& advertisingId, bool trackingEnabled,
                                   const std::string& errorMsg);
    // Hands a message to the transport unless it is in flight already (the error line "m_listNotFinish
    // mutisend").
    void Send(const std::shared_ptr<AdvMsg>& msg);
    void OnSendFinish(AdvMsg& msg);

    std::vector<std::shared_ptr<AdvMsg>> m_listNotFinish;
    std::vector<std::shared_ptr<AdvMsg>> m_listWaitGAId;
};

}  // namespace KVPublic::GamePlatform
