// The input widgets on their own, on the widget bench: the account input with its area-code dropdown, the
// area-code table as the package holds it, the dropdown whose list keeps its template's height, the clear and
// show-password buttons, the placeholder texts and the image captcha.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accountui/tests/WidgetFixture.h"
#include "accountui/widgets/AccountPlaceHolder.h"
#include "accountui/widgets/ButtonEmptyInput.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/InputAccount.h"
#include "accountui/widgets/PanelCaptcha.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace accountuitest;
using namespace KVPublic::OlSdk::Plinth::UI::Common;
using KVPublic::OlSdk::Plinth::UI::TaiwanAreaCodeFacade;

// Each test builds or looks up a widget on the shared bench, changes it through the driver or the
// field itself, then reads the result back from the objects. Paths come in two forms: the driver's
// begin with "Bench/", while Field, Get, FieldWidth and bench->Find take them relative to the
// bench.
class InputWidgets : public WidgetTest {
protected:
    // The result of Find is dereferenced unchecked, so the path must name an object that exists on
    // the bench.
    float FieldWidth(std::string_view path) const {
        return engine::ui::RectTransform::Of(*bench->Find(path))->SizeDelta().x;
    }
    // Gives a picture in the form the captcha takes as "img": Base64 text of a PNG. Only the size
    // matters to the tests, so the pixels are left unset.
    static std::string Png(int width, int height) {
        engine::Texture2D picture(width, height);
        return engine::text::Base64Encode(picture.EncodeToPNG());
    }
    PanelCaptcha* Captcha() const { return Get<PanelCaptcha>("PanelCaptcha"); }
    engine::ui::Image* CaptchaImage() const {
        return Get<engine::ui::Image>("PanelCaptcha/ButtonChangeVerificationCode/Image");
    }
};

TEST_F(InputWidgets, AccountParts) {
    struct Case {
        int option;  // -1: the dropdown hidden (AccountMode, letters typed)
        std::string typed, account, mobile, areaCode;
    };
    // Options follow the table order R886, R86, R852, R1. Option 0 puts its code before the
    // number: "0886" + "912345678" gives "0886912345678". Option 1 has the code "86" but leaves it
    // out of the account. Option 3 is "+1", which reads as no code, so the account is the bare
    // text and the mobile number is empty, just as for the address typed with the dropdown hidden.
    const std::vector<Case> cases = {
        {0, "912345678", "0886912345678", "912345678", "0886"},
        {1, "13812345678", "13812345678", "13812345678", "86"},
        {2, "51234567", "085251234567", "51234567", "0852"},
        {3, "2025550100", "2025550100", "", ""},
        {-1, "a@b.com", "a@b.com", "", ""},
    };
    for (const Case& c : cases) {
        InputAccount input(Field("InputFieldPhone"), AreaCodes(), "", "", InputAccountMode::AccountMode);
        // The region is set before the text, so the getters see both. The -1 case leaves the
        // dropdown alone and relies on the typed letters to hide it.
        if (c.option >= 0) AreaCodes()->Value(c.option);
        Field("InputFieldPhone")->Text(c.typed);
        EXPECT_EQ(input.GetAccount(), c.account) << c.typed;
        EXPECT_EQ(input.GetMobile(), c.mobile) << c.typed;
        EXPECT_EQ(input.GetAreaCode(true), c.areaCode) << c.typed;
        // With false, the mainland code is dropped: "86" becomes "", while "0886" and "0852" come
        // back unchanged.
        EXPECT_EQ(input.GetAreaCode(false), c.areaCode == "86" ? "" : c.areaCode) << c.typed;
    }
}

