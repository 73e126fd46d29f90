#pragma once
// KVPublic::Purchasing::BigPay::Store: the web-pay channel. It gives the player a short link to the maker's
// card-payment page, prepared for the player's account, server and role: it builds the page's long address
// with the player's data as its query, has the maker's link-shortening service turn it into a short one and
// hands that to its caller, which shows or opens it. The payment then happens on the page; the channel keeps
// no payment state and does not use the order broker. Nothing in the program makes a store: it is a channel
// for a caller that does (not reachable from the scripts).
//
// The long address is the base address (the constructor's, or DefaultLongUrl when that is empty), "?" and
// the query rand, account, server, userid, role_name, role_id, gate in that order (docs/formats.md, "Web-pay
// link"): rand drawn anew for every purchase from the engine's generator in [10000, 99999), the ids in
// decimal, the name and the gate percent-encoded as UTF-8 (engine::text::PercentEncode). It is POSTed as the
// one form field "longurl" to SendUrl.
//
// The answer reaches the callback once, with a code (Code.h) and a text:
//   network or HTTP error          Error_HttpError and the request's error text ("timeout" for a time-out)
//   a status other than 200        Error_HttpError and "httpCode != 200"
//   a body that is not the record  Error_ParseJson and the body
//   code 1 and an allowed link     Succeed and the short link
//   anything else                  Error_Web and the body
// A short link is allowed only when it is https on a host of the allow-list (the setting
// WebPayShortLinkHosts): the caller shows or opens it. The addresses come from settings (scheme and host):
// WebPayPageUrl for the page, WebPayShortLinkUrl for the service, which must be https (plain http only on the
// loopback, for tests); a missing or unsafe one fails the purchase at once with Error_HttpError.
//
// Each purchase keeps its own callback: two purchases on one store give two answers, each to its own caller.
// A store destroyed with a request in flight is never called back. Release has nothing to release: a request
// in flight still completes and calls back. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/http/WebRequest.h"
#include "payment/bigpay/Code.h"
#include "payment/bigpay/ReqStruct.h"
#include "payment/public/LogUtil.h"

namespace KVPublic::Purchasing::BigPay {

class Store {
public:
    using Callback = std::function<void(TypedCode code, const std::string& text)>;

    static constexpr const char* kPageUrlSetting = "WebPayPageUrl";
    static constexpr const char* kShortLinkUrlSetting = "WebPayShortLinkUrl";
    static constexpr const char* kShortLinkHostsSetting = "WebPayShortLinkHosts";
    static constexpr const char* kPagePath = "/2016/ecardtkpl.html";
    static constexpr const char* kShortLinkPath = "/urlmap/encode";

    // The card-payment page and the link-shortening service: the settings' base addresses and the paths;
    // engine::NotFound naming the setting when it is missing.
    static std::string DefaultLongUrl();
    static std::string SendUrl();

    Store(ReqStruct reqStruct, std::string longUrl);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void InitiatePurchase(Callback callback);
    // The completion of the shortening request of the latest purchase.
    void OnHttpCallback(engine::WebRequest& request);
    void Release();

    const std::string& BaseUrl() const { return m_baseUrl; }
    std::string FinalLongUrl;
    ReqStruct ReqStartData;
    Callback Action;
    Public::LogUtil Logger{"BigPay"};

private:
    void Answer(engine::WebRequest& request, const Callback& action);
    std::string m_baseUrl;
    // Shared with the completions in flight, which call nothing once the store is gone.
    std::shared_ptr<Store*> m_self;
};

}  // namespace KVPublic::Purchasing::BigPay
