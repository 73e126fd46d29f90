// The reminder dialogs, the countdown confirm button, the template texts' translation and the button styles.
#include <set>

#include "accountui/UiUtils.h"
#include "accountui/i18n/UguiTextTranslator.h"
#include "accountui/templates/AccountTemplate.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/OLUILoading.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/sdk/PubInterfaceMgr.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::I18N::UguiTextTranslator;

constexpr const char* kConfirm = "DialogRemindConfirm/PanelRemind/ButtonConfirm";
constexpr const char* kCancel = "DialogRemindConfirm/PanelRemind/ButtonCancel";

using RemindTest = AccountUiTest;

// The first half steps one counted-down Open frame by frame, checking the label, the inert button
// and the action. The second half opens the same dialog again without the flag and finds its label
// free of any count.
TEST_F(RemindTest, TheCountdownConfirmWaitsItsSecondsShowingWhatIsLeft) {
    int confirmed = 0;
    OLUIManager::GetDialog<DialogRemindConfirm>()->Open([&] { ++confirmed; }, [] {}, true, "确 认", "取 消");
    EXPECT_EQ(ui->Label(kConfirm), "确 认");
    EXPECT_EQ(ui->Label(kCancel), "取 消");
    EXPECT_FALSE(ui->Interactable(kConfirm));

    // Collects the label after every step, not just at the checked frames, so that a "(0)" showing
    // for a single frame between two checkpoints would still be found below.
    std::set<std::string> seen;
    // Frames stepped since Open, with the label due then. Each number lasts 64 frames: 5 turns
    // into 4 at frame 64, 1 is reached by 4 * 64 = 256, and at 5 * 64 = 320 the plain label is
    // back. Keep the rows ascending, since the loop only steps forward.
    const std::pair<int, const char*> expected[] = {{1, "确 认(5)"},   {63, "确 认(5)"},  {64, "确 认(4)"},
                                                    {256, "确 认(1)"}, {319, "确 认(1)"}, {320, "确 认"}};
    int frame = 0;
    for (const auto& [at, label] : expected) {
        for (; frame < at; ++frame) {
            ui->Step();
            seen.insert(ui->Label(kConfirm));
            // frame is raised after the body, so this holds once, right after the first step. The
            // press must not be kept for later either: confirmed is still 0 when the countdown
            // ends.
            if (frame + 1 == 1) {
                EXPECT_FALSE(ui->Click(kConfirm)) << "inert while counting down";
            }
        }
        EXPECT_EQ(ui->Label(kConfirm), label) << "frame " << at;
    }
    EXPECT_EQ(seen.count("确 认(0)"), 0u);
    EXPECT_TRUE(ui->Interactable(kConfirm));
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(ui->Click(kConfirm)) << ui->Why();
    EXPECT_EQ(confirmed, 1);

    // Without the flag the button is inert for one frame only.
    OLUIManager::GetDialog<DialogRemindConfirm>()->Open([] {}, [] {}, false, "确认正确", "输入有误");
    EXPECT_FALSE(ui->Interactable(kConfirm));
    ui->Step();
    EXPECT_TRUE(ui->Interactable(kConfirm));
    EXPECT_EQ(ui->Label(kConfirm), "确认正确");
}

TEST_F(RemindTest, EachOpenReplacesTheConfirmActionAndAddsACancelActionUntilClosed) {
    // Both ways of closing must drop the stored actions. The counters are new in each pass and the
    // lambdas refer to them, so no action may outlive its pass.
    for (bool closeAll : {false, true}) {
        int first = 0, second = 0, cancels = 0;
        auto* dialog = OLUIManager::GetDialog<DialogRemindConfirm>();
        dialog->Open([&] { ++first; }, [&] { ++cancels; }, false, "确 认", "取 消");
        dialog->Open([&] { ++second; }, [&] { ++cancels; }, false, "确 认", "取 消");
        // Even without the countdown the confirm button is inert for one frame, so a click
        // straight after Open would fail.
        ui->Step(2);
        ASSERT_TRUE(ui->Click(kCancel)) << ui->Why();
        // One press runs the cancel actions of both Opens. The confirm press after it raises
        // second alone, because the later Open replaced the first action.
        EXPECT_EQ(cancels, 2);
        ASSERT_TRUE(ui->Click(kConfirm)) << ui->Why();
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);

        if (closeAll)
            OLUIManager::CloseAllDialog();
        else
            dialog->Close();
        // The closed dialog's button can still be found under the root. Pressing the component
        // directly does not depend on the player being able to reach it, so a cancel action left
        // behind would run and raise the count above 2.
        auto* cancel = ui->Root()->Find(kCancel)->GetComponent<engine::ui::Button>();
        cancel->Press();
        EXPECT_EQ(cancels, 2) << (closeAll ? "close all" : "close") << " dropped the cancel actions";
    }
}

TEST_F(RemindTest, TheNoticeDialogsButtonsCloseIt) {
    for (const char* button :
         {"DialogRemind/PanelRemind/ButtonBack", "DialogRemind/PanelRemind/ButtonClose"}) {
        // Opened anew for each button, as the click on the first one has already closed it.
        OLUIManager::OpenDialog<DialogRemind>();
        ui->Step();
        EXPECT_EQ(ui->TopDialog(), "DialogRemind");
        EXPECT_TRUE(ui->Click(button)) << ui->Why();
        EXPECT_EQ(ui->TopDialog(), "") << button;
    }
}

