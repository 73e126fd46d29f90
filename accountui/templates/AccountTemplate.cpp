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
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/DropdownWithRegion.h"
#include "accountui/widgets/RemindConfirmPanelVocieVerification.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

using engine::GameObject;
using engine::Vec2;

// A label over the whole of its parent that takes no pointer, translated from its authored text.
engine::ui::Text* FillLabel(GameObject& parent, const char* name, const char* text) {
    auto* label = AccountTemplate::Stretch(parent, name)->AddComponent<engine::ui::Text>();
    label->SetText(text);
    label->raycastTarget = false;
    label->Owner().AddComponent<I18N::UguiTextTranslator>();
    return label;
}

// An input field of `size`: its label "Text" and its placeholder "Placeholder" (set by the dialog).
engine::ui::InputField* InputBox(GameObject& parent, const char* name, Vec2 pos, Vec2 size, bool password) {
    GameObject* o = AccountTemplate::Box(parent, name, pos, size);
    o->AddComponent<engine::ui::Image>();
    auto* field = o->AddComponent<engine::ui::InputField>();
    auto* text = AccountTemplate::Stretch(*o, "Text")->AddComponent<engine::ui::Text>();
    text->raycastTarget = false;
    auto* placeholder = AccountTemplate::Stretch(*o, "Placeholder")->AddComponent<engine::ui::Text>();
    placeholder->raycastTarget = false;
    placeholder->color = engine::Color{0.6f, 0.6f, 0.6f, 1};
    field->textComponent = text;
    field->placeholder = placeholder;
    field->characterLimit = 64;
    if (password) field->contentType = engine::ui::InputField::ContentType::Password;
    return field;
}

// The area-code dropdown: its caption "Label" and the list template "Template/Viewport/Content/Item" with
// the item's background and label; the area codes come from the package's table when a dialog fills it.
GameObject* AreaCodeDropdown(GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject* o = AccountTemplate::Box(parent, name, pos, size);
    o->AddComponent<engine::ui::Image>();
    auto* dropdown = o->AddComponent<DropdownWithRegion>();
    auto* caption = AccountTemplate::Stretch(*o, "Label")->AddComponent<engine::ui::Text>();
    caption->raycastTarget = false;
    GameObject* list = GameObject::Create("Template", o, false);
    auto* listRect = list->AddComponent<engine::ui::RectTransform>();
    listRect->AnchorMin({0, 0});
    listRect->AnchorMax({1, 0});
    listRect->Pivot({0.5f, 1});
    listRect->SizeDelta({0, 240});
    list->AddComponent<engine::ui::Image>();
    GameObject* viewport = AccountTemplate::Stretch(*list, "Viewport");
    viewport->AddComponent<engine::ui::Image>();
    GameObject* content = GameObject::Create("Content", viewport);
    auto* contentRect = content->AddComponent<engine::ui::RectTransform>();
    contentRect->AnchorMin({0, 1});
    contentRect->AnchorMax({1, 1});
    contentRect->Pivot({0.5f, 1});
    contentRect->SizeDelta({0, 48});
    GameObject* item = GameObject::Create("Item", content);
    auto* itemRect = item->AddComponent<engine::ui::RectTransform>();
    itemRect->AnchorMin({0, 0.5f});
    itemRect->AnchorMax({1, 0.5f});
    itemRect->SizeDelta({0, 44});
    auto* itemToggle = item->AddComponent<engine::ui::Toggle>();
    auto* itemBackground = AccountTemplate::Stretch(*item, "ItemBackground")->AddComponent<engine::ui::Image>();
    itemToggle->targetGraphic = itemBackground;
    auto* itemLabel = AccountTemplate::Stretch(*item, "ItemLabel")->AddComponent<engine::ui::Text>();
    itemLabel->raycastTarget = false;
    dropdown->templateRect = listRect;
    dropdown->captionText = caption;
    dropdown->itemText = itemLabel;
    return o;
}

