#pragma once
// KVPublic::GamePlatform::BigdataCommon: the analytics facade the scripts call, an SDK singleton. Each record
// operation refreshes the identifiers from the host interface (InitParam), writes one line of TAB-separated
// fields with the builder (event name = kind prefix + game gate + BDVersionString) and hands it to
// BigDataStatistics, which sends it; nothing is returned or reported (docs/formats.md, "Analytics record and
// envelope", has the field tables). A TAB, CR or LF inside a value is written as a blank, so no value can
// shift the fields after it or break the line; other values go in byte for byte. A text that is none
// (nil from Lua, null from Java) is an empty field.
//
// The app-list record goes out at most once in six days (the settings key "WeekFirstLoginTime" holds the
// time of the last one, as PlatformUtil::TimeToGreenwich). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "framework/sdk/Singleton.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "services/IBigDataBuilder.h"

namespace KVPublic::GamePlatform {

class BigdataCommon : public KVPublic::Singleton<BigdataCommon> {
public:
    using Text = std::optional<std::string>;

    // The suffix of every event name; the scripts may replace it.
    static inline std::string BDVersionString = "_5.2";
    // The settings key of the weekly gate.
    static constexpr const char* kWeekFirstLoginTime = "WeekFirstLoginTime";

    // Installs a new default builder (also when the scripts call it again, replacing one they set).
    void Init() override;
    // Replaces the builder; none is an engine::ArgumentError and the builder stays.
    void SetBuilder(std::shared_ptr<IBigDataBuilder> bd);
    // Refreshes the identifiers; without a host interface the engine error line "IPubInterface not init yet"
    // and the identifiers stay as they were (empty at first).
    void InitParam();

    void StartGameLog(const Text& title, const Text& download_channel, const Text& stats_col);
    // Sent only when the weekly gate opens; otherwise the call does nothing at all.
    void WeekFirstLoginLog(const Text& title, const Text& download_channel);
    void CustomizeLog(const Text& event_type, const Text& envent_id, const Text& event_label,
                      const Text& context, const Text& stats_col);
    void CommonLog(const Text& title, const Text& info_version, const Text& count_dimension,
                   const Text& count_value);
    void StageLog(const Text& title, const Text& info_version, const Text& count_dimension,
                  const Text& count_value);

    // One attribution request (docs/formats.md, "Attribution request"): the identifiers refreshed, the query
    // of the non-empty values in the service's order, signed with the MD5 of the secret, the non-empty pairs
    // in key order and the secret again, sent as a GET; cb receives the finished request at a later frame.
    // No retry (AdvSendMng retries). A minute count of 0 or less is left out; a secret that is none signs as
    // "". Neither the secret nor the signing text is logged. False when nothing could be sent (no host
    // interface), and cb is then never called.
    bool AdvLog(const Text& action, const Text& secretKey, int minutesIn,
                KVPublic::WebUtil::HttpClient::HttpCallBack cb);
    // Appends "?key=value" or "&key=value" to the query, nothing for a value that is none or empty.
    static void AppendAdvValue(std::string& sb, std::string_view key, std::optional<std::string_view> value);
    // Appends key and value without a separator to the signing text, nothing for an empty value.
    static void AppendAdvSign(std::string& sb, std::string_view key, std::optional<std::string_view> value);

    // True (and the time stored, not flushed) when no app-list record went out in the last six whole days
    // of local wall-clock time; a stored time in the future keeps the gate shut until the clock passes it.
    static bool IsWeekFirst();

    const IBigDataBuilder& Builder() const { return *builder; }

    std::string m_server;
    std::string m_uid;
    std::string m_role_id;
    std::string m_client_ID;
    std::string m_client_version;
    std::string m_gate;

private:
    // Steps 2 to 3 of every record: a clear builder, the time, the server and the event name.
    void Begin(std::string_view prefix);
    // Pushes a field, separators written as blanks.
    void Push(std::optional<std::string_view> value);
    void Send();
    void ActionRecord(std::string_view prefix, const Text& title, const Text& info_version,
                      const Text& count_dimension, const Text& count_value);
    // Fields 4 to 13 of the start and app-list records.
    void StartFields(const Text& title, const Text& download_channel);

    std::shared_ptr<IBigDataBuilder> builder;
};

}  // namespace KVPublic::GamePlatform
