// The customer-service link: the page for each environment, the query of the player's values in their
// order, its DES encryption (checked against nettle) in upper-case hexadecimal, and the board it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "services/CustomerService.h"
#include "services/lua/ServicesLua.h"
#include "services/tests/IndependentCiphers.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/StandInPub.h"

using KVPublic::CustomerService;
using VAvivozozo::Secrets;

namespace {

constexpr const char* kKey = "k3y7ab9z";  // the test's own key
// What the fixture's host values give, in the order the link must keep. It is 64 bytes long, so
// padding adds a ninth block and the link carries 144 digits.
constexpr const char* kQuery = "gate=g1&nick=Ann&userid=42&serverid=7&aid=1001&lang=en&nologin=0";

// Takes digits of either case and ignores an odd last one, so it cannot show by itself that a link
// is in upper case.
engine::Bytes FromHex(std::string_view hex) {
    engine::Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Overseas and name are fields so that a test can change them between calls; the account and
// language are fixed to match kQuery. The gate, role, server and environment flags come from the
// base class.
class CustomerPub : public nettest::StandInPub {
public:
    bool overseas = false;
    std::string name = "Ann";
    bool IsOverseas() override { return overseas; }
    std::string GetRoleName() override { return name; }
    int32_t GetAccountID() override { return 1001; }
    std::string GetLanguage() override { return "en"; }
};

class CustomerServiceLink : public testkit::JavaDeviceTest {
protected:
    void SetUp() override {
        JavaDeviceTest::SetUp();
        Secrets::Reset();
        Secrets::FilePath(testkit::ShippedSettingsFile());
        // Has to follow Reset and FilePath: a Reset after it would drop the test's key, and the
        // links could no longer be decrypted with kKey.
        Secrets::Set("CustomerServiceDesKey", kKey);
        pub.gate = "g1";
        pub.roleId = 42;
        pub.gsid = 7;
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    }
    void TearDown() override {
        // The manager was given the address of a member of this fixture, so it is cleared while
        // that member still exists.
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        Secrets::Reset();
        JavaDeviceTest::TearDown();
    }
    // The plain query inside a link, decrypted with nettle.
    static std::string PlainOf(const std::string& link) {
        // 10 is the length of "?gameinfo=".
        const std::string hex = link.substr(link.find("?gameinfo=") + 10);
        // Decoding and encoding again in upper case gives the same text only if the digits were
        // upper case and even in number.
        EXPECT_EQ(hex, engine::text::HexUpper(FromHex(hex))) << "upper-case digits";
        // Cipher text that is not whole blocks, or is badly padded, becomes "?", which matches
        // none of the expected queries.
        return servicestest::NettleDesEcbDecrypt(kKey, FromHex(hex)).value_or("?");
    }

    CustomerPub pub;
    // Collects the log while the fixture lives; the opening test looks in it for the pair lines.
    engine::log::Capture log;
};

TEST_F(CustomerServiceLink, TheQueryIsEncryptedWholeInPairOrder) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string plain;
    };
    // The sizes straddle the block border: PKCS#7 padding adds at least one byte, so 7 bytes fit
    // one block and 8 need two. The "z" before "a" case would fail if the pairs were sorted by
    // key.
    const Case cases[] = {
        {{}, ""},                             // one padding block: 16 digits
        {{{"abc", "efg"}}, "abc=efg"},        // 7 bytes: 16 digits
        {{{"abc", "defg"}}, "abc=defg"},      // 8 bytes: a second block, 32 digits
        {{{"z", "1"}, {"a", ""}}, "z=1&a="},  // insertion order; an empty value keeps its pair
        {{{"nick", "x&aid=9"}, {"k", "a=b"}}, "nick=x&aid=9&k=a=b"},  // nothing escaped
        {{{"gate", "g1"},
          {"nick", "Ann"},
          {"userid", "42"},
          {"serverid", "7"},
          {"aid", "1001"},
          {"lang", "en"},
          {"nologin", "0"}},
         kQuery},
    };
    for (const Case& c : cases) {
        CustomerService::QueryPairs pairs;
        for (const auto& [k, v] : c.pairs)
            pairs.Set(k, v);
        const std::string link = CustomerService::BuildUrl("https://kf.example/views/kf.aspx", pairs);
        const engine::Bytes expected = servicestest::NettleDesEcb(kKey, c.plain);
        EXPECT_EQ(link, "https://kf.example/views/kf.aspx?gameinfo=" + engine::text::HexUpper(expected))
            << c.plain;
        // Two digits a byte, eight bytes a block: 7 / 8 + 1 = 1 block gives 16 digits, 8 / 8 + 1 =
        // 2 blocks give 32. The first '=' in the link is the one after gameinfo, as the page
        // address has none.
        EXPECT_EQ(link.size() - link.find('=') - 1, (c.plain.size() / 8 + 1) * 16) << c.plain;
        EXPECT_EQ(PlainOf(link), c.plain);
    }
    // A byte below 16 keeps its leading zero, so each byte gives two digits.
    EXPECT_EQ(CustomerService::Byte2Hex(std::vector<uint8_t>{0x0a, 0xff, 0x00}), "0AFF00");
}