TEST_F(InputWidgets, AccountModeShowsTheDropdownForDigitsOnly) {
    // Held by pointer so that it can be destroyed halfway through while the field and dropdown
    // live on.
    auto input = std::make_unique<InputAccount>(Field("InputFieldPhone"), AreaCodes(), "", "",
                                                InputAccountMode::AccountMode);
    ASSERT_TRUE(driver->Type("Bench/InputFieldPhone", "138"));
    EXPECT_TRUE(driver->Visible("Bench/DropdownAreaCode"));
    EXPECT_EQ(FieldWidth("InputFieldPhone"), InputAccount::kNarrowWidth);
    ASSERT_TRUE(driver->Type("Bench/InputFieldPhone", "a", false));
    EXPECT_FALSE(AreaCodes()->Owner().ActiveSelf());
    EXPECT_EQ(FieldWidth("InputFieldPhone"), InputAccount::kWideWidth);
    // While hidden, the dropdown's selected region no longer counts, even when "86" is asked for.
    EXPECT_EQ(input->GetAreaCode(true), "");
    // An empty field does not count as digits, so clearing the letters does not bring the dropdown
    // back.
    Field("InputFieldPhone")->Text("");
    EXPECT_FALSE(AreaCodes()->Owner().ActiveSelf());
    input.reset();  // its field action outlives it, harmlessly

    // MobileMode keeps it shown whatever is typed; the number and code given are applied.
    InputAccount mobile(Field("InputFieldPhone"), AreaCodes(), "51234567", "+852",
                        InputAccountMode::MobileMode);
    // The same field served the destroyed AccountMode input; if that one still reacted to letters,
    // the dropdown would be hidden here.
    Field("InputFieldPhone")->Text("abc");
    EXPECT_TRUE(AreaCodes()->Owner().ActiveSelf());
    EXPECT_EQ(Caption(), "+852");
    // Without a dropdown: the account written, the wide field.
    InputAccount plain(Field("InputFieldMail"), "a@b.com");
    EXPECT_EQ(Field("InputFieldMail")->Text(), "a@b.com");
    EXPECT_EQ(FieldWidth("InputFieldMail"), InputAccount::kWideWidth);
}

