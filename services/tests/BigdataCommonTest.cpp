// Analytics records and their transport: the record builder, the envelope, the endpoint the environment
// selects, the epoch conversions of the weekly gate, and records sent to a loopback server, where each body
// is decoded with an independent DES (nettle) back to the record's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/io/Settings.h"
#include "engine/java/Bridge.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/MonoCoroutine.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "services/BigDataBase.h"
#include "services/BigDataBuilder.h"
#include "services/BigDataStatistics.h"
#include "services/BigdataCommon.h"
#include "services/DressBigDataBuilder.h"
#include "services/NativeHelp.h"
#include "services/PlatformUtil.h"
#include "services/lua/ServicesLua.h"
#include "services/tests/IndependentCiphers.h"
#include "testkit/FakeJava.h"
#include "testkit/HttpServer.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"

using KVPublic::GamePlatform::BigDataBuilder;
using KVPublic::GamePlatform::BigdataCommon;
using KVPublic::GamePlatform::BigDataStatistics;
using KVPublic::GamePlatform::DressBigDataBuilder;
using KVPublic::GamePlatform::PlatformUtil;
using VAvivozozo::Secrets;
namespace clk = engine::clock;
using namespace std::chrono;

namespace {

// The fixed text around each record's cipher text. DecodeBody matches it byte for byte, so even
// the blank before "_enc" counts.
const std::string kElementHead = R"({"headers":{ "_enc":1},"body":")";
const std::string kElementTail = R"("})";

// The record inside one envelope element's hexadecimal body, decrypted with nettle.
std::string NettleDecryptHex(std::string_view hex) {
    // Both failure paths return a readable marker instead of throwing, so a failed comparison
    // prints why the body could not be decoded.
    std::optional<engine::Bytes> data = engine::text::HexDecode(hex);
    if (!data) return "<not hexadecimal>";
    return servicestest::NettleDesEcbDecrypt(testkit::ShippedSetting(BigDataStatistics::kCryptKeySetting),
                                             *data)
        .value_or("<not a cipher text under the key>");
}

// The records of a request body "[e1,e2,...]", each decoded; an empty list when the body is not of that form.
std::vector<std::string> DecodeBody(std::string_view body) {
    std::vector<std::string> records;
    // The size check comes first because front() and back() need a non-empty view, and a lone "["
    // must not pass as both brackets. An empty list "[]" also ends in an empty result, so the
    // return value alone does not tell it from a malformed body.
    if (body.size() < 2 || body.front() != '[' || body.back() != ']') return {};
    std::string_view rest = body.substr(1, body.size() - 2);
    while (!rest.empty()) {
        if (!rest.starts_with(kElementHead)) return {};
        rest.remove_prefix(kElementHead.size());
        // Hexadecimal digits contain no quote, so the first tail found is the end of this element
        // and not part of its body.
        const size_t end = rest.find(kElementTail);
        if (end == std::string_view::npos) return {};
        records.push_back(NettleDecryptHex(rest.substr(0, end)));
        rest.remove_prefix(end + kElementTail.size());
        // The comma is dropped only after a whole element, so the next turn starts at an element
        // head again; anything else there makes the whole result empty.
        if (rest.starts_with(",")) rest.remove_prefix(1);
    }
    return records;
}

// Splits a record at its tabs and keeps empty fields. It starts with one empty field, so n tabs
// give n + 1 fields: "a\t\tb" becomes "a", "", "b", and an empty record becomes one empty field.
// Tests can therefore address a field by its fixed index.
std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> out(1);
    for (char c : record) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// ---- the builders --------------------------------------------------------------------------------------

