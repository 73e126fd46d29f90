/*
 * Chooses an endpoint from the host interface's flags and sends data there by two routes.
 * Analytics records are encrypted, wrapped in a JSON array and posted by a coroutine whose outcome
 * the caller does not learn. Attribution queries go out as a GET, and the finished request reaches
 * the caller's callback. The flags are asked at each send, so a changed environment applies from
 * the next one.
 */
#include "services/BigDataStatistics.h"

#include <algorithm>
#include <iterator>

#include "engine/Errors.h"
#include "framework/Secrets.h"
#include "framework/sdk/Log.h"
#include "framework/sdk/MonoCoroutine.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "services/PlatformUtil.h"

namespace KVPublic::GamePlatform {

namespace {

// Seconds an analytics POST may take in all.
constexpr int kPostTimeout = 2;

}  // namespace

// The inner flag outranks the out-test flag. The tolvik flag counts only on the inner network and
// the overseas flag only outside it, so (false, true, true, true) selects OverseaTest.
BigDataStatistics::Endpoint BigDataStatistics::Select(bool inner, bool outTest, bool overseas, bool tolvik) {
    if (inner) return tolvik ? Endpoint::InnerTestTk : Endpoint::InnerTestVl;
    if (outTest) return overseas ? Endpoint::OverseaTest : Endpoint::OutTest;
    return overseas ? Endpoint::OverseaNormal : Endpoint::Normal;
}

std::string BigDataStatistics::BigdataSetting(Endpoint endpoint) {
    switch (endpoint) {
        case Endpoint::InnerTestVl:
            return "BigDataUrlInnerTestVl";
        case Endpoint::InnerTestTk:
            return "BigDataUrlInnerTestTk";
        case Endpoint::OutTest:
        case Endpoint::OverseaTest:
            return "BigDataUrlOutTest";
        case Endpoint::Normal:
        case Endpoint::OverseaNormal:
            return "BigDataUrlNormal";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, which
    // lets a compiler warn when a new endpoint is left unhandled.
    return "BigDataUrlNormal";
}

std::string BigDataStatistics::AdvSetting(Endpoint endpoint) {
    switch (endpoint) {
        case Endpoint::InnerTestVl:
        case Endpoint::InnerTestTk:
            return "AdvUrlInnerTestVl";
        case Endpoint::OutTest:
        case Endpoint::OverseaTest:
            return "AdvUrlOutTest";
        case Endpoint::Normal:
            return "AdvUrlNormal";
        case Endpoint::OverseaNormal:
            return "AdvUrlOverseaNormal";
    }
    return "AdvUrlNormal";
}

std::optional<BigDataStatistics::Endpoint> BigDataStatistics::CurrentEndpoint() {
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) return std::nullopt;
    return Select(pub->IsInnerNet(), pub->IsOutTest(), pub->IsOverseas(), PlatformUtil::IsTolvik);
}

std::optional<std::string> BigDataStatistics::AdvUrl() const {
    const std::optional<Endpoint> e = CurrentEndpoint();
    if (!e) return std::nullopt;
    // The path is joined on with nothing between, which is why the setting has to end in "/".
    return VAvivozozo::Secrets::Get(AdvSetting(*e)) + "callback/log";
}

bool BigDataStatistics::SendAdvData(std::string_view body,
                                    KVPublic::WebUtil::HttpClient::HttpCallBack actRet) {
    std::optional<std::string> base;
    // Looking up the setting can throw engine::Error. It is turned into a logged false here, so
    // the caller sees a plain failure and actRet is dropped.
    try {
        base = AdvUrl();
    } catch (const engine::Error& e) {
        KVPublic::Log::Error("SendAdvData: {0}", e.what());
        return false;
    }
    if (!base) return false;
    std::string url = *base + std::string(body);
    // Only the masked copy is logged, while the request keeps the full values. The line has to
    // stay before the GET, which moves url away.
    KVPublic::Log::Info("strUrl={0}", MaskQuery(url));
    KVPublic::WebUtil::HttpClient::Get(std::move(url), std::move(actRet));
    return true;
}

std::string BigDataStatistics::MaskQuery(std::string_view url) {
    static constexpr std::string_view kPersonal[] = {"mac", "udid", "imei", "gaadid", "signature"};
    const size_t q = url.find('?');
    if (q == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, q));
    std::string_view rest = url.substr(q + 1);
    char sep = '?';
    // Each round takes one pair up to the next "&". "?action=x&mac=ab12&imei=" becomes
    // "?action=x&mac=***&imei=***". Keys match exactly, case included, and a pair without "=" is
    // copied as it stands.
    while (true) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        out += sep;
        if (eq != std::string_view::npos &&
            std::find(std::begin(kPersonal), std::end(kPersonal), key) != std::end(kPersonal)) {
            out += key;
            out += "=***";
        } else {
            out += pair;
        }
        // The last pair must leave the loop before the next line: npos + 1 wraps to 0, nothing
        // would be removed and the loop would not end.
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
        sep = '&';
    }
    return out;
}

std::optional<std::string> BigDataStatistics::BigdataUrl() const {
    const std::optional<Endpoint> e = CurrentEndpoint();
    if (!e) return std::nullopt;
    return VAvivozozo::Secrets::Get(BigdataSetting(*e));
}

void BigDataStatistics::SendBigData(std::string_view body) {
    // The lambda holds body by reference, which works because Post calls it before returning.
    Post([&] { return BuildHttpInfo(body); });
}

void BigDataStatistics::SednBigData(std::span<const std::string> bodys) {
    Post([&] { return BuildHttpInfo(bodys); });
}

void BigDataStatistics::Post(const std::function<std::string()>& build) {
    std::string body;
    std::optional<std::string> url;
    try {
        // The body is built before the endpoint is chosen, so an encryption error is logged even
        // when no host interface is registered.
        body = build();
        url = BigdataUrl();
    } catch (const engine::Error& e) {
        // A setting that is missing, or a key that is not 8 bytes: the text names the setting at most, never
        // a value.
        KVPublic::Log::Error("SendBigData: {0}", e.what());
        return;
    }
    // Without the host interface no endpoint can be chosen: the record is dropped (InitParam has said why).
    if (!url) return;
    MonoCoroutine* host = MonoCoroutine::CreateInstance();
    // Both texts are locals of this call, so they are moved into the routine, which can go on
    // after Post returns.
    host->StartRoutine(PlatformUtil::GetPostHttpResponse(std::move(*url), std::move(body), kPostTimeout));
}

std::string BigDataStatistics::BuildHttpInfo(std::string_view body) {
    return "[" + GemItemInfo(body) + "]";
}

std::string BigDataStatistics::BuildHttpInfo(std::span<const std::string> bodys) {
    std::string out = "[";
    for (size_t i = 0; i < bodys.size(); ++i) {
        if (i > 0) out += ",";
        out += GemItemInfo(bodys[i]);
    }
    return out + "]";
}

std::string BigDataStatistics::GemItemInfo(std::string_view body) {
    const std::string hex = m_des.Encrypt(body, VAvivozozo::Secrets::Get(kCryptKeySetting));
    // The hexadecimal text holds no quote or backslash, so it goes into the JSON string without
    // escaping, whatever the record contains.
    return R"({"headers":{ "_enc":1},"body":")" + hex + R"("})";
}

}  // namespace KVPublic::GamePlatform
