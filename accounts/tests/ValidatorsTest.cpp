// The account system's input rules: account types, the validators and the codes they raise, the area code of
// a caption, and the password rules with their UTF-16 lengths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccountValidator.h"
#include "accounts/plinth/Errors.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "engine/Errors.h"

namespace {

using namespace KVPublic::OlSdk::Plinth;
using KVPublic::OlSdk::OLConfig;
using Type = OrlanAccountType;

// Records every code raised while it lives; "" stands for "valid".
class Raised {
public:
    Raised() {
        // The handler captures this object, so it must be removed before the object goes away. The
        // destructor does that with the token.
        m_token = OLImplGS::ErrorOccuredHandler().Add([this](const ErrorEventArgs& e) {
            codes.push_back(e.errorCode);
            texts.push_back(e.errorMsg);
        });
    }
    ~Raised() { OLImplGS::ErrorOccuredHandler().Remove(m_token); }
    // The code the check raised ("" when it passed and raised nothing), after checking the result agrees.
    template <class F>
    std::string Of(F check) {
        // Only the codes are cleared. The texts pile up over the checks, so the latest one is at
        // the back and not at index 0.
        codes.clear();
        const bool ok = check();
        EXPECT_LE(codes.size(), 1u);
        // A validator has to say the same thing twice: true without any code, or false with
        // exactly one. Checking this here covers every validator call in the tests.
        EXPECT_EQ(ok, codes.empty());
        return codes.empty() ? "" : codes[0];
    }
    // Entries at the same index belong together only while Of has not been called, since it clears
    // just the codes.
    std::vector<std::string> codes, texts;

private:
    // Identifies this handler alone, so several of these objects can listen at once and each
    // removes only itself.
    engine::Event<const ErrorEventArgs&>::Token m_token;
};

class ValidatorsTest : public ::testing::Test {
protected:
    void SetUp() override { OLImplGS::UseErrors(nullptr); }
    // The flag is static and most tests switch it on, so it goes back to mainland for whichever
    // test runs next.
    void TearDown() override { OLConfig::IsOverseaVersion = false; }
};

// Thirteen Arabic-Indic digits: "\d" takes them, "[0-9]" does not.
const std::string kArabicIndicPhone = "13" + [] {
    std::string s;
    for (int i = 0; i < 9; ++i)
        s += "\xD9\xA3";  // U+0663
    return s;
}();

TEST_F(ValidatorsTest, AccountTypes) {
    struct Case {
        std::string account;
        Type mainland, overseas;
    };
    // Mainland takes only eleven-digit numbers with a fitting start: 13812345678 passes and
    // 12812345678 does not. Overseas takes any 5 to 12 digits, so 12345 passes while 1234 and
    // 1234567890123 fail. For the length limit, 252 letters plus the five of "@x.cn" make 257 and
    // match nothing, and 240 plus five make 245 and pass.
    const std::vector<Case> cases = {
        {"13812345678", Type::Phone, Type::Phone},
        {"19912345678", Type::Phone, Type::Phone},
        {"12812345678", Type::Invalid, Type::Phone},
        {"1381234567", Type::Invalid, Type::Phone},
        {"138123456789", Type::Invalid, Type::Phone},
        {"12345", Type::Invalid, Type::Phone},
        {"912345678", Type::Invalid, Type::Phone},
        {"1234", Type::Invalid, Type::Invalid},
        {"1234567890123", Type::Invalid, Type::Invalid},
        {"13812345678\n", Type::Phone, Type::Phone},  // "$" before a final "\n"
        {"13812345678\r\n", Type::Invalid, Type::Invalid},
        {"13812345678\n\n", Type::Invalid, Type::Invalid},
        {kArabicIndicPhone, Type::Phone, Type::Phone},
        {"a@b.cn", Type::EMail, Type::EMail},
        {"Tom.Lee-1@mail.x.cn", Type::EMail, Type::EMail},
        {"\xE8\xA7\x92\xE8\x89\xB2@\xE4\xBE\x8B.cn", Type::EMail, Type::EMail},  // "\w" is Unicode
        {"a b@x.cn", Type::Invalid, Type::Invalid},
        {"a@b", Type::Invalid, Type::Invalid},
        {"abc", Type::Invalid, Type::Invalid},
        {"", Type::Invalid, Type::Invalid},
        // Longer than the patterns take: matches nothing.
        {std::string(252, 'a') + "@x.cn", Type::Invalid, Type::Invalid},
        {std::string(240, 'a') + "@x.cn", Type::EMail, Type::EMail},
    };
    for (const auto& c : cases) {
        // Set anew for each account, because the overseas half of the previous round has left it
        // on.
        OLConfig::IsOverseaVersion = false;
        EXPECT_EQ(Utilities::FindAccountType(c.account), c.mainland) << c.account;
        OLConfig::IsOverseaVersion = true;
        EXPECT_EQ(Utilities::FindAccountType(c.account), c.overseas) << c.account;
    }
}

TEST_F(ValidatorsTest, AccountValidatorsRaiseTheirCodes) {
    Raised raised;
    struct Case {
        std::string account;
        const char* mainland;
        const char* overseas;
    };
    // The code tells what the input looked like: "w5001" for nothing at all, "w1002" for ASCII
    // digits that are no valid phone, "w2002" for anything else that is not a valid address. So
    // 1234 gives "w1002" and abc gives "w2002".
    const std::vector<Case> cases = {
        {"", "w5001", "w5001"},
        {"12812345678", "w1002", ""},
        {"12345", "w1002", ""},
        {"1234", "w1002", "w1002"},
        {"abc", "w2002", "w2002"},
        {"13812345678", "", ""},
        {"13812345678\n", "", ""},  // the dialogs trim first
        {"a@b.cn", "", ""},
        {kArabicIndicPhone, "w2002", "w2002"},  // a phone by "\d", but not ASCII digits
    };
    for (const auto& c : cases) {
        OLConfig::IsOverseaVersion = false;
        EXPECT_EQ(raised.Of([&] { return AccountValidatorCN().Validate(c.account); }), c.mainland)
            << c.account;
        // The overseas validator must follow the flag, not its own name: in mainland mode it has
        // to give the same codes as the mainland one.
        EXPECT_EQ(raised.Of([&] { return AccountValidatorTW().Validate(c.account); }), c.mainland)
            << c.account;
        OLConfig::IsOverseaVersion = true;
        EXPECT_EQ(raised.Of([&] { return AccountValidatorTW().Validate(c.account); }), c.overseas)
            << c.account;
    }
    // The raised text is the error table's.
    raised.Of([] { return AccountValidatorCN().Validate(""); });
    // Taken from the back because the texts of all earlier checks are still in the list.
    EXPECT_EQ(raised.texts.back(), KVPublic::OlSdk::Plinth::Results::Errors().ParseErrorCode("w5001"));
}

TEST_F(ValidatorsTest, OverseasAccountsUnderAnAreaCode) {
    Raised raised;
    // The area code adds to the overseas rules. With "+86" the number must also be a valid
    // mainland one, so 12345678 fails although its eight digits are enough under "+886", "+852" or
    // no caption. E-mail addresses are not affected by the code.
    OLConfig::IsOverseaVersion = true;
    struct Case {
        const char* caption;
        const char* account;
        const char* code;
    };
    for (const Case& c : std::vector<Case>{{"+86", "12345678", "w1002"},
                                           {"+886", "12345678", ""},
                                           {"+86", "13812345678", ""},
                                           {"", "12345678", ""},
                                           {"+852", "12345678", ""},
                                           {"+86", "abc", "w2002"},
                                           {"+86", "a@b.cn", ""},
                                           {"+86", "", "w5001"}}) {
        auto tw = AccountValidatorBuilder::Build<AccountValidatorTW>();
        EXPECT_EQ(raised.Of([&] { return tw->Validate(c.caption, c.account); }), c.code)
            << c.caption << " " << c.account;
    }
    // The mainland validator has no form with an area code. The call throws instead of ignoring
    // the caption, so shared code must not use it there.
    EXPECT_THROW(AccountValidatorCN().Validate("+86", "13812345678"), engine::NotImplemented);

    using UI::TaiwanAreaCodeFacade;
    // The code found has two or three digits and does not start with zero: "0886" gives 886 by
    // passing over the zero, and "+1" and "+0" give none. Text before the number does not matter,
    // and neither does a missing plus sign.
    const std::vector<std::pair<std::string, std::optional<std::string>>> captions = {
        {"+886", "886"},    {"+86", "86"},          {"+1", std::nullopt}, {"0886", "886"},
        {"", std::nullopt}, {"Taiwan +886", "886"}, {"+0", std::nullopt}, {"+10", "10"},
    };
    for (const auto& [caption, code] : captions)
        EXPECT_EQ(TaiwanAreaCodeFacade::TryGetAreaCode(caption), code) << caption;
}

TEST_F(ValidatorsTest, PasswordRules) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: 2 UTF-16 code units, 1 code point
    // Repeats whole UTF-8 sequences, so the result is always valid text.
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        std::string pwd;
        bool login, fresh;
    };
    // Both rules accept 6 to 16 UTF-16 units: "abc12" with five and the 17 letters up to q fail,
    // and the 16 up to p pass. The rule for new passwords is the stricter one: whatever it accepts
    // here can also log in, while "abc_123" and "abc 123" can log in but not be chosen anew.
    const std::vector<Case> cases = {
        {"abc123", true, true},
        {"12345", false, false},
        {"abc12", false, false},
        {"abc_123", true, false},
        {"abcdefghijklmnop", true, true},
        {"abcdefghijklmnopq", false, false},
        {"\xE4\xB8\xAD\xE6\x96\x87"
         "abcdef",
         true, false},  // 中文abcdef: a run of six outside the range
        {"ab\xE4\xB8\xAD"
         "de\xE4\xB8\xAD"
         "gh",
         false, false},                                            // ab中de中gh
        {"abc\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", true, false},  // full-width digits
        {"abc 123", true, false},
        {times(emoji, 3), false, false},  // 6 units: long enough, but ICU counts 3 characters
        {times(emoji, 6), true, false},   // 12 units, 6 characters
        {times(emoji, 9), false, false},  // 18 units
    };
    Raised raised;
    for (const auto& c : cases) {
        EXPECT_EQ(Utilities::ValidateLoginPassword(c.pwd), c.login) << c.pwd;
        EXPECT_EQ(Utilities::ValidateNewPassword(c.pwd), c.fresh) << c.pwd;
        // The validators must reach the same verdict as the two functions above and differ only in
        // their code, "w4005" for login and "w4004" for registration.
        EXPECT_EQ(raised.Of([&] { return LoginPasswordValidator().Validate(c.pwd); }),
                  c.login ? "" : "w4005");
        EXPECT_EQ(raised.Of([&] { return RegistPasswordValidator().Validate(c.pwd); }),
                  c.fresh ? "" : "w4004");
    }
    // An empty password has a code of its own, the same for both validators, so it must be caught
    // before the length rule gives "w4005" or "w4004".
    EXPECT_EQ(
        raised.Of([] { return PasswordValidatorBuilder::Build<LoginPasswordValidator>()->Validate(""); }),
        "w4001");
    EXPECT_EQ(
        raised.Of([] { return PasswordValidatorBuilder::Build<RegistPasswordValidator>()->Validate(""); }),
        "w4001");
    EXPECT_TRUE(Utilities::IsDigit("0123"));
    // A full-width one counts as a digit in Unicode, but only ASCII digits are accepted here.
    EXPECT_FALSE(Utilities::IsDigit("\xEF\xBC\x91"));
    // The same five digits are enough for the overseas rule and too few for the mainland one,
    // whatever the overseas flag says, as this test never sets it.
    EXPECT_TRUE(Utilities::ValidateMobileTW("12345"));
    EXPECT_FALSE(Utilities::ValidateMobileCN("12345"));
}

TEST_F(ValidatorsTest, OccurErrorHandsCodeAndTextToEveryHandler) {
    OLImplGS::UseErrors(nullptr);
    // Two listeners at once, so the checks below show that the first does not use up the error
    // before the second sees it.
    Raised first, second;
    OLImplGS::OccurError("d10363");
    OLImplGS::OccurError("d777");
    // Codes arrive in the order they were raised, and none is merged or dropped.
    EXPECT_EQ(first.codes, (std::vector<std::string>{"d10363", "d777"}));
    EXPECT_EQ(second.codes, first.codes);
    EXPECT_EQ(first.texts[0], KVPublic::OlSdk::Plinth::Results::Errors().ParseErrorCode("d10363"));
    // For this code the handlers get the code itself as the text, so there is always something to
    // show.
    EXPECT_EQ(first.texts[1], "d777");
}

}  // namespace