TEST(BigDataBuilder, FieldsPairsAndRawTextFollowTheSeparatorRules) {
    using Step = std::function<void(BigDataBuilder&)>;
    // The view is captured without its text, which works because the steps below are made from
    // string literals that outlive them.
    auto push = [](std::optional<std::string_view> d) {
        return Step([d](BigDataBuilder& b) { b.PushData(d); });
    };
    auto pair = [](const char* k, const char* v) {
        return Step([=](BigDataBuilder& b) { b.AddPairData(k, v); });
    };
    auto raw = [](const char* d) { return Step([=](BigDataBuilder& b) { b.AddRawData(d); }); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* text;
    };
    // The separator depends on the text written so far, not on the number of calls. After push("")
    // the text is still empty, so push("b") adds no tab and the result is "b"; after push("a") an
    // empty push adds its tab, which leaves two tabs before "c". A pair is preceded by a comma
    // even when a plain field stands before it.
    const Case cases[] = {
        {"fields", {push("a"), push("b"), push("c")}, "a\tb\tc"},
        {"an empty field in the middle", {push("a"), push(""), push("c")}, "a\t\tc"},
        {"a leading empty field gets no separator", {push(""), push("b")}, "b"},
        {"an absent field still separates", {push("a"), push(std::nullopt), push("c")}, "a\t\tc"},
        {"pairs", {pair("k", "v"), pair("x", "y")}, "k:v,x:y"},
        {"a pair after a field", {push("a"), pair("k", "v")}, "a,k:v"},
        {"raw text joins as it is", {raw("a"), raw("b"), push("c")}, "ab\tc"},
    };
    for (const Case& c : cases) {
        BigDataBuilder b;
        for (const Step& s : c.steps)
            s(b);
        EXPECT_EQ(b.String(), c.text) << c.what;
        // Clear has to leave an empty text, because a remnant would both start the next record and
        // make its first field take a separator.
        b.Clear();
        EXPECT_EQ(b.String(), "") << c.what;
    }
    BigDataBuilder fieldsOnly("|");
    fieldsOnly.PushData("a");
    fieldsOnly.AddPairData("k", "v");
    EXPECT_EQ(fieldsOnly.String(), "akv");  // the one-separator form leaves the pair separators empty

    DressBigDataBuilder dress;
    // The key is set before the pairs because it becomes part of each name: key 3 turns "hat" into
    // "dress3_hat", and skill 12 with "cd" into "dress3_skill12_cd". The pairs are then joined
    // with ":" and "," as in the plain builder.
    dress.SetDressTempKey(3);
    dress.AddDressPairData("hat", "1");
    dress.AddSkillCastPairData(12, "cd", "5");
    EXPECT_EQ(dress.String(), "dress3_hat:1,dress3_skill12_cd:5");
}

// ---- envelope, endpoints, epoch conversions ------------------------------------------------------------

class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are process-wide, so values left by an earlier test are dropped before the
        // shipped file is named as the source.
        Secrets::Reset();
        Secrets::FilePath(testkit::ShippedSettingsFile());
    }
    void TearDown() override {
        // The singleton holds a plain pointer to an object that lives on a test's stack, so it
        // must be cleared before another test can reach it. The Tolvik flag is static and would
        // likewise carry over. TearDown also runs when an ASSERT ends the test early.
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        PlatformUtil::IsTolvik = false;
        Secrets::Reset();
    }
};

TEST_F(Transport, TheEnvelopeWrapsEachRecordAndTheListInOrder) {
    BigDataStatistics& stats = BigDataStatistics::Instance();
    // Compares with fixed cipher text, which pins the key, the padding and the lower-case digits
    // together. "hello" has 5 bytes and fills one 8-byte DES block, hence 16 digits.
    EXPECT_EQ(stats.GemItemInfo("hello"), kElementHead + "01a02ef588805b53" + kElementTail);
    EXPECT_EQ(DecodeBody(stats.BuildHttpInfo("hello")), std::vector<std::string>{"hello"});
    // The tab must survive encryption unchanged, and the empty record must still take an element
    // of its own, so that three records go in and three come out.
    const std::vector<std::string> list = {"first\trecord", "second", ""};
    EXPECT_EQ(DecodeBody(stats.BuildHttpInfo(list)), list);
    // Compared as text, since DecodeBody would give an empty list for a malformed body too.
    EXPECT_EQ(stats.BuildHttpInfo(std::span<const std::string>()), "[]");
}

