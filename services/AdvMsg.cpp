#include "services/AdvMsg.h"

#include "framework/sdk/Log.h"
#include "framework/sdk/TimerManager.h"
#include "services/BigdataCommon.h"

namespace KVPublic::GamePlatform {

AdvMsg::AdvMsg(std::string act, std::string skey, int min, std::function<void(AdvMsg&)> actFinish)
    : actionValue(std::move(act)),
      secretKey(std::move(skey)),
      minutes(min),
      m_actFinish(std::move(actFinish)) {}

void AdvMsg::SendAdv() {
    std::shared_ptr<AdvMsg> self = shared_from_this();
    // The callback comes at a later frame (the request goes out at the next one), after the count below.
    bool sent = false;
    try {
        sent = BigdataCommon::Instance().AdvLog(actionValue, secretKey, minutes,
                                                [self](engine::WebRequest& www) { self->SendAdvRet(www); });
    } catch (...) {
        // A fact that could not be read (a Java exception) reaches the caller; the message is done with.
        OnSendFinish();
        throw;
    }
    ++m_curTime;
    if (!sent) OnSendFinish();
}

void AdvMsg::SendAdvRet(engine::WebRequest& www) {
    if (!www.IsNetworkError() && www.ResponseCode() == 200) {
        KVPublic::Log::Info("SendAdvRet responseValue={0}", www.Text());
        OnSendFinish();
        return;
    }
    if (www.IsNetworkError())
        KVPublic::Log::Warning("SendAdvRet isNetworkError error={0}", www.Error());
    else
        KVPublic::Log::Warning("SendAdvRet responseCode={0}", www.ResponseCode());
    if (m_curTime >= MAX_TIME) {
        OnSendFinish();
        return;
    }
    std::shared_ptr<AdvMsg> self = shared_from_this();
    KVPublic::TimerManager::Instance()->AddTimer(static_cast<float>(SEND_INTERVAL), false,
                                                 [self] { self->SendAdv(); });
}

void AdvMsg::OnSendFinish() {
    if (m_finished) return;
    m_finished = true;
    if (m_actFinish) m_actFinish(*this);
}

}  // namespace KVPublic::GamePlatform
