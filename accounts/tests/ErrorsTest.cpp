// The account error table: texts through the host interface's translation, unknown codes as themselves, the
// table made once and frozen, and a table made before any host interface exists.
#include "accounts/plinth/Errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/sdk/PubInterfaceMgr.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace {

using KVPublic::OlSdk::Plinth::Results::Errors;

// Translates into the language of the moment and records every text it was asked for.
class LanguagePub : public nettest::StandInPub {
public:
    std::string language = "en";
    std::vector<std::string> asked;
    std::string GetLan(std::string_view key) override {
        asked.emplace_back(key);
        return language + ":" + std::string(key);
    }
};

class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override { Errors::ResetForTest(); }
    void TearDown() override {
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        Errors::ResetForTest();
    }
    void Register(KVPublic::IPubInterface* p) { KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(p); }
    LanguagePub pub;
};

TEST_F(ErrorsTest, CodesGiveTheirTranslatedTextAndOthersThemselves) {
    Register(&pub);
    Errors errors;
    EXPECT_EQ(errors.ParseErrorCode("d10363"), "en:手机号已绑定3个帐号，不允许再绑定");
    EXPECT_EQ(errors.ParseErrorCode("w3002"), "en:短信已发送成功, 请注意查收");  // the half-width comma
    EXPECT_EQ(errors.ParseErrorCode("d-93"), "en:签名验证失败");
    // Exact matches only: unknown, empty, differently cased and padded codes come back unchanged.
    for (const std::string code : {"d777", "", "D10363", " d10363", "d10363 ", "w1001\n", "d-0"})
        EXPECT_EQ(errors.ParseErrorCode(code), code) << "[" << code << "]";
}

TEST_F(ErrorsTest, CodesThatShareATextGiveTheSameText) {
    Register(&pub);
    Errors errors;
    const std::vector<std::vector<std::string>> groups = {
        {"n1001", "g1001"},   {"d1", "d65535", "d10321"}, {"w1003", "d10371"}, {"w2004", "d10521"},
        {"d10101", "d10131"}, {"d10232", "d10233"},       {"d115", "d111115"}, {"w3001", "d10103"},
    };
    for (const auto& group : groups)
        for (const auto& code : group)
            EXPECT_EQ(errors.ParseErrorCode(code), errors.ParseErrorCode(group[0])) << code;
    EXPECT_EQ(errors.ParseErrorCode("n1001"), "en:请检查网络连接");
    EXPECT_NE(errors.ParseErrorCode("d1"), errors.ParseErrorCode("d13"));
    EXPECT_NE(errors.ParseErrorCode("d10303"), errors.ParseErrorCode("w1003"));  // account, not phone
}

TEST_F(ErrorsTest, EveryTextIsTranslatedOnceInTableOrderAndFrozen) {
    Register(&pub);
    Errors first;
    std::vector<std::string> expected;
    std::set<std::string> codes;
    for (const auto& [code, source] : Errors::Table()) {
        expected.emplace_back(source);
        codes.emplace(code);
    }
    EXPECT_EQ(codes.size(), Errors::Table().size()) << "a code stands twice";
    EXPECT_EQ(pub.asked, expected);

    // A language change after the first construction leaves every text as it was, for old and new instances.
    pub.language = "fr";
    Errors second;
    EXPECT_EQ(first.ParseErrorCode("d99"), "en:该帐号未激活");
    EXPECT_EQ(second.ParseErrorCode("d99"), "en:该帐号未激活");
    EXPECT_EQ(pub.asked.size(), expected.size());
}

TEST_F(ErrorsTest, ATableMadeWithoutHostInterfaceIsTranslatedOnceOneIsRegistered) {
    Errors errors;  // no host interface yet: made with the source texts, and nothing fails
    EXPECT_EQ(errors.ParseErrorCode("w1001"), "请输入手机号");
    EXPECT_EQ(errors.ParseErrorCode("d777"), "d777");

    Register(&pub);
    EXPECT_EQ(errors.ParseErrorCode("w1001"), "en:请输入手机号");
    EXPECT_EQ(pub.asked.size(), Errors::Table().size());

    pub.language = "fr";
    Errors later;
    EXPECT_EQ(later.ParseErrorCode("w1001"), "en:请输入手机号");
    EXPECT_EQ(pub.asked.size(), Errors::Table().size());

    // Unregistering the interface afterwards keeps the translated texts.
    Register(nullptr);
    EXPECT_EQ(errors.ParseErrorCode("o1001"), "en:请稍候再操作");
}

}  // namespace
