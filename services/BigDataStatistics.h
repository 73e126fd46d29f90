#pragma once
// KVPublic::GamePlatform::BigDataStatistics: the analytics and attribution transport, an SDK singleton. A
// record is encrypted (DES-ECB, PKCS#7, under the setting "BigDataCryptKey", lower-case hexadecimal), put
// into the envelope {"headers":{ "_enc":1},"body":"HEX"} and POSTed as a JSON array to the base address of
// the environment the host interface's flags select (docs/formats.md, "Analytics record and envelope"). One
// POST per record, fire and forget: no queue, no retry, failures are warnings.
//
// The endpoints are settings (VAvivozozo::Secrets, base addresses ending in "/"). The overseas test and
// overseas normal analytics endpoints are the out-test and normal ones, and the attribution's overseas test
// and second inner endpoints the out-test and first inner ones; the attribution's overseas normal endpoint is
// a host of its own. Neither the key nor a body is ever logged. Main thread only.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/sdk/Singleton.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "services/DesTool.h"

namespace KVPublic::GamePlatform {

class BigDataStatistics : public KVPublic::Singleton<BigDataStatistics> {
public:
    // The setting holding the envelope's DES key (8 characters, shared with the analytics service).
    static constexpr const char* kCryptKeySetting = "BigDataCryptKey";

    enum class Endpoint { InnerTestVl, InnerTestTk, OutTest, Normal, OverseaTest, OverseaNormal };
    // Inner network: InnerTestTk with tolvik, else InnerTestVl; otherwise by the out-test and overseas flags.
    static Endpoint Select(bool inner, bool outTest, bool overseas, bool tolvik);
    // The setting's name for an endpoint, aliases resolved ("BigDataUrlNormal" for both Normal and
    // OverseaNormal).
    static std::string BigdataSetting(Endpoint endpoint);
    // The same for the attribution endpoints ("AdvUrlNormal"; "AdvUrlOverseaNormal" is a host of its own).
    static std::string AdvSetting(Endpoint endpoint);

    // The analytics endpoint for the host interface's current flags (PlatformUtil::IsTolvik for the inner
    // one); none while no host interface is registered.
    std::optional<std::string> BigdataUrl() const;
    // The attribution address: the attribution endpoint for the same flags + "callback/log"; none likewise.
    std::optional<std::string> AdvUrl() const;
    // One record as a one-element array; a list in list order ("[]" for none).
    void SendBigData(std::string_view body);
    void SednBigData(std::span<const std::string> bodys);
    std::string BuildHttpInfo(std::string_view body);
    std::string BuildHttpInfo(std::span<const std::string> bodys);
    // One envelope element of a record.
    std::string GemItemInfo(std::string_view body);

    // A GET of AdvUrl() + body (the query, sent as it is) through KVPublic::WebUtil::HttpClient; actRet
    // receives the finished request at a later frame. The info line "strUrl=<address>" shows the values of
    // the personal identifiers and of the signature as "***". False, with nothing sent and actRet never
    // called, without a host interface (no endpoint can be chosen) or without the endpoint's setting.
    bool SendAdvData(std::string_view body, KVPublic::WebUtil::HttpClient::HttpCallBack actRet);
    // The address with the values of mac, udid, imei, gaadid and signature as "***".
    static std::string MaskQuery(std::string_view url);

private:
    // The endpoint the host interface's flags select; none without a host interface.
    static std::optional<Endpoint> CurrentEndpoint();
    // Builds the body, picks the endpoint and starts the POST; a failure of either is an error line.
    void Post(const std::function<std::string()>& build);

    DesTool m_des;  // keyed once for the run of records under one key
};

}  // namespace KVPublic::GamePlatform
