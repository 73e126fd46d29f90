/*
 * Runs one request as a coroutine loop on a scene component. The first step picks an address and
 * starts Run, which sends, waits, and then either delivers through Finish or lets Reconnect choose
 * the next address. The choice travels between them in currentUrl and the two indices. Finish
 * calls the callback and destroys the component, so Run must return straight after it.
 */
#include "accounts/identifier/AsyncHttpRequest.h"

#include <exception>
#include <utility>

#include "accounts/domain/DomainManager.h"
#include "accounts/identifier/ComponentFactory.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

namespace KVPublic::UniqueIdentifier::Core {

AsyncHttpRequest* AsyncHttpRequest::Get(std::vector<std::string> urls, std::vector<std::string> backupUrls,
                                        IdentifierReceivedHandler callback, int timeOut,
                                        int maxReconnectTimes) {
    auto* request = ComponentFactory::Carrier()->AddComponent<AsyncHttpRequest>();
    // The fields are filled after the component has been added, which works because the engine
    // calls OnFirstFrame only when it later steps the component.
    request->urls = std::move(urls);
    request->backupUrls = std::move(backupUrls);
    request->callback = std::move(callback);
    request->timeOut = timeOut;
    request->maxReconnectTimes = maxReconnectTimes;
    return request;
}

void AsyncHttpRequest::OnFirstFrame() {
    if (urls.empty()) {
        Finish(false, "");
        return;
    }
    // urlIndex starts at -1, so this gives 0, the first main address.
    urlIndex = (urlIndex + 1) % static_cast<int>(urls.size());
    currentUrl = urls[urlIndex];
    StartRoutine(Run());
}

engine::Routine AsyncHttpRequest::Run() {
    for (;;) {
        // Tested inside the loop because a reconnect can move from an HTTPS address to a
        // plain-HTTP one.
        if (currentUrl.starts_with("http://") && !DataCenter::Domain::DomainManager::PlainHttpAllowed()) {
            engine::log::Error("plain-HTTP account address refused in this build: " + currentUrl);
            Finish(false, "");
            co_return;
        }
        engine::log::Info(currentUrl);
        www = engine::WebRequest::Get(currentUrl);
        www->Timeout(timeOut);
        www->MaxBodyBytes(DataCenter::Domain::DomainManager::kMaxReplyBytes);
        www->Send();
        // A named awaitable with a plain capture: g++ 12 destroys the captures of a temporary one twice.
        engine::WebRequest* request = www.get();
        engine::Until finished{[request] { return request->IsDone(); }};
        co_await finished;
        if (!www->IsNetworkError() && !www->IsHttpError()) {
            std::string body = www->Text();
            // The body is copied out first, since the transfer is released before the callback
            // runs.
            www.reset();
            Finish(true, std::move(body));
            co_return;
        }
        const std::string reason = "向服务器" + currentUrl + "请求失败，原因：" + www->Error();
        www.reset();
        if (!Reconnect(reason)) co_return;
    }
}

bool AsyncHttpRequest::Reconnect(const std::string& reason) {
    ++reconnectTimes;
    // With a maximum of 5, the sixth failure ends the request, so there are at most six attempts.
    if (reconnectTimes > maxReconnectTimes) {
        engine::log::Error("向http服务器请求失败, 已超过" + std::to_string(maxReconnectTimes) +
                           "次最大重连次数");
        Finish(false, "");
        return false;
    }
    engine::log::Warning("网络异常：" + reason + ", 尝试重连, 第" + std::to_string(reconnectTimes) + "次");
    // With two main addresses, attempts 1 to 3 use indices 0, 1 and 0; the third failure makes
    // reconnectTimes 3 and moves on to the backups.
    if (reconnectTimes < 3) {
        urlIndex = (urlIndex + 1) % static_cast<int>(urls.size());
        currentUrl = urls[urlIndex];
        return true;
    }
    if (backupUrls.empty()) {
        Finish(false, "");
        return false;
    }
    const int count = static_cast<int>(backupUrls.size());
    // A negative index means no backup has been drawn yet. With three backups and a draw of 2, the
    // following attempts use 0 and then 1.
    backupUrlIndex = backupUrlIndex < 0
                         ? static_cast<int>(engine::rnd::SecureBelow(static_cast<uint32_t>(count)))
                         : (backupUrlIndex + 1) % count;
    currentUrl = backupUrls[backupUrlIndex];
    return true;
}

void AsyncHttpRequest::Finish(bool success, std::string text) {
    // Taking the callback out of the member before calling it ensures it can run only once,
    // whatever happens to the component meanwhile.
    IdentifierReceivedHandler cb = std::move(callback);
    callback = nullptr;
    if (cb) {
        try {
            cb(success, std::move(text));
        } catch (const std::exception& e) {
            engine::log::Exception(std::string("UniqueIdentifier callback: ") + e.what());
        }
    }
    engine::Destroy(this);
}

void AsyncHttpRequest::OnDestroyed() {
    // Removed before it delivered (a lost carrier, the end of the run): the transfer is aborted, nothing is
    // called.
    www.reset();
    callback = nullptr;
}

}  // namespace KVPublic::UniqueIdentifier::Core