// The login choice: the guest and account buttons, and the service-terms toggle (authored on: a player
// without a saved account is asked by the service-terms dialog, one with an account is not asked again)
// with its label and, inside the label beside the box, the terms link.
void BuildLoginChoice(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogLoginChoice>(root, OLUIManager::kLoginChoiceName);
    GameObject* panel = AccountTemplate::Box(d->Owner(), "PanelLoginChoice", {0, 0}, {640, 480});
    panel->AddComponent<engine::ui::Image>();
    AccountTemplate::Button(*panel, "ButtonGuestLogin", {-150, 40}, "游客登录");
    AccountTemplate::Button(*panel, "ButtonAccountLogin", {150, 40}, "帐号登录");
    GameObject* toggleObject = AccountTemplate::Box(*panel, "ToggleService", {-200, -120}, {40, 40});
    toggleObject->AddComponent<engine::ui::Image>();
    auto* toggle = toggleObject->AddComponent<engine::ui::Toggle>();
    auto* check = AccountTemplate::Box(*toggleObject, "Checkmark", {0, 0}, {32, 32})
                      ->AddComponent<engine::ui::Image>();
    check->color = engine::Color{0.85f, 0.24f, 0.18f, 1};
    check->raycastTarget = false;
    toggle->graphic = check;
    toggle->SetIsOnWithoutNotify(true);
    GameObject* label = AccountTemplate::Box(*toggleObject, "Label", {200, 0}, {320, 40});
    auto* labelText = label->AddComponent<engine::ui::Text>();
    labelText->SetText("我已阅读并同意");
    labelText->raycastTarget = false;
    label->AddComponent<I18N::UguiTextTranslator>();
    GameObject* link = AccountTemplate::Box(*label, "ButtonOpenPermission", {90, 0}, {140, 40});
    link->AddComponent<engine::ui::Image>();
    link->AddComponent<engine::ui::Button>();
    FillLabel(*link, "Text", "服务条款");
}

// The login dialog: both logos (the dialog shows the one of its variant), the account input beside its
// area-code dropdown (overseas, while digits are typed) in "ImageInputBg", the password input with its
// show-password button, and the login, reset-password, register and close buttons.
void BuildLogin(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogLogin>(root, "DialogLogin");
    GameObject* panel = AccountTemplate::Box(d->Owner(), "PanelLogin", {0, 0}, {720, 600});
    panel->AddComponent<engine::ui::Image>();
    for (const char* logo : {"ImageLogo", "ImageLogoTradi"})
        AccountTemplate::Box(*panel, logo, {0, 220}, {200, 60})->AddComponent<engine::ui::Image>()->raycastTarget =
            false;
    GameObject* inputBg = AccountTemplate::Box(*panel, "ImageInputBg", {0, 120}, {460, 71});
    inputBg->AddComponent<engine::ui::Image>();
    AreaCodeDropdown(*inputBg, "DropdownAreaCode", {-180, 0}, {80, 63});
    InputBox(*inputBg, "InputFieldAccount", {42, 0}, {441, 63}, false);
    InputBox(*panel, "InputFieldPassword", {0, 30}, {441, 63}, true);
    GameObject* view = AccountTemplate::Box(*panel, "ButtonViewPassword", {260, 30}, {48, 48});
    view->AddComponent<engine::ui::Image>();
    view->AddComponent<engine::ui::Button>();
    view->AddComponent<Common::ButtonViewPassword>();
    for (const char* icon : {"ImageShowPassword", "ImageHiddenPassword"})
        AccountTemplate::Box(*view, icon, {0, 0}, {32, 32})->AddComponent<engine::ui::Image>()->raycastTarget =
            false;
    AccountTemplate::Button(*panel, "ButtonLogin", {0, -70}, "登 录");
    AccountTemplate::Button(*panel, "ButtonResetPassword", {-150, -170}, "忘记密码");
    AccountTemplate::Button(*panel, "ButtonRegister", {150, -170}, "注册帐号");
    AccountTemplate::Button(*panel, "ButtonClose", {300, 250}, "关 闭");
}

void BuildChangeAccount(GameObject& root) {
    AccountTemplate::DialogObject<DialogChangeAccount>(root, "DialogChangeAccount");
}

void BuildBind(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogBind>(root, "DialogBind");
    AccountTemplate::PanelObject<BindPanelBound>(d->Owner(), "BindPanelBound");
    AccountTemplate::PanelObject<BindPanelUnBound>(d->Owner(), "BindPanelUnBound");
}

// The service-terms dialog: its text, the terms link and the refuse and agree buttons, on its background.
void BuildService(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogService>(root, "DialogService");
    GameObject* bg = d->Owner().Find("ImageBg");
    GameObject* text = AccountTemplate::Box(*bg, "TextService", {0, 120}, {600, 160});
    auto* label = text->AddComponent<engine::ui::Text>();
    label->SetText("欢迎来到游戏！请阅读并同意服务条款后开始游戏。");
    label->raycastTarget = false;
    text->AddComponent<I18N::UguiTextTranslator>();
    GameObject* link = AccountTemplate::Box(*bg, "ButtonLink", {0, 20}, {240, 48});
    link->AddComponent<engine::ui::Image>();
    link->AddComponent<engine::ui::Button>();
    FillLabel(*link, "Text", "《服务条款》");
    AccountTemplate::Button(*bg, "ButtonRefuse", {-150, -120}, "拒 绝");
    AccountTemplate::Button(*bg, "ButtonAgree", {150, -120}, "同 意");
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