TEST_F(Transport, TheEndpointFollowsTheEnvironmentFlags) {
    using E = BigDataStatistics::Endpoint;
    struct Case {
        bool inner, outTest, overseas, tolvik;
        E endpoint;
        const char* setting;
    };
    // The inner flag outranks the test and overseas flags, as the second row shows with all three
    // set. Inside, the last flag picks between Vl and Tk; outside, outTest picks the test or the
    // normal pair and overseas picks within it. Distinct endpoints may share one setting.
    const Case cases[] = {
        {true, false, false, false, E::InnerTestVl, "BigDataUrlInnerTestVl"},
        {true, true, true, false, E::InnerTestVl, "BigDataUrlInnerTestVl"},
        {true, false, false, true, E::InnerTestTk, "BigDataUrlInnerTestTk"},
        {false, true, false, false, E::OutTest, "BigDataUrlOutTest"},
        {false, true, true, false, E::OverseaTest, "BigDataUrlOutTest"},  // the same address
        {false, false, false, false, E::Normal, "BigDataUrlNormal"},
        {false, false, true, false, E::OverseaNormal, "BigDataUrlNormal"},  // the same address
        {false, false, false, true, E::Normal, "BigDataUrlNormal"},         // the flag counts inside only
    };
    // Has to run before SetPubInterface below: without an interface there are no flags to select
    // by, and the result is an empty optional instead of a default address.
    EXPECT_EQ(BigDataStatistics::Instance().BigdataUrl(), std::nullopt);  // no host interface
    struct Pub : nettest::StandInPub {
        bool overseas = false;
        bool IsOverseas() override { return overseas; }
    } pub;
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each row is checked twice: first the pure selection from the four flags, then the same
        // flags read through the interface and the static by BigdataUrl.
        EXPECT_EQ(BigDataStatistics::Select(c.inner, c.outTest, c.overseas, c.tolvik), c.endpoint);
        EXPECT_EQ(BigDataStatistics::BigdataSetting(c.endpoint), c.setting);
        pub.inner = c.inner;
        pub.outTest = c.outTest;
        pub.overseas = c.overseas;
        PlatformUtil::IsTolvik = c.tolvik;
        const std::optional<std::string> url = BigDataStatistics::Instance().BigdataUrl();
        EXPECT_EQ(url, testkit::ShippedSetting(c.setting));
        // Ends the test here if there is no address, because the lines below dereference the
        // optional.
        ASSERT_TRUE(url);
        EXPECT_TRUE(url->ends_with("/"));
        EXPECT_TRUE(url->starts_with(c.inner ? "http://" : "https://")) << *url;
    }
}

class EpochConversions : public ::testing::Test {
protected:
    void TearDown() override { clk::TimeZone(zone); }
    // Read when the fixture object is built, which is before the test body changes the zone; gtest
    // builds a new fixture for each test. TearDown puts this value back, as the zone is shared by
    // the whole process.
    const std::string zone = clk::TimeZone();
};

TEST_F(EpochConversions, TheCountIsUnixTimeWhereTheZoneKeptItsOffset) {
    struct Case {
        const char* zone;
        int64_t unix;
        int64_t count;  // what TimeToGreenwich gives for the local time of `unix`
    };
    // TimeToGreenwich subtracts the zone's 1970 offset, not the one in force. 1714571109 is
    // 13:45:09 UTC and 15:45:09 in a Berlin summer; taking off the 1 hour of 1970 gives 14:45:09,
    // so the count is 3600 too high. In winter both offsets are 1 hour and the count is exact.
    const Case cases[] = {
        {"UTC", 1714571109, 1714571109},
        {"Asia/Shanghai", 1714571109, 1714571109},  // +8 now as in 1970 (daylight saving came and went)
        {"Europe/Berlin", 1704067200, 1704067200},  // winter: +1, as in 1970
        {"Europe/Berlin", 1714571109, 1714571109 + 3600},  // summer: +2, one hour from the 1970 offset
        {"UTC", 0, 0},
        {"UTC", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.unix));
        clk::TimeZone(c.zone);
        const clk::LocalTime local = PlatformUtil::TimeFromGreenwich(c.unix);
        // The way back uses the offset in force at that moment, so in a Berlin summer the two
        // conversions are not inverses of each other.
        EXPECT_EQ(local, clk::ToLocal(c.unix));
        EXPECT_EQ(PlatformUtil::TimeToGreenwich(local), static_cast<int32_t>(c.count));
    }
}

