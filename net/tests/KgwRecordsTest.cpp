// The access-gateway records as JSON: the texts written for the library, strict reading of its answers.
#include <gtest/gtest.h>

#include <string>

#include "engine/device/Device.h"
#include "net/kgw/KgwJson.h"

namespace {

using KVPublic::KGW::KgwJson;
using KVPublic::KGW::KgwParam;
using KVPublic::KGW::KgwResultInfo;
using KVPublic::KGW::KgwResultServerInfo;

// The parameter of the fixtures, made with the persistent data folder "/p".
KgwParam FixtureParam(std::string cid = "c") {
    // KgwParam's constructor builds the default conf path from the device's data folder, so the
    // folder is swapped just while p is made. The device is shared by the whole process, so the
    // old path must be put back before other code reads it.
    std::string saved = engine::Device().persistentDataPath;
    engine::Device().persistentDataPath = "/p";
    KgwParam p;
    engine::Device().persistentDataPath = saved;
    p.proid = 7;
    p.bsid = 8;
    p.port = 9;
    p.cid = std::move(cid);
    return p;
}

// Copies the identifying fields from the parameter and wraps `info` as the only server entry.
// platform is left unset, so it is written as an empty text.
KgwResultInfo FixtureResult(const KgwParam& p, std::vector<std::string> info) {
    KgwResultInfo r;
    r.error_type = 0;
    r.proid = p.proid;
    r.bsid = p.bsid;
    r.port = p.port;
    r.cid = p.cid;
    r.uid = 12;
    r.token = "tok";
    r.server = {KgwResultServerInfo{std::move(info)}};
    return r;
}

TEST(KgwRecords, WrittenInDeclaredOrderCompactWithValidText) {
    // Compared as one exact text, so moving a field, adding a space or changing a default breaks
    // it. The fields FixtureParam leaves alone show their defaults, such as switch_limit 20.
    EXPECT_EQ(KgwJson::Write(FixtureParam()),
              R"({"proid":7,"bsid":8,"port":9,"cid":"c","client_use":"","conf":"/p/PubData/kgw/kgw.ini",)"
              R"("conf_data":{},"echo_real":1,"switch_limit":20,"switch_open":1})");

    struct Case {
        std::vector<std::string> info;
        std::string cid;
        std::string json;
        size_t bytes;
    } cases[] = {
        {{},
         "c",
         R"({"error_type":0,"proid":7,"bsid":8,"port":9,"cid":"c","uid":12,"token":"tok","server":[{"info":[]}],"platform":""})",
         114},
        {{"10.1.1.1", "7001"},
         "c",
         R"({"error_type":0,"proid":7,"bsid":8,"port":9,"cid":"c","uid":12,"token":"tok","server":[{"info":["10.1.1.1","7001"]}],"platform":""})",
         131},
        {{},
         "游",
         R"({"error_type":0,"proid":7,"bsid":8,"port":9,"cid":"游","uid":12,"token":"tok","server":[{"info":[]}],"platform":""})",
         116},
        // Ill-formed UTF-8 from a script is replaced, never thrown.
        {{"a\xff"},
         "\xc3",
         "{\"error_type\":0,\"proid\":7,\"bsid\":8,\"port\":9,\"cid\":\"\xef\xbf\xbd\",\"uid\":12,\"token\":"
         "\"tok\","
         "\"server\":[{\"info\":[\"a\xef\xbf\xbd\"]}],\"platform\":\"\"}",
         0},
    };
    for (const auto& c : cases) {
        std::string json = KgwJson::Write(FixtureResult(FixtureParam(c.cid), c.info));
        EXPECT_EQ(json, c.json);
        // Sizes are in bytes: 游 takes three where "c" takes one, so 114 becomes 116, and the two
        // info texts with their quotes and comma add 17 to make 131. A 0 skips this check.
        if (c.bytes) {
            EXPECT_EQ(json.size(), c.bytes) << json;
        }
    }

    // The first two bytes of a three-byte character: the broken sequence becomes one replacement
    // character, not one per byte. Values in conf_data are repaired in the same way.
    KgwParam odd = FixtureParam("\xe6\xb8");
    odd.conf_data["k"] = "v\xfe";
    EXPECT_NE(KgwJson::Write(odd).find(R"("cid":"�")"), std::string::npos);
    EXPECT_NE(KgwJson::Write(odd).find(R"("conf_data":{"k":"v�"})"), std::string::npos);
}

TEST(KgwRecords, TokenAnswerReadsTextsListsAndNumbersAsText) {
    // Covers what a token answer may contain: numbers where texts are expected (12 is read as
    // "12"), a null text read as empty, an unknown key skipped with all its nested content, and
    // null or empty objects inside lists.
    auto t = KgwJson::ReadTokenInfo(
        R"({"bsid":12,"port":"9","token":"tok","desc":null,"unknown":[1,{"x":2}],)"
        R"("servers":[{"s":[{"normal":["10.1.1.1","7001","7002","1","extra"],"echo":["127.0.0.1",7301]},)"
        R"({"echo":[]},null]},{}]})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bsid, "12");
    EXPECT_EQ(t->port, "9");
    EXPECT_EQ(t->token, "tok");
    EXPECT_EQ(t->desc, "");
    ASSERT_TRUE(t->servers);
    ASSERT_EQ(t->servers->size(), 2u);
    const auto& s = *(*t->servers)[0].s;
    // The null element still counts, as an entry without lists, so positions in the answer are
    // kept.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(*s[0].normal, (std::vector<std::string>{"10.1.1.1", "7001", "7002", "1", "extra"}));
    EXPECT_EQ(*s[0].echo, (std::vector<std::string>{"127.0.0.1", "7301"}));
    EXPECT_FALSE(s[1].normal);
    // An empty list in the answer is present but empty, whereas a list not mentioned is absent.
    // Code that reads these must test for presence before it dereferences.
    EXPECT_TRUE(s[1].echo && s[1].echo->empty());
    EXPECT_FALSE(s[2].normal);
    EXPECT_FALSE((*t->servers)[1].s);

    auto bare = KgwJson::ReadTokenInfo("{}");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->servers);  // lists stay absent
}

TEST(KgwRecords, DelayAnswerKeepsItsOwnTypes) {
    // Unlike the token answer, bsid and s_type are integers here. -2147483648 is the lowest value
    // that fits and must be read without overflow; the port, not given, stays 0.
    auto d = KgwJson::ReadDelayInfo(R"({"s":["10.1.1.2,7003,7004","35"],"s_type":1,"bsid":-2147483648})");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d->s, (std::vector<std::string>{"10.1.1.2,7003,7004", "35"}));
    EXPECT_EQ(d->s_type, 1);
    EXPECT_EQ(d->bsid, INT32_MIN);
    EXPECT_EQ(d->port, 0);
    // Null is accepted for the list and leaves it absent, while a null s_type is refused in the
    // cases below.
    auto none = KgwJson::ReadDelayInfo(R"({"s":null,"token":""})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->s);
}

TEST(KgwRecords, UnreadableTextsGiveNoRecordAndAReason) {
    // The object around them adds one level, so the texts nest 71 and 63 deep: the first is
    // refused and the second read. Depth counts even under the unknown key "x", whose value is
    // otherwise ignored.
    std::string deep = std::string(70, '[') + std::string(70, ']');
    std::string deepOk = std::string(62, '[') + std::string(62, ']');
    // Each text breaks one rule. The two readers differ: "8" as bsid is fine in a token answer but
    // refused in a speed-test answer, which also refuses 3.0 although it is whole, and 2147483648,
    // one above the largest 32-bit value. Ill-formed UTF-8 is refused on reading, though the
    // writer repairs it.
    struct Case {
        std::string text;
        bool token;  // read as a token answer, else as a speed-test answer
        bool readable;
    } cases[] = {
        {"", true, false},
        {"not json", true, false},
        {"[1]", true, false},
        {"12", false, false},
        {R"({"bsid":1.5})", true, false},
        {R"({"token":true})", true, false},
        {R"({"desc":{}})", true, false},
        {R"({"servers":{}})", true, false},
        {R"({"servers":[1]})", true, false},
        {R"({"servers":[{"s":{}}]})", true, false},
        {R"({"servers":[{"s":[{"normal":[true]}]}]})", true, false},
        {R"({"servers":[{"s":[{"echo":[1.5]}]}]})", true, false},
        {R"({"x":)" + deep + "}", true, false},
        {R"({"x":)" + deepOk + "}", true, true},
        {R"({"bsid":"8"})", false, false},
        {R"({"port":3.0})", false, false},
        {R"({"port":2147483648})", false, false},
        {R"({"s_type":null})", false, false},
        {R"({"s":"a"})", false, false},
        {R"({"s":[{}]})", false, false},
        {R"({"x":)" + deep + "}", false, false},
        {"{\"ip\":\"\xff\"}", false, false},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a reason left by an earlier text cannot pass for this one's.
        std::string why;
        bool readable = c.token ? KgwJson::ReadTokenInfo(c.text, &why).has_value()
                                : KgwJson::ReadDelayInfo(c.text, &why).has_value();
        EXPECT_EQ(readable, c.readable) << c.text;
        if (!c.readable) {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

}  // namespace
