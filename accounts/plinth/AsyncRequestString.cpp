/*
 * Fetches a text by HTTP GET and hands it to a callback, retrying when allowed. Request only fills
 * in the component; OnFirstFrame picks the address and starts Run, a coroutine that makes one
 * attempt per loop turn and asks Reconnect where to go next, with curUrl carrying the choice
 * between them. These paths end in Finish, which delivers and destroys the component, while
 * OnDestroyed handles removal before delivery.
 */
#include "accounts/plinth/AsyncRequestString.h"

#include <exception>

#include "accounts/domain/DomainManager.h"
#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/OrlanLogger.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

using DataCenter::Domain::DomainManager;

// The longest part of a reply the debug log shows.
constexpr size_t kLoggedReply = 1024;

// Without a "?" find returns npos and the whole address is kept. The form parameters are never in
// curUrl; this cuts a query that the base address itself holds.
std::string WithoutQuery(const std::string& url) {
    return url.substr(0, url.find('?'));
}

// The first `n` bytes of a text, shortened to a whole UTF-8 character.
std::string Head(const std::string& text, size_t n) {
    if (text.size() <= n) return text;
    // Bytes of the form 10xxxxxx continue a character, so n steps back to where one starts. For
    // "abc" plus a two-byte character and n = 4, text[4] is a continuation byte, n becomes 3 and
    // "abc" is returned. The size test above keeps text[n] in range.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

bool IsJsonObject(const std::string& text) {
    std::optional<engine::Json> parsed = engine::json::TryParse(text);
    return parsed && parsed->is_object();
}

}  // namespace

AsyncRequestString* AsyncRequestString::Request(std::vector<std::string> urls,
                                                std::vector<std::string> backupUrls, HttpMethod method,
                                                FormData formData, Callback callback, int timeOut,
                                                bool enableReconnect, int maxReconnectTimes) {
    // The component destroys itself after delivering, so the returned pointer must not be used
    // once the callback has run.
    auto* request = ComponentFactory::AddComponent<AsyncRequestString>();
    request->urls = std::move(urls);
    request->backupUrls = std::move(backupUrls);
    request->method = method;
    request->formData = std::move(formData);
    request->callback = std::move(callback);
    request->timeOut = timeOut;
    request->enableReconnect = enableReconnect;
    request->maxReconnectTimes = maxReconnectTimes;
    return request;
}

std::string AsyncRequestString::AddressOf(const std::string& base, const FormData& formData) {
    std::string url = base;
    // Each pair ends in "&", the last one too: base "x?a=1" with b = 2 gives "x?a=1&b=2&", and
    // base "x" with b none gives "x?b=&".
    url += base.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [key, value] : formData) {
        url += engine::text::PercentEncode(key);
        url += '=';
        url += engine::text::PercentEncode(value.value_or(""));
        url += '&';
    }
    return url;
}

void AsyncRequestString::OnFirstFrame() {
    if (urls.empty() || method != HttpMethod::GET) {
        if (method != HttpMethod::GET) OrlanLogger::Error("the account web API sends GET requests only");
        Finish("");
        return;
    }
    // urlIndex starts at -1, so the first step gives index 0. The empty-list check above keeps the
    // modulo from dividing by zero.
    urlIndex = (urlIndex + 1) % static_cast<int>(urls.size());
    curUrl = urls[urlIndex];
    StartRoutine(Run());
}

engine::Routine AsyncRequestString::Run() {
    for (;;) {
        // Tested on every turn, since Reconnect may have moved curUrl to a backup address with
        // another scheme. A refusal ends the request without trying further addresses.
        if (curUrl.starts_with("http://") && !DomainManager::PlainHttpAllowed()) {
            OrlanLogger::Error("plain-HTTP account address refused in this build: " + WithoutQuery(curUrl));
            Finish("");
            co_return;
        }
        OrlanLogger::Log(WithoutQuery(curUrl));
        www = engine::WebRequest::Get(AddressOf(curUrl, formData));
        www->Timeout(timeOut);
        www->MaxBodyBytes(DomainManager::kMaxReplyBytes);
        www->Send();
        // A named awaitable with a plain capture: g++ 12 destroys the captures of a temporary one twice.
        engine::WebRequest* request = www.get();
        engine::Until finished{[request] { return request->IsDone(); }};
        co_await finished;
        // Read before www is released, because the failure branch may still deliver the body.
        std::string body = www->Text();
        if (!www->IsNetworkError() && !www->IsHttpError()) {
            www.reset();
            // Finish destroys this component, so no member may be touched afterwards and the
            // coroutine returns at once.
            Finish(std::move(body));
            co_return;
        }
        const std::string reason = "向服务器" + WithoutQuery(curUrl) + "请求失败，原因：" + www->Error();
        www.reset();
        if (!enableReconnect) {
            OrlanLogger::Warn(reason);
            Finish(IsJsonObject(body) ? std::move(body) : std::string());
            co_return;
        }
        // False means that Finish has already run; true loops round with curUrl set for the next
        // attempt.
        if (!Reconnect(reason)) co_return;
    }
}

bool AsyncRequestString::Reconnect(const std::string& reason) {
    ++reconnectedTimes;
    // With a maximum of 2, the first two failures lead to a retry and the third gives up, making
    // three attempts in all. Backup addresses thus come into play only with a maximum of 3 or
    // more.
    if (reconnectedTimes > maxReconnectTimes) {
        OrlanLogger::Error("向http服务器请求失败, 已超过" + std::to_string(maxReconnectTimes) +
                           "次最大重连次数");
        Finish("");
        return false;
    }
    if (reconnectedTimes >= 3) {
        if (backupUrls.empty()) {
            OrlanLogger::Error("the account web service has no backup address: " + reason);
            Finish("");
            return false;
        }
        const int count = static_cast<int>(backupUrls.size());
        // An index of -1 means that no backup has been used yet. With three addresses and a first
        // draw of 2, the following reconnects use 0 and then 1.
        backupUrlIndex = backupUrlIndex < 0
                             ? static_cast<int>(engine::rnd::SecureBelow(static_cast<uint32_t>(count)))
                             : (backupUrlIndex + 1) % count;
        curUrl = backupUrls[backupUrlIndex];
    }
    OrlanLogger::Warn("网络异常, 尝试重连...原因：" + reason + ", 重连次数：第" +
                      std::to_string(reconnectedTimes) + "次");
    return true;
}

void AsyncRequestString::Finish(std::string text) {
    // Taken out of the member and cleared before the call, so the callback cannot run a second
    // time. A moved-from std::function has no specified content, hence the explicit null.
    Callback cb = std::move(callback);
    callback = nullptr;
    if (cb) {
        OrlanLogger::Log("response text: " + Head(text, kLoggedReply));
        // An exception that escaped here would skip the Destroy below and leave the component in
        // place.
        try {
            cb(std::move(text));
        } catch (const std::exception& e) {
            engine::log::Exception(std::string("AsyncRequestString callback: ") + e.what());
        }
    }
    engine::Destroy(this);
}

void AsyncRequestString::OnDestroyed() {
    // Removed before it delivered (a lost carrier, the end of the run): the transfer is aborted, nothing is
    // called.
    www.reset();
    // Also releases whatever the callback captured; after Finish it is already empty.
    callback = nullptr;
}

}  // namespace KVPublic::OlSdk::Plinth