TEST_F(EpochConversions, AStoredCountPast2038ReadsBackUnsigned) {
    clk::TimeZone("UTC");
    // The shift is done in 64 bits because 1 << 31 does not fit a positive int. The low bits are
    // zero, so the OR adds 12345 and gives 2147495993.
    const int64_t later = int64_t{1} << 31 | 12345;  // 2038-01-19 and after
    const int32_t stored = PlatformUtil::TimeToGreenwich(clk::ToLocal(later));
    EXPECT_LT(stored, 0);  // the int key holds the low 32 bits
    // Stored as an int, 2147495993 becomes 2147495993 - 4294967296 = -2147471303. Reading it as
    // unsigned adds the 2^32 back; a count that is not negative, as in the next check, comes back
    // unchanged.
    EXPECT_EQ(PlatformUtil::TimeFromStored(stored), later);
    EXPECT_EQ(PlatformUtil::TimeFromStored(1714571109), 1714571109);
}

// ---- records on the wire -------------------------------------------------------------------------------

// The host interface of the fixture's records: server 7, gate "g1", device "dev-uid", account 1001, role 42.
class RecordPub : public nettest::StandInPub {
public:
    RecordPub() {
        // These members belong to the base class, so they are assigned in the body; a derived
        // class cannot name them in its initialiser list.
        gate = "g1";
        roleId = 42;
        gsid = 7;
    }
    int32_t account = 1001;
    bool overseas = false;
    int32_t GetAccountID() override { return account; }
    bool IsOverseas() override { return overseas; }
    std::string GetUID() override { return "dev-uid"; }
    std::string GetAppVersion() override { return "1.0.0"; }
};

