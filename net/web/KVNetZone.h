#pragma once
// KVPublic::KVNetZone: which network view the device is in, asked of the maker's network-zone service and
// kept for the scripts. Update stores its callback as the pending one (replacing any earlier: two calls
// before an answer share it, and the first answer calls and clears it) and GETs `wduri` through HttpClient.
// The answer is read as a KVNetZoneData: anything but a JSON object (also the empty text of a failed request)
// sets curNetZone to "公网"; an object sets it to its "view", none when the object has no text "view". Then
// the pending callback runs once.
//
// `wduri` is a setting: empty, it is taken at the next Update from the application's settings file
// (VAvivozozo::Secrets, "NetZoneUrl"); with no address at all the answer counts as failed. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic {

// The service's answer: {"ip": text, "view": text}; other keys are ignored.
struct KVNetZoneData {
    std::optional<std::string> ip;
    std::optional<std::string> view;
};

class KVNetZone {
public:
    using NetZoneCallBack = std::function<void()>;

    static constexpr const char* kUrlSetting = "NetZoneUrl";
    static constexpr const char* kPublicNet = "公网";

    static inline std::string wduri;
    static inline std::optional<std::string> curNetZone = "Unknown";
    static inline NetZoneCallBack netzoneCallback;

    static std::optional<std::string> GetCurNetZone() { return curNetZone; }
    static void Update(NetZoneCallBack cb);

    // The answer's text as the service's record; none when it is not a JSON object.
    static std::optional<KVNetZoneData> Parse(std::string_view text);
    // Takes an answer (the response text; "" after a failed request) and runs the pending callback.
    static void OnAnswer(std::string_view text);
};

}  // namespace KVPublic
