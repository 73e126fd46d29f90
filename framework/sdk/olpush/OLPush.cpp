/*
 * Turns one error report into a form post to the log service. Send2OL cleans the error text and
 * looks up the registered host interface, GetJson joins the player, server and version facts of
 * that interface with the device facts, and Logic supplies the address for the current network.
 * The post's completion comes back through the singleton.
 */
#include "framework/sdk/olpush/OLPush.h"

#include <algorithm>
#include <string>

#include "engine/device/Device.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/olpush/Logic.h"
#include "framework/sdk/webutil/HttpClient.h"

namespace KVPublic::OLPush {
namespace {

std::string Utf8(std::string_view text) {
    return engine::text::ToValidUtf8(engine::AsBytes(text));
}

}  // namespace

void OLPush::LoadSettings() {
    OL_URL = VAvivozozo::Secrets::Find(kUrlSetting).value_or("");
    INNTER_OL_URL = VAvivozozo::Secrets::Find(kInnerUrlSetting).value_or("");
}

std::string OLPush::GetJson(IPubInterface& pub, std::string_view sError, std::string_view sDesc, int iType,
                            int iLevel) {
    const engine::DeviceFacts& device = engine::Device();
    // Built with the JSON writer: a backslash or a control character in a text cannot break the record.
    engine::Json record = engine::Json::object();
    // The numbers go out as texts too: level 2 is written as "2", not 2.
    record["error_level"] = std::to_string(iLevel);
    record["upload_platform"] = std::to_string(pub.GetPlatForm());
    record["upload_system"] = Utf8(device.operatingSystem);
    record["device"] = Utf8(device.deviceModel + ";" + device.deviceName);
    record["operators"] = "未知运营商";
    record["net_type"] = "未知网络";
    record["error_desc"] = Utf8(sDesc);
    record["error_type"] = std::to_string(iType);
    record["error_detail"] = Utf8(sError);
    record["uid"] = std::to_string(pub.GetRoleID());
    record["uname"] = Utf8(pub.GetRoleName());
    record["server_id"] = std::to_string(pub.GetGSID());
    record["server_name"] = Utf8(pub.GetServerName());
    record["app_version"] = Utf8(pub.GetAppVersion());
    record["schema_version"] = Utf8(pub.GetScriptVersion());
    return engine::json::Dump(engine::Json::array({record}));
}

void OLPush::Send2OL(std::string_view passport, std::string_view sError, std::string_view sDesc, int iType,
                     int iStatisticType, int iLevel) {
    if (iLevel == -1) iLevel = LOG_TYPE_NORMAL;
    std::string error(sError);
    // Only the error text loses its quotes (it's becomes its); the description keeps them and
    // relies on the JSON writer's escaping.
    std::erase_if(error, [](char c) { return c == '"' || c == '\''; });
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    // Leaving here comes before GetOLPushUrl, which throws when the address is not configured, so
    // without a host interface the call returns quietly instead.
    if (!pub) return;
    std::string json = GetJson(*pub, error, sDesc, iType, iLevel);
    engine::WebForm form;
    form.AddField("json", json);
    form.AddField("passport", std::string(passport));
    form.AddField("code", pub->GetGameGate().value_or(""));
    // The callback captures nothing and fetches the singleton again when the answer arrives, so it
    // holds no reference to this call's locals.
    WebUtil::HttpClient::Post(Logic::GetInstance().GetOLPushUrl(), form,
                              [](engine::WebRequest& request) { OLPush::GetInstance().OnOLPushCB(request); });
}

}  // namespace KVPublic::OLPush
