#include "services/BigDataStatistics.h"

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
    return "BigDataUrlNormal";
}

std::optional<std::string> BigDataStatistics::BigdataUrl() const {
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) return std::nullopt;
    const Endpoint e = Select(pub->IsInnerNet(), pub->IsOutTest(), pub->IsOverseas(), PlatformUtil::IsTolvik);
    return VAvivozozo::Secrets::Get(BigdataSetting(e));
}

void BigDataStatistics::SendBigData(std::string_view body) {
    std::string info;
    try {
        info = BuildHttpInfo(body);
    } catch (const engine::Error& e) {
        // A key setting that is missing or not 8 bytes: the text names the setting at most, never a value.
        KVPublic::Log::Error("SendBigData: {0}", e.what());
        return;
    }
    Post(std::move(info));
}

void BigDataStatistics::SednBigData(std::span<const std::string> bodys) {
    std::string info;
    try {
        info = BuildHttpInfo(bodys);
    } catch (const engine::Error& e) {
        KVPublic::Log::Error("SendBigData: {0}", e.what());
        return;
    }
    Post(std::move(info));
}

void BigDataStatistics::Post(std::string body) {
    std::optional<std::string> url;
    try {
        url = BigdataUrl();
    } catch (const engine::Error& e) {
        KVPublic::Log::Error("SendBigData: {0}", e.what());
        return;
    }
    // Without the host interface no endpoint can be chosen: the record is dropped (InitParam has said why).
    if (!url) return;
    MonoCoroutine* host = MonoCoroutine::CreateInstance();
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
    return R"({"headers":{ "_enc":1},"body":")" + hex + R"("})";
}

}  // namespace KVPublic::GamePlatform
