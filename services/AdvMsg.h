#pragma once
// KVPublic::GamePlatform::AdvMsg: one attribution event on its way to the service: sent at once (or when the
// advertising identifier is known), and after a failed send again every SEND_INTERVAL seconds of game time
// until it has been sent MAX_TIME times in all. Each send builds the request anew
// (BigdataCommon::AdvLog). Held by AdvSendMng while unfinished; the pending HTTP callback and retry timer
// hold it too. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/http/WebRequest.h"

namespace KVPublic::GamePlatform {

class AdvMsg : public std::enable_shared_from_this<AdvMsg> {
public:
    static constexpr int SEND_INTERVAL = 180;  // seconds from a failed send to the next
    static constexpr int MAX_TIME = 10;        // sends at most

    AdvMsg(std::string act, std::string skey, int min, std::function<void(AdvMsg&)> actFinish);

    // One send; m_curTime counts it. A request that cannot be made (no host interface) finishes the message,
    // and so does a failure reading the facts (its exception then reaches the caller).
    void SendAdv();
    // The finished request: success (no network error, code 200) finishes the message; a failure is a
    // warning and, below MAX_TIME sends, a retry after SEND_INTERVAL.
    void SendAdvRet(engine::WebRequest& www);
    // Calls m_actFinish once.
    void OnSendFinish();

    std::string actionValue;
    std::string secretKey;
    int minutes = 0;
    std::function<void(AdvMsg&)> m_actFinish;
    int m_curTime = 0;

private:
    bool m_finished = false;
};

}  // namespace KVPublic::GamePlatform