// The fixture fixes whatever a record takes from its surroundings (clock, zone, device, network
// card, host interface), so tests can compare whole records. The real sending path runs against a
// loopback server, and records are read back through DecodeBody.
class Records : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Secrets::FilePath(testkit::ShippedSettingsFile());
        server.Start();
        // The shipped file is loaded above, then its four addresses are replaced by loopback ones,
        // so no record leaves the machine. Each test endpoint gets a path of its own: a record
        // sent to the wrong endpoint would be missing from "/bigdata/", which Received reads by
        // default.
        for (const char* name : {"BigDataUrlInnerTestVl", "BigDataUrlInnerTestTk", "BigDataUrlOutTest"})
            Secrets::Set(name, server.Url("/" + std::string(name) + "/"));
        Secrets::Set("BigDataUrlNormal", server.Url("/bigdata/"));
        server.Answer("/bigdata/", testkit::Reply{.status = 200, .body = "ok"});
        engine::settings::Open(engine::Device().persistentDataPath);
        clk::TimeZone("UTC");
        // With the zone at UTC this is the "2024-05-01 13:45:09" that opens the expected records.
        clk::SetForTest(sys_days(2024y / 5 / 1) + 13h + 45min + 9s);
        engine::Device().platform = engine::PlatformKind::Android;
        // Records carry this system name in short form, as "Android:9.0.0".
        engine::Device().operatingSystem = "Android OS 9 / API-28";
        ScriptDeviceHelper(engine::java::Value(std::string("Pixel")));
        // A single card with a known hardware address, which the application list record writes
        // without separators as "mac:0242ac110002".
        engine::net::OverrideInterfaces(std::vector<engine::net::NetworkInterface>{
            {.name = "eth0",
             .description = "eth0",
             .hardwareAddress = {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02}}});
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        // BigdataCommon is a singleton and its version string is static, so both are set again for
        // each test; otherwise a builder or a version chosen by another test would show in these
        // records.
        BigdataCommon::Instance().Init();
        BigdataCommon::BDVersionString = "_5.2";
        // Drops what the set-up itself logged, because tests compare the messages as complete
        // lists or counts.
        log.Clear();
    }
    void TearDown() override {
        // Done while the pub member still exists, so the singleton never keeps a pointer to a
        // destroyed object. The base fixture, set up first, is taken down last.
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        engine::net::OverrideInterfaces(std::nullopt);
        engine::settings::Close();
        clk::UseSystemClock();
        clk::TimeZone(zone);
        server.Stop();
        NetTest::TearDown();
    }
    // The Java device helper with the fixture's answers and the device model given.
    void ScriptDeviceHelper(engine::java::Value model) {
        help = testkit::FakeJavaClass::Install(KVPublic::NativeHelp::kClassName);
        help->On("GetSystemModel", std::move(model))
            .On("GetNetType", std::string("WIFI"))
            .On("HasPermission", true)
            .On("GetImei", std::string("imei-1"))
            .On("GetAppsTimeInfo", std::string("a.b=1;c.d=2"));
    }
    // The records the server has received at `path`, decoded, once `count` requests have arrived and every
    // routine has ended.
    std::vector<std::string> Received(size_t count, const std::string& path = "/bigdata/") {
        EXPECT_TRUE(StepUntil([&] { return server.Requests().size() >= count; })) << server.Requests().size();
        std::vector<std::string> out;
        for (const testkit::RecordedRequest& r : server.Requests(path))
            for (std::string& record : DecodeBody(r.body))
                out.push_back(std::move(record));
        return out;
    }
    // Steps until the routines of the sends have ended (a warning, if any, is written by then).
    void Settle() {
        for (int i = 0; i < 3; ++i)
            player.Step(1.0 / 64);
    }

    // Taken at construction, before SetUp switches to UTC, so that TearDown can restore it.
    const std::string zone = clk::TimeZone();
    testkit::HttpServer server;
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> help;
    RecordPub pub;
};

TEST_F(Records, TheActionRecordReachesTheServerEncryptedAsTheServiceReadsIt) {
    BigdataCommon::Instance().CommonLog("login", "1", "dim", "3");
    // An ASSERT, because the next line takes the first request and must not index an empty list.
    ASSERT_TRUE(StepUntil([&] { return server.Requests().size() == 1; }));
    const testkit::RecordedRequest r = server.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/bigdata/");  // the base address itself
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    // ECB uses no initial vector, so equal text gives equal cipher text and the body can be
    // compared literally. The record has 68 characters, padded to nine 8-byte blocks: 72 bytes, or
    // 144 digits.
    EXPECT_EQ(r.body, "[" + kElementHead +
                          "0a789668d47e08d9efb97003a5a47d70e609efd86e845d82eefd64b8b4d6ad8c74bd111b5c6b963f05"
                          "710b6c7839fd2823"
                          "a2d4a908a84aa951f67594ef77213bcd5f5fae537c1f77" +
                          kElementTail + "]");
    // The event name is the prefix "c_action_", the gate "g1" and the version "_5.2" run together.
    // The field after "dev-uid" is empty but keeps its place, so later fields do not move.
    EXPECT_EQ(DecodeBody(r.body),
              std::vector<std::string>{
                  "2024-05-01 13:45:09\t7\tc_action_g1_5.2\tlogin\t1\tdev-uid\t\t1001\t42\tdim\t3"});
    Settle();
    EXPECT_EQ(log.Count(engine::log::Type::Warning), 0u) << testing::PrintToString(log.Messages());
}

