/*
 * Builds analytics records and signed attribution queries from the host interface's identity
 * values and the BigDataBase facts. A record method calls Begin, which refreshes the identity
 * members and clears the shared builder, then pushes its columns in a fixed order and calls Send.
 * As there is one builder, a record has to be finished before the next begins. AdvLog leaves the
 * builder alone and makes a query string, and IsWeekFirst keeps its time stamp in the engine
 * settings.
 */
#include "services/BigdataCommon.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Clock.h"
#include "engine/io/Settings.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "services/BigDataBase.h"
#include "services/BigDataBuilder.h"
#include "services/BigDataStatistics.h"
#include "services/PlatformUtil.h"

namespace KVPublic::GamePlatform {

namespace {

// The value with every TAB, CR and LF as a blank.
std::string OneLineField(std::string_view value) {
    // Characters are replaced one for one, so a TAB inside a value cannot shift the columns after
    // it: "a", TAB, "b" becomes "a b".
    std::string out(value);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

void BigdataCommon::Init() {
    Singleton::Init();
    // Push uses the builder without a check, so this has to run before the first record.
    builder = std::make_shared<BigDataBuilder>();
}

void BigdataCommon::SetBuilder(std::shared_ptr<IBigDataBuilder> bd) {
    // A null is refused before it can replace the builder in use, because Begin, Push and Send use
    // the pointer unchecked.
    if (!bd) throw engine::ArgumentError("SetBuilder: a builder is needed");
    builder = std::move(bd);
}

void BigdataCommon::InitParam() {
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    // The members keep their earlier values here and the caller carries on. The record is dropped
    // later, when BigDataStatistics finds no endpoint.
    if (!pub) {
        engine::log::Error("IPubInterface not init yet");
        return;
    }
    m_server = std::to_string(pub->GetGSID());
    m_uid = std::to_string(pub->GetAccountID());
    m_role_id = std::to_string(pub->GetRoleID());
    m_client_ID = pub->GetUID();
    m_client_version = pub->GetAppVersion();
    m_gate = pub->GetGameGate().value_or("");
}

void BigdataCommon::Push(std::optional<std::string_view> value) {
    // A null has to be passed on rather than skipped, since the builder still writes the separator
    // that holds its column. Only a value with a TAB or line break is copied.
    if (!value || value->find_first_of("\t\r\n") == std::string_view::npos)
        builder->PushData(value);
    else
        builder->PushData(OneLineField(*value));
}

void BigdataCommon::Begin(std::string_view prefix) {
    InitParam();
    // Send leaves the text in the builder, so without this the new record would be appended to the
    // previous one.
    builder->Clear();
    Push(BigDataBase::GetCurTime());
    Push(m_server);
    // The third column names the record: prefix "c_event_" and gate "5" give "c_event_5" followed
    // by BDVersionString.
    Push(std::string(prefix) + m_gate + BDVersionString);
}

void BigdataCommon::Send() {
    BigDataStatistics::Instance().SendBigData(builder->String());
}

// These ten columns follow the three from Begin, so whatever the caller pushes next is the
// fourteenth. A column added here moves that one in both the start record and the weekly record.
void BigdataCommon::StartFields(const Text& title, const Text& download_channel) {
    Push(title);
    Push(m_client_version);
    Push(m_uid);
    Push(m_role_id);
    Push(m_client_ID);
    Push(BigDataBase::GetSysVersion());
    Push(BigDataBase::GetIP());
    Push(BigDataBase::GetDeviceType());
    Push(BigDataBase::GetNetTypeEnumStr());
    Push(download_channel);
}

void BigdataCommon::StartGameLog(const Text& title, const Text& download_channel, const Text& stats_col) {
    Begin("a_start_");
    StartFields(title, download_channel);
    Push(stats_col);
    Send();
}

void BigdataCommon::WeekFirstLoginLog(const Text& title, const Text& download_channel) {
    // The check also stores the new time, before anything is sent, so a failed POST is not
    // repeated until the period has passed again.
    if (!IsWeekFirst()) return;
    Begin("a_applist_");
    StartFields(title, download_channel);
    // The four facts share one column as name:value parts joined by commas.
    Push("mac:" + BigDataBase::GetMAC() + ",idfa:" + BigDataBase::GetIdentifierForAdvertising() +
         ",imei:" + BigDataBase::GetImei() + ",app:" + BigDataBase::GetAppsTimeInfo().value_or(""));
    Send();
}

void BigdataCommon::CustomizeLog(const Text& event_type, const Text& envent_id, const Text& event_label,
                                 const Text& context, const Text& stats_col) {
    // This record has its own order, with the client id after the device type and no network type,
    // so StartFields cannot serve here.
    Begin("c_event_");
    Push(event_type);
    Push(envent_id);
    Push(m_client_version);
    Push(BigDataBase::GetSysVersion());
    Push(m_uid);
    Push(m_role_id);
    Push(event_label);
    Push("2");
    Push(BigDataBase::GetIP());
    Push(BigDataBase::GetDeviceType());
    Push(m_client_ID);
    Push(context);
    Push(stats_col);
    Send();
}

void BigdataCommon::ActionRecord(std::string_view prefix, const Text& title, const Text& info_version,
                                 const Text& count_dimension, const Text& count_value) {
    Begin(prefix);
    Push(title);
    Push(info_version);
    Push(m_client_ID);
    // The empty seventh column holds its place, so that the account id stays in the eighth.
    Push(std::string_view());
    Push(m_uid);
    Push(m_role_id);
    Push(count_dimension);
    Push(count_value);
    Send();
}

void BigdataCommon::CommonLog(const Text& title, const Text& info_version, const Text& count_dimension,
                              const Text& count_value) {
    ActionRecord("c_action_", title, info_version, count_dimension, count_value);
}

void BigdataCommon::StageLog(const Text& title, const Text& info_version, const Text& count_dimension,
                             const Text& count_value) {
    // The columns are those of CommonLog; only the prefix in the third one tells the two records
    // apart.
    ActionRecord("c_stage_", title, info_version, count_dimension, count_value);
}

void BigdataCommon::AppendAdvValue(std::string& sb, std::string_view key,
                                   std::optional<std::string_view> value) {
    if (!value || value->empty()) return;
    // The first pair written gets "?", whichever it is: with no action, the query starts at the
    // next row that has a value.
    sb += sb.empty() ? '?' : '&';
    sb += key;
    sb += '=';
    sb += *value;
}

void BigdataCommon::AppendAdvSign(std::string& sb, std::string_view key,
                                  std::optional<std::string_view> value) {
    // The same values are skipped as in AppendAdvValue, so the signing text covers just the pairs
    // in the query. The two conditions have to change together.
    if (!value || value->empty()) return;
    sb += key;
    sb += *value;
}

bool BigdataCommon::AdvLog(const Text& action, const Text& secretKey, int minutesIn,
                           KVPublic::WebUtil::HttpClient::HttpCallBack cb) {
    InitParam();
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    // Without a host interface the language is left out, and SendAdvData then returns false.
    const std::optional<std::string> language = pub ? std::optional(pub->GetLanguage()) : std::nullopt;
    // The service's order; the facts are read again at every send.
    const std::pair<std::string_view, std::optional<std::string>> rows[] = {
        {"action", action},
        {"gate", m_gate},
        {"number", m_uid},
        {"userid", m_role_id},
        {"os", BigDataBase::GetDeviceType()},
        {"sysos", BigDataBase::GetSysVersion()},
        {"version", m_client_version},
        {"platform", BigDataBase::GetPlatform()},
        {"mac", BigDataBase::GetMAC()},
        {"udid", BigDataBase::GetAndroidID()},
        {"idfa", BigDataBase::GetIdentifierForAdvertising()},
        {"imei", BigDataBase::GetImei()},
        {"channel", BigDataBase::GetChanelID()},
        {"lang", language},
        {"net", BigDataBase::GetNetTypeEnumStr()},
        {"minutes", minutesIn > 0 ? std::optional(std::to_string(minutesIn)) : std::nullopt},
        {"gaadid", BigDataBase::sGAId},
        {"ad_tracking_enabled", BigDataBase::GetAdvertisingTrackingEnabled()},
        {"app_tracking_enabled", std::string("1")},
        {"locale", BigDataBase::GetLocale()},
        {"build", BigDataBase::GetBuild()},
    };
    std::string query;
    for (const auto& [key, value] : rows)
        AppendAdvValue(query, key, value);
    // The signing text takes the same pairs in ordinal order of their keys, between two copies of the secret.
    std::vector<const std::pair<std::string_view, std::optional<std::string>>*> sorted;
    // Pointers are sorted instead of the rows, so the query keeps the service's order and no value
    // is copied. They point into rows, which must outlive them.
    for (const auto& row : rows)
        sorted.push_back(&row);
    // The keys are all different, so it does not matter that std::sort is not stable.
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    const std::string secret = secretKey.value_or("");
    // With secret "k" and only action "x" and gate "5" filled in, the text becomes
    // "kactionxgate5k".
    std::string sign = secret;
    for (const auto* row : sorted)
        AppendAdvSign(sign, row->first, row->second);
    sign += secret;
    // Added after the signing text is complete, so the signature does not cover itself and stands
    // last in the query.
    AppendAdvValue(query, "signature", PlatformUtil::GetMD5(sign));
    return BigDataStatistics::Instance().SendAdvData(query, std::move(cb));
}

bool BigdataCommon::IsWeekFirst() {
    const engine::clock::LocalTime now = engine::clock::LocalNow();
    if (engine::settings::HasKey(kWeekFirstLoginTime)) {
        // Stored as the low 32 bits of the count, read back unsigned (right until 2106).
        const int64_t stored = PlatformUtil::TimeFromStored(engine::settings::GetInt(kWeekFirstLoginTime));
        // Both times are turned into local wall-clock seconds before subtracting. A difference of
        // 518399 seconds gives 5 whole days and false; 518400 gives 6 and passes.
        const int64_t diff = PlatformUtil::WallSeconds(now) -
                             PlatformUtil::WallSeconds(PlatformUtil::TimeFromGreenwich(stored));
        // Whole days, truncated toward zero: a clock moved back gives a negative difference, below 6 too.
        if (diff / 86400 < 6) return false;
    }
    // Reached on the first run or once the period is over. Calls that return false leave the
    // stored time alone, so frequent logins do not push the next record back.
    engine::settings::SetInt(kWeekFirstLoginTime, PlatformUtil::TimeToGreenwich(now));
    return true;
}

}  // namespace KVPublic::GamePlatform
