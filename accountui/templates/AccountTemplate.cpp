#include "accountui/templates/AccountTemplate.h"

#include "accountui/common/ButtonCountdownConfirm.h"
#include "accountui/i18n/UguiTextTranslator.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/BindPanelUnBound.h"
#include "accountui/ui/DialogBind.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogLoginChoice.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/DialogVerfication.h"
#include "accountui/ui/OLUILoading.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/OLUITips.h"
#include "accountui/widgets/RemindConfirmPanelVocieVerification.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

using engine::GameObject;
using engine::Vec2;

void BuildLoginChoice(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogLoginChoice>(root, OLUIManager::kLoginChoiceName);
    (void)d;
}

void BuildLogin(GameObject& root) {
    AccountTemplate::DialogObject<DialogLogin>(root, "DialogLogin");
}

void BuildChangeAccount(GameObject& root) {
    AccountTemplate::DialogObject<DialogChangeAccount>(root, "DialogChangeAccount");
}

void BuildBind(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogBind>(root, "DialogBind");
    AccountTemplate::PanelObject<BindPanelBound>(d->Owner(), "BindPanelBound");
    AccountTemplate::PanelObject<BindPanelUnBound>(d->Owner(), "BindPanelUnBound");
}

void BuildService(GameObject& root) {
    AccountTemplate::DialogObject<DialogService>(root, "DialogService");
}

void BuildVerfication(GameObject& root) {
    AccountTemplate::DialogObject<DialogVerfication>(root, "DialogVerfication");
}

// The reminder dialogs' panel "PanelRemind" with its two buttons; returns the right one.
GameObject* RemindPanel(GameObject& dialog, const char* left, const char* leftCaption, const char* right,
                        const char* rightCaption) {
    GameObject* panel = AccountTemplate::Box(dialog, "PanelRemind", {0, 0}, {640, 400});
    panel->AddComponent<engine::ui::Image>();
    AccountTemplate::Button(*panel, left, {-160, -140}, leftCaption);
    return AccountTemplate::Button(*panel, right, {160, -140}, rightCaption);
}

void BuildRemind(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogRemind>(root, "DialogRemind");
    RemindPanel(d->Owner(), "ButtonBack", "返 回", "ButtonClose", "关 闭");
}

void BuildRemindConfirm(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogRemindConfirm>(root, "DialogRemindConfirm");
    RemindPanel(d->Owner(), "ButtonCancel", "取 消", "ButtonConfirm", "确 认")
        ->AddComponent<Common::ButtonCountdownConfirm>();
    // The voice-code question: a text over the buttons' panel that takes no pointer.
    GameObject* voice =
        AccountTemplate::Box(d->Owner(), "RemindConfirmPanelVocieVerification", {0, 60}, {560, 120});
    voice->AddComponent<RemindConfirmPanelVocieVerification>();
    auto* question = AccountTemplate::Stretch(*voice, "Text")->AddComponent<engine::ui::Text>();
    question->SetText("我们将以电话方式告知您验证码，请注意接听");
    question->raycastTarget = false;
}

// The loading indicator last, so that it opens over whatever asked for it.
void BuildLoading(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<OLUILoading>(root, "OLUILoading");
    GameObject* bg = AccountTemplate::Box(d->Owner(), "ImageLoadingBg", {0, 0}, {160, 160});
    bg->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.6f};
    GameObject* spinner = AccountTemplate::Box(*bg, "ImageLoading", {0, 0}, {96, 96});
    spinner->AddComponent<engine::ui::Image>()->raycastTarget = false;
    spinner->AddComponent<engine::Animator>();
}

}  // namespace

const std::vector<AccountTemplate::Dialog>& AccountTemplate::Dialogs() {
    static const std::vector<Dialog> dialogs = {
        {"loginchoice", &BuildLoginChoice},
        {"DialogLogin", &BuildLogin},
        {"DialogChangeAccount", &BuildChangeAccount},
        {"DialogBind", &BuildBind},
        {"DialogService", &BuildService},
        {"DialogVerfication", &BuildVerfication},
        {"DialogRemind", &BuildRemind},
        {"DialogRemindConfirm", &BuildRemindConfirm},
        {"OLUILoading", &BuildLoading},
    };
    return dialogs;
}

GameObject* AccountTemplate::Box(GameObject& parent, const char* name, Vec2 pos, Vec2 size, bool active) {
    GameObject* o = GameObject::Create(name, &parent, active);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0.5f, 0.5f});
    r->AnchorMax({0.5f, 0.5f});
    r->Pivot({0.5f, 0.5f});
    r->AnchoredPosition(pos);
    r->SizeDelta(size);
    return o;
}

GameObject* AccountTemplate::Stretch(GameObject& parent, const char* name, bool active) {
    GameObject* o = GameObject::Create(name, &parent, active);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0, 0});
    r->AnchorMax({1, 1});
    r->SizeDelta({0, 0});
    return o;
}

GameObject* AccountTemplate::Button(GameObject& parent, const char* name, Vec2 pos, const char* caption) {
    GameObject* o = Box(parent, name, pos, {240, 64});
    o->AddComponent<engine::ui::Image>();
    o->AddComponent<engine::ui::Button>();
    auto* label = Stretch(*o, "Text")->AddComponent<engine::ui::Text>();
    label->SetText(caption);
    label->raycastTarget = false;
    label->Owner().AddComponent<I18N::UguiTextTranslator>();
    return o;
}

std::unique_ptr<GameObject> AccountTemplate::Build() {
    std::unique_ptr<GameObject> root = GameObject::CreateDormant(OLUIManager::kRootName);
    root->Layer(engine::NameToLayer("UI"));
    root->AddComponent<engine::ui::RectTransform>();
    root->AddComponent<engine::ui::Canvas>()->sortingOrder = 100;
    root->AddComponent<engine::ui::GraphicRaycaster>();
    root->AddComponent<OLUIManager>();

    GameObject* tips = Stretch(*root, "tips_item", false);
    tips->AddComponent<OLUITips>();
    GameObject* tipsBg = Box(*tips, "ImageBg", {0, -200}, {520, 72});
    auto* tipsImage = tipsBg->AddComponent<engine::ui::Image>();
    tipsImage->color = engine::Color{0.1f, 0.1f, 0.1f, 1};
    tipsImage->raycastTarget = false;
    auto* tipsText = Stretch(*tipsBg, "TextTips")->AddComponent<engine::ui::Text>();
    tipsText->raycastTarget = false;

    GameObject* mask = Stretch(*root, "Mask", false);
    mask->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.5f};

    for (const Dialog& d : Dialogs())
        d.build(*root);
    return root;
}

engine::Json AccountTemplate::Json() {
    std::unique_ptr<GameObject> root = Build();
    return engine::TemplateWriter().Write(*root);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
