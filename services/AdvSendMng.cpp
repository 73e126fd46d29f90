/*
 * Holds attribution events back until the advertising identifier has been asked for, then sends
 * them. An event that must wait sits in m_listWaitGAId; Send puts it in m_listNotFinish, where it
 * stays through its retries until its message reports the end through OnSendFinish. Both lists
 * share ownership of their messages.
 */
#include "services/AdvSendMng.h"

#include <algorithm>

#include "engine/device/Device.h"
#include "framework/sdk/Log.h"
#include "services/BigDataBase.h"

namespace KVPublic::GamePlatform {

void AdvSendMng::AdvLog(const Text& action, const Text& secretKey, int minutesIn) {
    auto msg = std::make_shared<AdvMsg>(action.value_or(""), secretKey.value_or(""), minutesIn,
                                        [](AdvMsg& m) { AdvSendMng::Instance().OnSendFinish(m); });
    if (BigDataBase::sGAIdGetted) {
        Send(msg);
        return;
    }
    const bool accepted = engine::RequestAdvertisingIdentifierAsync(
        [](const std::string& id, bool trackingEnabled, const std::string& errorMsg) {
            AdvSendMng::Instance().OnAdvertisingIdentifierCb(id, trackingEnabled, errorMsg);
        });
    KVPublic::Log::Info("RequestAdvertisingIdentifierAsync={0}", accepted ? "True" : "False");
    // The flag is read again because the answer may have come inside the request. The callback has
    // then already emptied the waiting list, and an event queued now would sit there until another
    // answer.
    if (!accepted || BigDataBase::sGAIdGetted)
        Send(msg);
    else
        m_listWaitGAId.push_back(std::move(msg));
}

void AdvSendMng::OnAdvertisingIdentifierCb(const std::string& advertisingId, bool trackingEnabled,
                                           const std::string& errorMsg) {
    // The identifier is personal: the line says whether there was one, not what it is.
    KVPublic::Log::Info("advertisingId={0}trackingEnabled={1}errorMsg={2}",
                        advertisingId.empty() ? "" : "***", trackingEnabled ? "True" : "False", errorMsg);
    if (advertisingId.empty()) {
        KVPublic::Log::Warning("AdvertisingIdentifier errorMsg={0}", errorMsg);
    } else {
        BigDataBase::sGAId = advertisingId;
        BigDataBase::sGAIdGetted = true;
    }
    std::vector<std::shared_ptr<AdvMsg>> waiting;
    waiting.swap(m_listWaitGAId);
    for (const std::shared_ptr<AdvMsg>& msg : waiting)
        Send(msg);
}

void AdvSendMng::Send(const std::shared_ptr<AdvMsg>& msg) {
    if (std::find(m_listNotFinish.begin(), m_listNotFinish.end(), msg) != m_listNotFinish.end()) {
        KVPublic::Log::Error("m_listNotFinish mutisend");
        return;
    }
    // Listed before sending: SendAdv can finish the message on the spot, and OnSendFinish must
    // find it here to drop it.
    m_listNotFinish.push_back(msg);
    msg->SendAdv();
}

void AdvSendMng::OnSendFinish(AdvMsg& msg) {
    std::erase_if(m_listNotFinish, [&](const std::shared_ptr<AdvMsg>& m) { return m.get() == &msg; });
}

}  // namespace KVPublic::GamePlatform
