#pragma once
// Shared set-up of the login journeys: the headless player with the account system of a profile on the test
// web service and the test game server (the shipped settings, so the service's identifiers decode and the
// terms page has its site), the test area-code table in the package ({"R886":"+886","R86":"+86",
// "R852":"+852","R1":"+1"}), the game-server account "13800138000" / "abc123" of the mobile account
// "m1@mobile" / "p1", and the controls' paths as the player finds them.
#include <memory>
#include <optional>
#include <string>

#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/widgets/AreaCodeJsonLoader.h"
#include "engine/io/Settings.h"
#include "engine/text/Text.h"
#include "engine/ui/Selectable.h"
#include "testkit/ShippedSettings.h"

namespace accountuitest {

inline constexpr const char* kGuestButton = "loginchoice/PanelLoginChoice/ButtonGuestLogin";
inline constexpr const char* kAccountButton = "loginchoice/PanelLoginChoice/ButtonAccountLogin";
inline constexpr const char* kTermsToggle = "loginchoice/PanelLoginChoice/ToggleService";
inline constexpr const char* kTermsLink =
    "loginchoice/PanelLoginChoice/ToggleService/Label/ButtonOpenPermission";
inline constexpr const char* kAgree = "DialogService/ImageBg/ButtonAgree";
inline constexpr const char* kRefuse = "DialogService/ImageBg/ButtonRefuse";
inline constexpr const char* kServiceLink = "DialogService/ImageBg/ButtonLink";
inline constexpr const char* kAccountInput = "DialogLogin/PanelLogin/ImageInputBg/InputFieldAccount";
inline constexpr const char* kAreaCode = "DialogLogin/PanelLogin/ImageInputBg/DropdownAreaCode";
inline constexpr const char* kPasswordInput = "DialogLogin/PanelLogin/InputFieldPassword";
inline constexpr const char* kViewPassword = "DialogLogin/PanelLogin/ButtonViewPassword";
inline constexpr const char* kLogin = "DialogLogin/PanelLogin/ButtonLogin";
inline constexpr const char* kReset = "DialogLogin/PanelLogin/ButtonResetPassword";
inline constexpr const char* kRegister = "DialogLogin/PanelLogin/ButtonRegister";
inline constexpr const char* kClose = "DialogLogin/PanelLogin/ButtonClose";

class LoginTest : public ::testing::Test {
protected:
    // `saved`: what the game's saved-account handler answers; none leaves it unset.
    void Start(AccountUiHarness::Profile profile, std::optional<bool> saved = false) {
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        ui = HarnessWithAreaCodes(profile);
        if (saved)
            KVPublic::OlSdk::OLAccountSystem::SetSavedLocalMobileAccountHandler([s = *saved] { return s; });
        ui->Game().AddAccount({"13800138000", "abc123", "m1@mobile", "p1"});
    }
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
        KVPublic::OlSdk::Plinth::UI::TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }

    // The login choice opened as the game opens it, one frame on (the handlers attached when the dialogs
    // start are in place).
    void OpenChoice() {
        KVPublic::OlSdk::OLAccountSystem::OpenWelcomDialogDefault();
        ui->Step();
    }
    // The account button pressed (the terms ticked), one frame on.
    void OpenLogin() {
        ASSERT_TRUE(ui->Click(kAccountButton)) << ui->Why();
        ui->Step();
    }
    // Types both inputs and presses login.
    void LogIn(const std::string& account, const std::string& password) {
        ui->Type(kAccountInput, account);
        ui->Type(kPasswordInput, password);
        ASSERT_TRUE(ui->Click(kLogin)) << ui->Why();
    }
    engine::ui::Toggle* Terms() const {
        return ui->Root()->Find(kTermsToggle)->GetComponent<engine::ui::Toggle>();
    }
    engine::ui::InputField* Input(const char* path) const {
        return ui->Root()->Find(path)->GetComponent<engine::ui::InputField>();
    }
    // The game-server requests so far.
    size_t GameRequests() const { return ui->Game().Requests().size(); }
    std::string LastGameRequestHex() const {
        return engine::text::HexUpper(ui->Game().Requests().back().bytes);
    }
    static int Permission(const std::string& mobileUser) {
        return engine::settings::GetInt("com.example.match3_READ_PERMISSION" + mobileUser);
    }

    std::unique_ptr<AccountUiHarness> ui;
};

}  // namespace accountuitest