TEST_F(Records, EachKindWritesItsFieldsInItsOrder) {
    using Fs = std::vector<std::string>;
    const std::string when = "2024-05-01 13:45:09";
    BigdataCommon& bd = BigdataCommon::Instance();
    bd.StartGameLog("title", "channel", "stats");
    bd.CustomizeLog("type", "id", "label", "ctx", "stats");
    bd.StageLog("stage", "2", "dim", "9");
    // This call sends only because the settings hold no earlier time; the four requests awaited
    // below depend on that.
    bd.WeekFirstLoginLog("week", "channel");
    const std::vector<std::string> records = Received(4);
    ASSERT_EQ(records.size(), 4u);
    std::vector<Fs> fields;
    for (const std::string& r : records)
        fields.push_back(Fields(r));
    // Requests may arrive in any order: each is found by its event name.
    auto find = [&](std::string_view event) -> Fs {
        for (const Fs& f : fields)
            if (f.size() > 2 && f[2] == event) return f;
        return {};
    };
    // "${remoteIp}" is expected as literal text: the client sends the placeholder unexpanded.
    EXPECT_EQ(find("a_start_g1_5.2"),
              (Fs{when, "7", "a_start_g1_5.2", "title", "1.0.0", "1001", "42", "dev-uid", "Android:9.0.0",
                  "${remoteIp}", "Pixel", "1", "channel", "stats"}));
    EXPECT_EQ(find("c_event_g1_5.2"),
              (Fs{when, "7", "c_event_g1_5.2", "type", "id", "1.0.0", "Android:9.0.0", "1001", "42", "label",
                  "2", "${remoteIp}", "Pixel", "dev-uid", "ctx", "stats"}));
    EXPECT_EQ(find("c_stage_g1_5.2"),
              (Fs{when, "7", "c_stage_g1_5.2", "stage", "2", "dev-uid", "", "1001", "42", "dim", "9"}));
    EXPECT_EQ(
        find("a_applist_g1_5.2"),
        (Fs{when, "7", "a_applist_g1_5.2", "week", "1.0.0", "1001", "42", "dev-uid", "Android:9.0.0",
            "${remoteIp}", "Pixel", "1", "channel", "mac:0242ac110002,idfa:,imei:imei-1,app:a.b=1;c.d=2"}));
}

TEST_F(Records, ValuesCannotShiftTheFieldsAndAbsentOnesAreEmpty) {
    pub.gate = std::nullopt;
    ScriptDeviceHelper(engine::java::Value());  // a null model: an empty field
    // The tab would add a field and the line break would split the record if they were passed
    // through. Each such character becomes one blank, so "\r\n" gives two, and the absent channel
    // still takes its place, which keeps the count at 14.
    BigdataCommon::Instance().StartGameLog("two\tparts", std::nullopt, "line\r\nbreak");
    const std::vector<std::string> records = Received(1);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<std::string> f = Fields(records[0]);
    ASSERT_EQ(f.size(), 14u) << records[0];
    EXPECT_EQ(f[2], "a_start__5.2");  // no gate: the prefix meets the suffix
    EXPECT_EQ(f[3], "two parts");
    EXPECT_EQ(f[10], "");
    EXPECT_EQ(f[12], "");
    EXPECT_EQ(f[13], "line  break");
}