TEST_F(InputWidgets, ChoosingARegionShowsItsCodeAndTheListKeepsTheTemplateHeight) {
    InputAccount input(Field("InputFieldPhone"), AreaCodes(), "", "", InputAccountMode::MobileMode);
    // With no code given, the first row of the table is the one shown.
    EXPECT_EQ(Caption(), "+886");
    ASSERT_TRUE(driver->Click("Bench/DropdownAreaCode"));
    // The list object is looked up only after the click, since opening the dropdown is what puts
    // it there.
    engine::GameObject* list = bench->Find("DropdownAreaCode/Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(engine::ui::RectTransform::Of(*list)->SizeDelta().y, 150);
    std::vector<std::string> shown;
    for (const auto& option : AreaCodes()->Options())
        shown.push_back(option.text);
    // The options show the region names, while the caption shows the code of the chosen one.
    EXPECT_EQ(shown, (std::vector<std::string>{"R886", "R86", "R852", "R1"}));
    AreaCodes()->Hide();
    ASSERT_TRUE(driver->Choose("Bench/DropdownAreaCode", "R852"));
    EXPECT_EQ(Caption(), "+852");
    // Nothing has been typed, so the account is the code alone.
    EXPECT_EQ(input.GetAccount(), "0852");
}

TEST_F(InputWidgets, DropdownValueByAreaCode) {
    // Both spellings of a code are accepted, "0886" and "+852" alike. The result is the row index,
    // and 0 is also the answer for a miss, so a caller cannot tell an unknown code from the first
    // region.
    EXPECT_EQ(TaiwanAreaCodeFacade::GetDropdownValueByAreaCode("0886"), 0);
    EXPECT_EQ(TaiwanAreaCodeFacade::GetDropdownValueByAreaCode("+852"), 2);
    EXPECT_EQ(TaiwanAreaCodeFacade::GetDropdownValueByAreaCode("+44"), 0);  // not in the table
    EXPECT_EQ(TaiwanAreaCodeFacade::GetDropdownValueByAreaCode("+1"), 0);   // one digit reads no code
}

TEST_F(InputWidgets, ABadTableGivesNoOptionsAndOneError) {
    // In order: not an object, a value that is no text, no entries, malformed JSON, and no table
    // at all.
    const std::vector<std::optional<std::string>> tables = {"[1, 2]", R"({"R886": 886})", "{}", "{not json",
                                                            std::nullopt};
    for (const std::optional<std::string>& table : tables) {
        const std::string name = table.value_or("(missing)");
        UseTable(table);
        ui->Log().Clear();
        // A marker text, to show that a failed table leaves the caption as it was.
        AreaCodes()->captionText->SetText("kept");
        TaiwanAreaCodeFacade::InitDropdownComponent(*AreaCodes());
        TaiwanAreaCodeFacade::SetDropdownActive(*AreaCodes(), true);
        EXPECT_TRUE(AreaCodes()->Options().empty()) << name;
        EXPECT_EQ(Caption(), "kept") << name;
        // The log is cleared for each table, so this counts the two calls above together: they
        // report the bad table once, not once each.
        EXPECT_EQ(ui->Log().Count(engine::log::Type::Error), 1u) << name;
        TaiwanAreaCodeFacade::SetDropdownValueByAreaCode(*AreaCodes(), "+886");
        EXPECT_EQ(AreaCodes()->Value(), 0) << name;
    }
    // A value without a readable code stays selectable, with a warning.
    UseTable(R"({"R886":"+886","Canada":"+1"})");
    ui->Log().Clear();
    // Sorted by name, "Canada" would come first; the expected order is the one in the table, on
    // which the option indexes depend.
    EXPECT_EQ(TaiwanAreaCodeFacade::AreaCodesDisplay(), (std::vector<std::string>{"R886", "Canada"}));
    EXPECT_EQ(ui->Log().Count(engine::log::Type::Warning), 1u);
}

TEST_F(InputWidgets, ClearButtonShowsWhileThereIsText) {
    auto* clear = Get<ButtonEmptyInput>("ButtonEmpty");
    Field("InputFieldClear")->Text("old");
    // The field already holds "old", so registering must show the button at once and not wait for
    // the next edit.
    clear->Reg(*Field("InputFieldClear"));
    EXPECT_TRUE(driver->Visible("Bench/ButtonEmpty"));
    ASSERT_TRUE(driver->Click("Bench/ButtonEmpty"));
    EXPECT_EQ(Field("InputFieldClear")->Text(), "");
    EXPECT_FALSE(bench->Find("ButtonEmpty")->ActiveSelf());
    // The button must still follow the field after it has hidden itself.
    ASSERT_TRUE(driver->Type("Bench/InputFieldClear", "abc"));
    EXPECT_TRUE(driver->Visible("Bench/ButtonEmpty"));
}

TEST_F(InputWidgets, ShowPasswordTogglesTheMaskAndTheIcon) {
    auto* view = Get<ButtonViewPassword>("ButtonViewPassword");
    ASSERT_TRUE(driver->Click("Bench/ButtonViewPassword"));  // inert before Reg
    EXPECT_EQ(Field("InputFieldPassword")->contentType, engine::ui::InputField::ContentType::Standard);
    Field("InputFieldPassword")->Text("abc123");
    view->Reg(*Field("InputFieldPassword"));
    // The driver reads what the player sees: six characters, six asterisks.
    EXPECT_EQ(driver->Text("Bench/InputFieldPassword"), "******");
    EXPECT_TRUE(bench->Find("ButtonViewPassword/ImageHiddenPassword")->ActiveSelf());
    EXPECT_FALSE(bench->Find("ButtonViewPassword/ImageShowPassword")->ActiveSelf());
    ASSERT_TRUE(driver->Click("Bench/ButtonViewPassword"));
    EXPECT_EQ(driver->Text("Bench/InputFieldPassword"), "abc123");
    EXPECT_TRUE(bench->Find("ButtonViewPassword/ImageShowPassword")->ActiveSelf());
    ASSERT_TRUE(driver->Click("Bench/ButtonViewPassword"));
    EXPECT_EQ(driver->Text("Bench/InputFieldPassword"), "******");
    EXPECT_FALSE(bench->Find("ButtonViewPassword/ImageShowPassword")->ActiveSelf());
}

TEST_F(InputWidgets, PlaceholdersAreTranslated) {
    using namespace KVPublic::OlSdk::Plinth::UI::PlaceHolder;
    // This language wraps translated text in ⟦ ⟧, so a placeholder that skipped translation would
    // fail for lack of the brackets.
    ui->Host().lan = AccountHost::Lan::Marked;
    auto cn = AccountPlaceHolderFactory::Build<AccountPlaceHolderCN>();
    auto tw = AccountPlaceHolderFactory::Build<AccountPlaceHolder_TW>();
    EXPECT_EQ(cn->GetAccountContent(), "⟦请输入手机号/邮箱/Orlan帐号⟧");
    EXPECT_EQ(cn->GetDialogUnBindContent(), "⟦请输入手机号/邮箱/Orlan帐号⟧");
    EXPECT_EQ(tw->GetAccountContent(), "⟦请输入手机号/邮箱/Orlan帐号⟧");
    EXPECT_EQ(tw->GetDialogUnBindContent(), "⟦请输入手机号/邮箱/Orlan帐号进行绑定⟧");
}

TEST_F(InputWidgets, CaptchaShowsTheServicePictureWithinLimits) {
    // Taken before any picture is shown, so the count at the end covers only what the captcha
    // adds.
    const size_t looseBefore = engine::LooseAssetCount();
    engine::Json data = {{"vkey", "V1"}, {"img", ""}};
    Captcha()->SetImgCode(&data);  // a key without a picture: nothing
    EXPECT_FALSE(bench->Find("PanelCaptcha")->ActiveSelf());
    Captcha()->SetImgCode(nullptr);
    data = {{"vkey", 7}, {"img", Png(120, 40)}};  // a key that is no text reads ""
    Captcha()->SetImgCode(&data);
    EXPECT_FALSE(bench->Find("PanelCaptcha")->ActiveSelf());

    data = {{"vkey", "V1"}, {"img", Png(120, 40)}};
    Captcha()->SetImgCode(&data);
    EXPECT_TRUE(driver->Visible("Bench/PanelCaptcha/ButtonChangeVerificationCode/Image"));
    EXPECT_EQ(Captcha()->ImgCodeKey(), "V1");
    // Kept to compare identity. The next accepted picture frees this sprite, so the pointer must
    // not be read after that.
    engine::Sprite* first = CaptchaImage()->sprite.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTexture()->Width(), 120);
    EXPECT_EQ(first->GetTexture()->Height(), 40);
    EXPECT_EQ(first->Pivot(), (engine::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(first->PixelsPerUnit(), 100.f);

    // Refused pictures keep the previous one: too large a picture, not Base64, not an image.
    for (const std::string& img :
         {Png(1025, 2), std::string("%%%"), engine::text::Base64Encode(engine::ToBytes("GIF89a"))}) {
        data = {{"vkey", "V2"}, {"img", img}};
        Captcha()->SetImgCode(&data);
        EXPECT_EQ(CaptchaImage()->sprite.get(), first);
        // Key and picture change together: a refused picture must not bring in "V2", or the typed
        // code would be sent with the key of a picture the player never saw.
        EXPECT_EQ(Captcha()->ImgCodeKey(), "V1");
    }
    // A new picture frees the previous texture and sprite.
    data = {{"vkey", "V3"}, {"img", Png(100, 30)}};
    Captcha()->SetImgCode(&data);
    EXPECT_EQ(CaptchaImage()->sprite->GetTexture()->Width(), 100);
    // Two stands for one texture and one sprite. If the first picture's pair had been kept, the
    // count would be four higher.
    EXPECT_EQ(engine::LooseAssetCount(), looseBefore + 2);

    // The typed code is read trimmed; closing empties it.
    Field("PanelCaptcha/InputFieldVerificationCode")->Text(" ab12 ");
    EXPECT_EQ(Captcha()->InputImgCode(), "ab12");
    Captcha()->Close();
    EXPECT_EQ(Field("PanelCaptcha/InputFieldVerificationCode")->Text(), "");
}

}  // namespace