TEST_F(CustomerServiceLink, ThePageFollowsTheEnvironmentFlags) {
    struct Case {
        bool overseas, outTest, inner;
        const char* setting;
    };
    // Overseas is decided first and then looks at outTest alone. On the continent outTest comes
    // next, and inner only chooses between the two test pages.
    const Case cases[] = {
        {true, true, true, "CustomerServiceUrlOverseasOutTest"},
        {true, false, true, "CustomerServiceUrlOverseasOfficial"},  // the inner flag is not asked overseas
        {false, true, true, "CustomerServiceUrlContinentInnerTest"},
        {false, true, false, "CustomerServiceUrlContinentOutTest"},
        {false, false, false, "CustomerServiceUrlContinentOfficial"},
    };
    const auto shipped = testkit::ShippedSettings();
    for (const Case& c : cases) {
        pub.overseas = c.overseas;
        pub.outTest = c.outTest;
        pub.inner = c.inner;
        const std::string url = CustomerService::GetCustomerServiceUrl();
        EXPECT_EQ(url, shipped.at(c.setting)) << c.setting;
        EXPECT_TRUE(url.ends_with("/views/kf.aspx")) << url;
    }
    EXPECT_TRUE(shipped.at("CustomerServiceUrlContinentInnerTest").find(":10802/") != std::string::npos);
}

TEST_F(CustomerServiceLink, OpeningLogsEachPairAndHandsTheLinkToTheBoard) {
    // The fake class records the call in place of opening a page, so the link can be read back
    // from its argument.
    auto board = testkit::FakeJavaClass::Install("com.q5kovalt.gameboard.GBEntryActivity");
    board->On("OpenKVGameBoard", engine::java::Value());
    pub.name = "A&nick=B";
    // The flag arrives inverted: true writes nologin=0 and false writes nologin=1.
    CustomerService::OpenCustomerService(true);
    CustomerService::OpenCustomerService(false);
    const auto calls = board->Calls("OpenKVGameBoard");
    ASSERT_EQ(calls.size(), 2u);
    const std::string base = CustomerService::GetCustomerServiceUrl() + "?gameinfo=";
    const std::string plain = "gate=g1&nick=A&nick=B&userid=42&serverid=7&aid=1001&lang=en&nologin=";
    EXPECT_TRUE(calls[0].args[0].String().starts_with(base));
    EXPECT_EQ(PlainOf(calls[0].args[0].String()), plain + "0");
    EXPECT_EQ(PlainOf(calls[1].args[0].String()), plain + "1");
    // The log shows each pair with a colon, before encryption, where the query uses '='.
    for (const char* line : {"gate:g1", "nick:A&nick=B", "userid:42", "serverid:7", "aid:1001", "lang:en",
                             "nologin:0", "nologin:1"})
        EXPECT_TRUE(log.Contains(line)) << line;

    // Without a host interface: no page and nothing opened.
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    // Forgets the two earlier calls, so the empty check below covers just the attempt without a
    // host.
    board->ClearCalls();
    EXPECT_EQ(CustomerService::GetCustomerServiceUrl(), "");
    CustomerService::OpenCustomerService(true);
    EXPECT_TRUE(board->Calls().empty());
    EXPECT_TRUE(log.Contains("CustomerService: no host interface"));
}

TEST_F(CustomerServiceLink, LuaGivesThePairsAsAnOrderedMapOrAPairList) {
    lua::ScriptReader reader;
    lua::State state(reader);
    lua::BindEngine(state);
    BindServices(state);
    // A Lua table with string keys has no fixed order, so BuildUrl refuses it and asks for a list
    // of pairs; pcall turns that error into ok and err. Lua's byte escapes are decimal: \171 is
    // 0xAB, hence "01AB".
    state.DoString(R"(
        link = KVPublic.CustomerService.BuildUrl("u", {{"gate", "g1"}, {"nick", "Ann"}, {"userid", "42"},
            {"serverid", "7"}, {"aid", "1001"}, {"lang", "en"}, {"nologin", "0"}})
        ok, err = pcall(KVPublic.CustomerService.BuildUrl, "u", {gate = "g1"})
        hex = KVPublic.CustomerService.Byte2Hex("\1\171")
    )");
    auto globals = state.GetTable("_G");
    EXPECT_EQ(PlainOf(globals.Get<std::string>("link").value_or("")), kQuery);
    // The default is true, so a script that never set ok fails here as well.
    EXPECT_FALSE(globals.Get<bool>("ok").value_or(true));
    EXPECT_NE(globals.Get<std::string>("err").value_or("").find("a list of {key, value} pairs expected"),
              std::string::npos);
    EXPECT_EQ(globals.Get<std::string>("hex").value_or(""), "01AB");
}

}  // namespace