TEST_F(Records, WithoutTheHostInterfaceNothingIsSentAndTheIdentifiersStay) {
    BigdataCommon& bd = BigdataCommon::Instance();
    // Reads the identifiers while the interface is still set; the checks below rely on these
    // values outlasting its removal.
    bd.InitParam();
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    bd.CommonLog("login", "1", "dim", "3");
    EXPECT_EQ(log.Messages(engine::log::Type::Error), std::vector<std::string>{"IPubInterface not init yet"});
    EXPECT_EQ(bd.m_uid, "1001");
    EXPECT_EQ(bd.m_gate, "g1");
    // The record is still built in full from the kept identifiers; only the sending is given up,
    // with a single error.
    EXPECT_EQ(bd.Builder().String(),
              "2024-05-01 13:45:09\t7\tc_action_g1_5.2\tlogin\t1\tdev-uid\t\t1001\t42\tdim\t3");
    // An absence cannot be waited for, so ten steps give a wrongly started request time to reach
    // the server.
    for (int i = 0; i < 10; ++i)
        player.Step(1.0 / 64);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Records, AFailedPostIsOneWarningAndTheKeyIsNeverLogged) {
    struct Case {
        const char* what;
        // A function and not a string, so that each case prepares the server only when its turn
        // comes.
        std::function<std::string()> address;  // sets the server up and gives the endpoint
        std::string warning;                   // after the address
    };
    const Case cases[] = {
        {"another code",
         [&] {
             server.Answer("/busy/", testkit::Reply{.status = 503});
             return server.Url("/busy/");
         },
         "responseCode=503"},
        {"refused",
         [] { return "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()) + "/"; },
         "error="},
        {"stalled past the 2 s time-out",
         [&] {
             server.Answer("/stall/", testkit::Reply{.status = 200, .stallBeforeHead = 10s});
             return server.Url("/stall/");
         },
         "error="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        const std::string url = c.address();
        // The endpoint is looked up at each send, so changing the setting is enough to redirect
        // the next record.
        Secrets::Set("BigDataUrlNormal", url);
        BigdataCommon::Instance().CommonLog("login", "1", "dim", "3");
        // Well before the stalled answer would come: the time-out ends the request.
        ASSERT_TRUE(StepUntil([&] { return log.Count(engine::log::Type::Warning) > 0; }, 6));
        const std::vector<std::string> warnings = log.Messages(engine::log::Type::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        // The address and the reason are joined without a separator. Only the start is compared,
        // since the text after "error=" depends on the failure.
        EXPECT_TRUE(warnings[0].starts_with("GetPostHttpResponse " + url + c.warning)) << warnings[0];
        // Lines of every log type are searched for the key, not just the warning.
        const std::string key = testkit::ShippedSetting(BigDataStatistics::kCryptKeySetting);
        for (const std::string& line : log.Messages())
            EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
}

TEST_F(Records, ABurstOfRecordsInOneFrameAllArrive) {
    // No player step runs between the calls, so all 200 sends are started before any can progress.
    for (int i = 0; i < 200; ++i)
        BigdataCommon::Instance().CustomizeLog("burst", std::to_string(i), "", "", "");
    std::vector<std::string> records = Received(200);
    ASSERT_EQ(records.size(), 200u);
    std::vector<bool> seen(200);
    // Index 4 is the id, here the loop number. With exactly 200 records, 200 marked slots mean
    // that none was lost or doubled; at() throws for an id outside the range.
    for (const std::string& r : records)
        seen.at(std::stoul(Fields(r).at(4))) = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);
    Settle();
    EXPECT_EQ(log.Count(engine::log::Type::Warning), 0u);
}

TEST_F(Records, TheAppListGoesOutOnceInSixWholeDays) {
    BigdataCommon& bd = BigdataCommon::Instance();
    const auto now = [] { return clk::UtcNow(); };
    struct Step {
        const char* what;
        system_clock::duration advance;  // before the call
        bool sent;
    };
    // Advances add up from 13:45:09 on 1 May. 5 h, then 5 days 18 h 59 min, make 5 days 23:59: not
    // yet due, though the calendar date is already 7 May. One minute more completes six periods of
    // 24 h. Going back 2 days gives a negative distance and sends nothing; 8 days forward then
    // lands 6 days after the second send.
    const Step steps[] = {
        {"first run: no key", {}, true},
        {"same day", 5h, false},
        {"5 days 23:59 after the first", 5 * 24h + 18h + 59min, false},
        {"6 whole days after the first", 1min, true},
        {"the clock moved back", -2 * 24h, false},
        {"6 days after the second", 8 * 24h, true},
    };
    size_t expected = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        clk::Advance(s.advance);
        bd.WeekFirstLoginLog("week", "channel");
        if (s.sent) ++expected;
        // The server keeps earlier requests, so the total is compared with the running count and
        // an unwanted extra record would show in it.
        EXPECT_EQ(Received(expected).size(), expected);
        if (s.sent) {
            // A send stores its own time as the start of the next wait. The zone is UTC, so the
            // stored count equals Unix time.
            EXPECT_EQ(engine::settings::GetInt(BigdataCommon::kWeekFirstLoginTime),
                      duration_cast<seconds>(now().time_since_epoch()).count());
        }
    }

    // A time stored after 2038 by the low 32 bits (negative as an int) still counts as that time.
    clk::SetForTest(system_clock::time_point(seconds((int64_t{1} << 31) + 100)));
    // The stored value is 2^31 as an int, -2147483648, and the clock is 100 s later, so the app
    // list is not due. Taken as a negative time, the distance would be about 2^32 s, some 49,710
    // days, and it would count as due.
    engine::settings::SetInt(BigdataCommon::kWeekFirstLoginTime,
                             PlatformUtil::TimeToGreenwich(clk::ToLocal(int64_t{1} << 31)));
    EXPECT_FALSE(BigdataCommon::IsWeekFirst());
    clk::Advance(6 * 24h);
    EXPECT_TRUE(BigdataCommon::IsWeekFirst());
}

// ---- what the scripts see ------------------------------------------------------------------------------

TEST_F(Records, ScriptsSendRecordsAndChooseTheBuilderAndVersion) {
    // Declared before the state that is built on it, so it is destroyed after the state.
    lua::ScriptReader reader;
    lua::State state(reader);
    // Both bindings must be in place before the chunk runs, because its first line already looks
    // up KVPublic.GamePlatform.BigdataCommon.
    lua::BindEngine(state);
    BindServices(state);
    state.DoString(R"(
        local C = KVPublic.GamePlatform.BigdataCommon
        function Send()
            C.BDVersionString = "_6.0"
            C.Instance:CommonLog("login", nil, "dim", "3")
        end
        function SetNil() return pcall(function() C.Instance:SetBuilder(nil) end) end
        function Replace()
            local b = KVPublic.GamePlatform.BigDataBuilder.New()
            C.Instance:SetBuilder(b)
            C.Instance:StageLog("s", "1", "d", "v")
            return b:String()
        end
        function Reinit() C.Instance:Init() end
    )");
    // The order of these calls matters: Send sets the static version to "_6.0", and the record
    // built later in Replace carries it.
    ASSERT_TRUE(state.GetFunction("Send").Call());
    EXPECT_EQ(BigdataCommon::BDVersionString, "_6.0");
    // pcall returns its success flag first, so false means that a nil builder raises a Lua error
    // the script can catch.
    std::optional<bool> ok = state.GetFunction("SetNil").Invoke<bool>();
    EXPECT_EQ(ok, false);
    // The script reads the text from its own builder object after StageLog, which shows that the
    // record was written into that object and not into a copy.
    std::optional<std::string> built = state.GetFunction("Replace").Invoke<std::string>();
    EXPECT_EQ(built, "2024-05-01 13:45:09\t7\tc_stage_g1_6.0\ts\t1\tdev-uid\t\t1001\t42\td\tv");
    ASSERT_TRUE(state.GetFunction("Reinit").Call());
    EXPECT_EQ(BigdataCommon::Instance().Builder().String(), "");  // a fresh default builder
    // Just two requests are due, from Send and Replace; the refused nil builder and Init send
    // nothing.
    const std::vector<std::string> records = Received(2);
    ASSERT_EQ(records.size(), 2u);
    bool sawAction = false;
    for (const std::string& r : records)
        if (Fields(r).at(2) == "c_action_g1_6.0") {
            sawAction = true;
            EXPECT_EQ(Fields(r).at(4), "");  // nil: an empty field
        }
    EXPECT_TRUE(sawAction);
    state.Dispose();
}

}  // namespace
