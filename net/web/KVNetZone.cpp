/*
 * Asks for the network zone and keeps the answer in statics. Update stores the callback and sends
 * the GET; OnAnswer parses the text, sets curNetZone and then runs the callback, which can
 * therefore read the new zone.
 */
#include "net/web/KVNetZone.h"

#include <exception>
#include <utility>

#include "engine/Log.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/webutil/HttpClient.h"

namespace KVPublic {

namespace {

std::optional<std::string> TextMember(const engine::Json& object, const char* key) {
    auto it = object.find(key);
    // The type is tested first because get would throw on a value such as 7.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<KVNetZoneData> KVNetZone::Parse(std::string_view text) {
    std::optional<engine::Json> json = engine::json::TryParse(text);
    if (!json || !json->is_object()) return std::nullopt;
    return KVNetZoneData{TextMember(*json, "ip"), TextMember(*json, "view")};
}

void KVNetZone::OnAnswer(std::string_view text) {
    std::optional<KVNetZoneData> data = Parse(text);
    curNetZone = data ? data->view : std::optional<std::string>(kPublicNet);
    // The slot is emptied before the call, so a callback that calls Update again keeps its new
    // callback.
    if (NetZoneCallBack cb = std::exchange(netzoneCallback, nullptr)) {
        try {
            cb();
        } catch (const std::exception& e) {
            engine::log::Exception(std::string("KVNetZone callback: ") + e.what());
        }
    }
}

void KVNetZone::Update(NetZoneCallBack cb) {
    // Stored before the address is checked, since the failure path below consumes it.
    netzoneCallback = std::move(cb);
    if (wduri.empty()) wduri = VAvivozozo::Secrets::Find(kUrlSetting).value_or("");
    if (wduri.empty()) {
        engine::log::Warning(
            std::string("KVNetZone.Update: no address of the network-zone service (the setting ") +
            kUrlSetting + "); taken as a failed answer");
        // On this path the callback runs before Update returns.
        OnAnswer("");
        return;
    }
    WebUtil::HttpClient::Get(wduri, [](engine::WebRequest& request) { OnAnswer(request.Text()); });
}

}  // namespace KVPublic
