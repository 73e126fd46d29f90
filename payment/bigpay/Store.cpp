/*
 * Turns one purchase request into a long page address, posts it to be shortened and reports the
 * outcome to the purchase's callback. InitiatePurchase checks both settings before anything is
 * sent, so a configuration fault is answered inside that call and a request's outcome later,
 * through Answer. Answer sorts the response from transport error down to link check and calls the
 * callback once on each path. Callbacks run through Call. Requests in flight reach the store only
 * through a weak reference to m_self.
 */
#include "payment/bigpay/Store.h"

#include <exception>
#include <utility>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/http/WebForm.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "payment/bigpay/HttpResult.h"
#include "payment/bigpay/RegisterErrorPrompt.h"
#include "payment/public/WebChannel.h"

namespace KVPublic::Purchasing::BigPay {

using Public::WebChannel;

namespace {

// Invoking an empty std::function would throw, so it is skipped. A std::exception from the
// caller's code is logged here and does not unwind into the HTTP completion.
void Call(const Store::Callback& action, Code code, const std::string& text) {
    if (!action) return;
    try {
        action(Typed(code), text);
    } catch (const std::exception& e) {
        engine::log::Exception(std::string("BigPay callback: ") + e.what());
    }
}

// Get throws when the setting is missing; the constructor and InitiatePurchase use Find instead
// and treat absence as a value.
std::string Base(const char* setting) {
    return VAvivozozo::Secrets::Get(setting);
}

}  // namespace

std::string Store::DefaultLongUrl() {
    return Base(kPageUrlSetting) + kPagePath;
}

std::string Store::SendUrl() {
    return Base(kShortLinkUrlSetting) + kShortLinkPath;
}

// m_self owns only a small cell holding this address, not the store itself, so a weak pointer to
// it tells whether the store still exists.
Store::Store(ReqStruct reqStruct, std::string longUrl)
    : ReqStartData(std::move(reqStruct)),
      m_baseUrl(std::move(longUrl)),
      m_self(std::make_shared<Store*>(this)) {
    if (m_baseUrl.empty()) {
        // A missing setting leaves the base empty; the purchase then fails with its name in the log.
        if (auto page = VAvivozozo::Secrets::Find(kPageUrlSetting)) m_baseUrl = *page + kPagePath;
    }
    RegisterErrorPrompt::Init();
}

Store::~Store() = default;

void Store::InitiatePurchase(Callback callback) {
    Action = std::move(callback);
    const ReqStruct& r = ReqStartData;
    const int rand = engine::rnd::Range(10000, 99999);
    // The "?" is appended unconditionally, so the base must not carry a query of its own. RoleID
    // goes in twice: role 42 on account 7, server 3 gives "&account=7&server=3&userid=42" and
    // later "&role_id=42".
    FinalLongUrl = m_baseUrl + "?rand=" + std::to_string(rand) + "&account=" + std::to_string(r.AccountID) +
                   "&server=" + std::to_string(r.ServerID) + "&userid=" + std::to_string(r.RoleID) +
                   "&role_name=" + engine::text::PercentEncode(r.Name) +
                   "&role_id=" + std::to_string(r.RoleID) + "&gate=" + engine::text::PercentEncode(r.Gate);

    auto service = VAvivozozo::Secrets::Find(kShortLinkUrlSetting);
    const std::string sendUrl = service ? *service + kShortLinkPath : std::string();
    Logger.Logf("InitiatePurchase: finalUrl={0},SendUrl={1}", FinalLongUrl, sendUrl);
    // The presence test must come first, since the next operand dereferences the optional.
    if (!service || !WebChannel::SafeBase(*service, true)) {
        Logger.Logf("InitiatePurchase Error: the setting {0} is missing or not https", kShortLinkUrlSetting);
        Call(Action, Code::Error_HttpError, "invalid service address");
        return;
    }
    // The base is tested because FinalLongUrl is never empty: without a base it still starts with
    // "?rand=".
    if (m_baseUrl.empty()) {
        Logger.Logf("InitiatePurchase Error: no page address (the setting {0})", kPageUrlSetting);
        Call(Action, Code::Error_HttpError, "invalid page address");
        return;
    }

    engine::WebForm form;
    form.AddField("longurl", FinalLongUrl);
    // The completion answers this purchase's caller, and nobody once the store is gone.
    std::weak_ptr<Store*> self = m_self;
    // A copy, because a later InitiatePurchase replaces Action while this request may still be
    // waiting.
    Callback action = Action;
    WebUtil::HttpClient::Post(sendUrl, form, [self, action](engine::WebRequest& request) {
        if (auto store = self.lock()) (*store)->Answer(request, action);
    });
}

void Store::OnHttpCallback(engine::WebRequest& request) {
    Answer(request, Action);
}

void Store::Answer(engine::WebRequest& request, const Callback& action) {
    if (request.IsNetworkError() || request.IsHttpError()) {
        const std::string error = WebChannel::ErrorText(request);
        Logger.Log("OnHttpCallback Error: " + error);
        Call(action, Code::Error_HttpError, error);
        return;
    }
    const std::string body = request.Text();
    if (request.ResponseCode() != 200) {
        Call(action, Code::Error_HttpError, "httpCode != 200");
    } else {
        std::optional<engine::Json> json = engine::json::TryParse(body);
        HttpResult result;
        // The body must parse, be an object and map onto the record. The text "[1]" parses but is
        // no object, so it ends as Error_ParseJson.
        bool readable = json && json->is_object();
        if (readable) {
            try {
                engine::json::FromJson(*json, result);
            } catch (const std::exception&) {
                readable = false;
            }
        }
        if (!readable) {
            Call(action, Code::Error_ParseJson, body);
            return;
        }
        const auto hosts =
            WebChannel::HostList(VAvivozozo::Secrets::Find(kShortLinkHostsSetting).value_or(""));
        // Code 1 with a link on an unlisted host fails only the last test: it is logged below and
        // answered as Error_Web, like any other code.
        if (result.code == 1 && !result.shorturl.empty() && WebChannel::AllowedLink(result.shorturl, hosts)) {
            Call(action, Code::Succeed, result.shorturl);
        } else {
            if (result.code == 1 && !result.shorturl.empty())
                Logger.Log("OnHttpCallback: the short link is not https on an allowed host");
            Call(action, Code::Error_Web, body);
        }
    }
    Logger.Logf("OnHttpCallback code={0}, data={1}", request.ResponseCode(), body);
}

void Store::Release() {}

}  // namespace KVPublic::Purchasing::BigPay