TEST_F(RemindTest, TemplateTextsAreTranslatedFromTheirAuthoredTextAtEachEnabling) {
    OLUIManager::OrlanAccount();
    engine::GameObject* label = AccountTemplate::Stretch(*ui->Root(), "Label", false);
    label->AddComponent<engine::ui::Text>()->SetText("请输入手机号");
    label->AddComponent<UguiTextTranslator>();

    struct Case {
        AccountHost::Lan lan;
        const char* shown;
    };
    // The rows share one label and depend on their order: Empty expects the marked text left by
    // the row before, and Key would show that marked text too if the translator asked with what is
    // on screen.
    const Case cases[] = {
        {AccountHost::Lan::Marked, "⟦请输入手机号⟧"},
        {AccountHost::Lan::Empty, "⟦请输入手机号⟧"},  // an empty answer leaves the text as it is
        {AccountHost::Lan::Key, "请输入手机号"},      // the key is the authored text, not the last shown
    };
    for (const Case& c : cases) {
        ui->Host().lan = c.lan;
        label->SetActive(true);
        EXPECT_EQ(label->GetComponent<engine::ui::Text>()->GetText(), c.shown);
        // Switched off so that SetActive(true) in the next pass is a real enabling, which is what
        // starts a translation.
        label->SetActive(false);
    }

    // The template's own labels carry translators.
    ui->Host().lan = AccountHost::Lan::Marked;
    OLUIManager::OpenDialog<DialogRemind>();
    EXPECT_EQ(ui->Label("DialogRemind/PanelRemind/ButtonBack"), "⟦返 回⟧");

    // Without a host interface the enabling fails with the registry's text, and the label stays.
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    label->SetActive(true);
    EXPECT_TRUE(ui->Log().Contains("PubInterfaceMgr.GetInstance().GetPubInterface() was null."));
    EXPECT_EQ(label->GetComponent<engine::ui::Text>()->GetText(), "请输入手机号");
    // The registry is shared through GetInstance, so the host is put back for whatever runs next.
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&ui->Host());
}

TEST_F(RemindTest, ButtonStylesSwapThePackageSpritesOnlyOverASprite) {
    OLUIManager::OrlanAccount();
    engine::GameObject* o = AccountTemplate::Button(*ui->Root(), "Styled", {0, 0}, "下一步");
    auto* button = o->GetComponent<engine::ui::Button>();
    auto* image = o->GetComponent<engine::ui::Image>();

    UiUtils::DisableButton(button);
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(button->transition, engine::ui::Selectable::Transition::None);
    EXPECT_EQ(image->overrideSprite.get(), nullptr) << "no sprite shown: none swapped";

    // The button's own sprite is 4 wide, so the width of 8 read below shows that the override is a
    // different one.
    auto* texture = engine::NewAsset<engine::Texture2D>(4, 4);
    image->sprite = engine::NewAsset<engine::Sprite>(texture, engine::Rect{0, 0, 4, 4});
    UiUtils::DisableButton(button);
    engine::Sprite* grey = image->overrideSprite.get();
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->TextureRect().width, 8);
    EXPECT_EQ(grey->Pivot(), (engine::Vec2{0, 0}));
    UiUtils::EnableButton(button);
    EXPECT_TRUE(button->Interactable());
    engine::Sprite* red = image->overrideSprite.get();
    EXPECT_NE(red, grey);
    UiUtils::DisableButton(button);
    EXPECT_EQ(image->overrideSprite.get(), grey) << "made once, not per call";

    // Here the label's colour carries the state: 217, 60, 47 when enabled and an even grey of 131
    // when disabled, each divided by 255 because channels run from 0 to 1.
    UiUtils::EnableSmsButton(button);
    EXPECT_FALSE(image->Enabled());
    auto* label = o->GetComponentInChildren<engine::ui::Text>(true);
    EXPECT_EQ(label->color, (engine::Color{217 / 255.f, 60 / 255.f, 47 / 255.f, 1}));
    UiUtils::DisableSmsButton(button);
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(label->color, (engine::Color{131 / 255.f, 131 / 255.f, 131 / 255.f, 1}));

    EXPECT_EQ(UiUtils::GetPlaceHolderComponent(nullptr), nullptr);
    engine::GameObject* field = AccountTemplate::Stretch(*ui->Root(), "Input");
    auto* input = field->AddComponent<engine::ui::InputField>();
    EXPECT_EQ(UiUtils::GetPlaceHolderComponent(input), nullptr);
    auto* placeholder = AccountTemplate::Stretch(*field, "Placeholder")->AddComponent<engine::ui::Text>();
    input->placeholder = placeholder;
    EXPECT_EQ(UiUtils::GetPlaceHolderComponent(input), placeholder);
}

}  // namespace
}  // namespace accountuitest

namespace accountuitest {
namespace {

// As on a phone: while the loading indicator shows, the mask before it takes every press; the toast never
// does.
TEST_F(RemindTest, TheLoadingIndicatorBlocksEveryControlAndTheToastNone) {
    constexpr const char* kBack = "DialogRemind/PanelRemind/ButtonBack";
    OLUIManager::OpenDialog<DialogRemind>();
    ui->Step();
    OLDialogBehavior::PopMsg("请输入帐号");
    EXPECT_GT(ui->IndexOf("tips_item"), ui->IndexOf("DialogRemind"));
    OLUIManager::OpenDialog<OLUILoading>();
    // The mask sits directly behind the indicator and in front of the notice dialog, which is why
    // the click on its button fails.
    EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("OLUILoading") - 1);
    EXPECT_FALSE(ui->Click(kBack));
    EXPECT_EQ(ui->TopDialog(), "OLUILoading");

    OLUIManager::CloseDialog<OLUILoading>();
    // The toast must still be up here, or the click below would prove nothing about it.
    ASSERT_TRUE(ui->Toast());
    EXPECT_TRUE(ui->Click(kBack)) << "the toast over it takes no press: " << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "");
}

}  // namespace
}  // namespace accountuitest
