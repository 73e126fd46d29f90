#pragma once
// KVPublic::OlSdk::Plinth::AsyncRequestString: one signed GET of the account web service with its time-out,
// reconnects and backup addresses, as a component of the SDK's carrier object (ComponentFactory). Request
// adds the component; the request starts when the engine first steps it (the next frame), and the component
// removes itself once it has delivered. Several can run at once, each on its own.
//
// - Address: the attempt's base address, then "&" when it already holds "?" or else "?", then every
//   parameter in insertion order as percent-encoded key, "=", percent-encoded value and "&"
//   (engine::text::PercentEncode, the unreserved characters of RFC 2396 kept).
// - An attempt fails on a network error or an HTTP status of 400 and above (a body beyond
//   DomainManager::kMaxReplyBytes is a network error); its reason is "向服务器{0}请求失败，原因：{1}" (the
//   address without its query, the error text).
// - With reconnects: reconnect n (1 to maxReconnectTimes) follows at once, without delay; reconnects 1 and 2
//   stay on the first main address, from the third on a backup address, the first drawn uniformly at random
//   (the cryptographic source), each later one the next in the list (wrapping); the log gets
//   "网络异常, 尝试重连...原因：{0}, 重连次数：第{1}次". Past the maximum the callback gets "" and the log
//   "向http服务器请求失败, 已超过{0}次最大重连次数"; with no backup address to go to, "" and an error line.
// - Without reconnects: the reason goes to the engine log, and the callback gets the body only when it is a
//   JSON object (the service's own error), else "" (an error page is no answer).
// - No main address: the callback gets "" at the first step. A plain-HTTP address while
//   DomainManager::PlainHttpAllowed() is off: "" at once, with an engine error line.
// - The debug log (OrlanLog) gets each address without its query and the first 1024 characters of a body
//   delivered; the query, which holds passwords and codes, is never logged. A callback that throws writes an
//   engine exception line and the component is still removed. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "accounts/plinth/HttpMethod.h"
#include "accounts/plinth/Utilities.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/http/WebRequest.h"

namespace KVPublic::OlSdk::Plinth {

class AsyncRequestString : public engine::Component {
public:
    using FormData = TextMap;  // a value of none is sent as ""
    // Receives the reply text ("" when there is none).
    using Callback = std::function<void(std::string)>;

    static AsyncRequestString* Request(std::vector<std::string> urls, std::vector<std::string> backupUrls,
                                       HttpMethod method, FormData formData, Callback callback, int timeOut,
                                       bool enableReconnect, int maxReconnectTimes);

    // The address of an attempt at `base` with the parameters.
    static std::string AddressOf(const std::string& base, const FormData& formData);

    HttpMethod method = HttpMethod::GET;
    FormData formData;
    Callback callback;
    int maxReconnectTimes = 2;
    int reconnectedTimes = 0;
    int timeOut = 0;  // whole seconds an attempt may take; 0: none
    int urlIndex = -1;
    std::vector<std::string> urls;
    int backupUrlIndex = -1;
    std::vector<std::string> backupUrls;
    std::string curUrl;
    bool enableReconnect = false;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine Run();
    // Moves to the address of the next attempt; false when the request has ended (delivered and removed).
    bool Reconnect(const std::string& reason);
    void Finish(std::string text);

    std::shared_ptr<engine::WebRequest> www;
};

}  // namespace KVPublic::OlSdk::Plinth
