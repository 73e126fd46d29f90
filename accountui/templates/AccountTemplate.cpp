/*
 * Assembles the account UI as a tree of game objects in memory and turns it into a JSON template.
 * Build makes the root with its canvas, adds the tips bar and the mask, then runs the builders
 * listed by Dialogs in order, and Json writes the finished tree and lets it go. The builders share
 * no state: each receives the root, hangs one dialog under it and fills it through the static
 * helpers Box, Stretch, Button, Label, Input and Dropdown. Creation order matters, since later
 * siblings are drawn over earlier ones. Positions are offsets from the parent's centre with y
 * pointing up.
 */
#include "accountui/templates/AccountTemplate.h"

#include "accountui/common/ButtonCountdownConfirm.h"
#include "accountui/i18n/UguiTextTranslator.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/BindPanelUnBound.h"
#include "accountui/ui/DialogBind.h"
#include "accountui/ui/DialogBindPhone.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogFindGuest.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogLoginChoice.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogResendMail.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/DialogVerfication.h"
#include "accountui/ui/OLUILoading.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/OLUITips.h"
#include "accountui/ui/PanelFind.h"
#include "accountui/ui/PanelRoleInfo.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegister2.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RegisterPanelPhoneRegister2.h"
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "accountui/ui/RemindConfirmPanelRegAndBind.h"
#include "accountui/ui/RemindPanelBindPhone.h"
#include "accountui/ui/RemindPanelFindPassword.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmail.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmailWithoutActive.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyMobile.h"
#include "accountui/ui/RemindPanelResetPassword.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "accountui/ui/ResetPasswordInputNewPassword.h"
#include "accountui/ui/ResetPasswordInputPhone.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "accountui/ui/ResetPasswordSelectMode.h"
#include "accountui/ui/RoleItem.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/ButtonResendEmail.h"
#include "accountui/widgets/ButtonSend.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/DropdownWithRegion.h"
#include "accountui/widgets/PanelCaptcha.h"
#include "accountui/widgets/RemindConfirmPanelVocieVerification.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

using engine::GameObject;
using engine::Vec2;

// A label over the whole of its parent that takes no pointer, translated from its authored text.
engine::ui::Text* FillLabel(GameObject& parent, const char* name, const char* text) {
    // Stretch returns the new object, so the text component is what gets kept here; the translator
    // is then attached to the same object through Owner().
    auto* label = AccountTemplate::Stretch(parent, name)->AddComponent<engine::ui::Text>();
    label->SetText(text);
    // With the text out of the way, a press lands on the image of the parent, which carries the
    // button.
    label->raycastTarget = false;
    label->Owner().AddComponent<I18N::UguiTextTranslator>();
    return label;
}

// The login choice: the guest and account buttons, and the service-terms toggle (authored on: a player
// without a saved account is asked by the service-terms dialog, one with an account is not asked again)
// with its label and, inside the label beside the box, the terms link.
void BuildLoginChoice(GameObject& root) {
    // The name is taken from the manager's constant, whereas the other builders write theirs as a
    // literal.
    auto* d = AccountTemplate::DialogObject<DialogLoginChoice>(root, OLUIManager::kLoginChoiceName);
    GameObject* panel = AccountTemplate::Box(d->Owner(), "PanelLoginChoice", {0, 0}, {640, 480});
    panel->AddComponent<engine::ui::Image>();
    AccountTemplate::Button(*panel, "ButtonGuestLogin", {-150, 40}, "游客登录");
    AccountTemplate::Button(*panel, "ButtonAccountLogin", {150, 40}, "帐号登录");
    // The toggle's own image is the 40 x 40 box the player presses. The check mark is a separate
    // child image, so that the toggle can show and hide it while the box stays visible.
    GameObject* toggleObject = AccountTemplate::Box(*panel, "ToggleService", {-200, -120}, {40, 40});
    toggleObject->AddComponent<engine::ui::Image>();
    auto* toggle = toggleObject->AddComponent<engine::ui::Toggle>();
    auto* check =
        AccountTemplate::Box(*toggleObject, "Checkmark", {0, 0}, {32, 32})->AddComponent<engine::ui::Image>();
    check->color = engine::Color{0.85f, 0.24f, 0.18f, 1};
    check->raycastTarget = false;
    // Links the check mark to the toggle; without this the toggle has no image to switch with its
    // state.
    toggle->graphic = check;
    // Sets the initial state without raising the change event, so that building the tree does not
    // look like a choice made by the player.
    toggle->SetIsOnWithoutNotify(true);
    // The label is a child of the toggle and its offset counts from the box. At x 200 and 320 wide
    // it covers 40 to 360, leaving 20 units after the box, whose right edge is at 20.
    GameObject* label = AccountTemplate::Label(*toggleObject, "Label", {200, 0}, {320, 40}, "我已阅读并同意");
    // Label attaches no translator, unlike Button, so a label with fixed wording needs one added
    // here.
    label->AddComponent<I18N::UguiTextTranslator>();
    // Measured from the label's centre, the link covers x 20 to 160 and so ends exactly at the
    // label's right edge. Widening the link or the label means moving the link too.
    GameObject* link = AccountTemplate::Box(*label, "ButtonOpenPermission", {90, 0}, {140, 40});
    link->AddComponent<engine::ui::Image>();
    link->AddComponent<engine::ui::Button>();
    FillLabel(*link, "Text", "服务条款");
}

// The login dialog: both logos (the dialog shows the one of its variant), the account input beside its
// area-code dropdown (overseas, while digits are typed) in "ImageInputBg", the password input with its
// show-password button, and the login, reset-password, register and close buttons.
void BuildLogin(GameObject& root) {
    // Builds its own 720 x 600 panel instead of using DialogPanel, because it has a close button
    // in another place and no back button.
    auto* d = AccountTemplate::DialogObject<DialogLogin>(root, "DialogLogin");
    GameObject* panel = AccountTemplate::Box(d->Owner(), "PanelLogin", {0, 0}, {720, 600});
    panel->AddComponent<engine::ui::Image>();
    // Both logos occupy the same spot, so showing the two at once would draw one over the other.
    for (const char* logo : {"ImageLogo", "ImageLogoTradi"})
        AccountTemplate::Box(*panel, logo, {0, 220}, {200, 60})
            ->AddComponent<engine::ui::Image>()
            ->raycastTarget = false;
    // The account input and the dropdown are children of this background, so their offsets count
    // from its centre at y 120 and they move and hide along with it.
    GameObject* inputBg = AccountTemplate::Box(*panel, "ImageInputBg", {0, 120}, {460, 71});
    inputBg->AddComponent<engine::ui::Image>();
    AccountTemplate::Dropdown(*inputBg, "DropdownAreaCode", {-190, 0});
    AccountTemplate::Input(*inputBg, "InputFieldAccount", {52, 0});
    // Input returns the object rather than the field, hence the lookup. It needs no null check
    // because Input adds an InputField to each object it makes.
    AccountTemplate::Input(*panel, "InputFieldPassword", {0, 30})
        ->GetComponent<engine::ui::InputField>()
        ->contentType = engine::ui::InputField::ContentType::Password;
    // A plain 48 x 48 box is used here, smaller than the 240 x 64 button that ViewPasswordButton
    // gets from Button, and it has no caption child.
    GameObject* view = AccountTemplate::Box(*panel, "ButtonViewPassword", {260, 30}, {48, 48});
    view->AddComponent<engine::ui::Image>();
    view->AddComponent<engine::ui::Button>();
    view->AddComponent<Common::ButtonViewPassword>();
    // The two icons share the centre of the button and ignore the pointer, so a press reaches the
    // button whichever icon is on display.
    for (const char* icon : {"ImageShowPassword", "ImageHiddenPassword"})
        AccountTemplate::Box(*view, icon, {0, 0}, {32, 32})
            ->AddComponent<engine::ui::Image>()
            ->raycastTarget = false;
    AccountTemplate::Button(*panel, "ButtonLogin", {0, -70}, "登 录");
    AccountTemplate::Button(*panel, "ButtonResetPassword", {-150, -170}, "忘记密码");
    AccountTemplate::Button(*panel, "ButtonRegister", {150, -170}, "注册帐号");
    AccountTemplate::Button(*panel, "ButtonClose", {300, 250}, "关 闭");
}

// A dialog's panel over its middle, with its background and, when `back`, its back and close buttons at the
// top corners (close alone otherwise).
GameObject* DialogPanel(GameObject& dialog, const char* name, bool back = true) {
    // Later calls place their widgets relative to this panel, whose edges lie at x -380 and 380
    // and y -320 and 320. A corner button at x 250 covers 130 to 370 and at y 270 covers 238 to
    // 302, which leaves margins of 10 and 18.
    GameObject* panel = AccountTemplate::Box(dialog, name, {0, 0}, {760, 640});
    panel->AddComponent<engine::ui::Image>();
    // Without the back button the close button keeps its corner, so the layout of the rest does
    // not shift.
    if (back) AccountTemplate::Button(*panel, "ButtonBack", {-250, 270}, "返 回");
    AccountTemplate::Button(*panel, "ButtonClose", {250, 270}, "关 闭");
    return panel;
}

// The account input "ImageInputBg" near the top of a panel: "InputFieldAccount" with the area-code dropdown
// "DropdownAreaCode" at its left (shown only for phone numbers overseas).
void AccountInput(GameObject& panel) {
    // The background reaches from y 118.5 to 181.5. On a panel made by DialogPanel that is 56.5
    // below the corner buttons, whose lower edge is at 238.
    GameObject* bg = AccountTemplate::Box(panel, "ImageInputBg", {0, 150}, {441, 63});
    AccountTemplate::Input(*bg, "InputFieldAccount", {0, 0});
    // Created after the input, so it is drawn above it where they overlap. It covers x -220 to
    // -100, just inside the background's left edge at -220.5.
    AccountTemplate::Dropdown(*bg, "DropdownAreaCode", {-160, 0});
}

// A password input: its text shows masked.
GameObject* PasswordInput(GameObject& parent, const char* name, Vec2 pos) {
    GameObject* o = AccountTemplate::Input(parent, name, pos);
    // The content type is a property of the field, so the mask has to be set after Input has
    // created it.
    o->GetComponent<engine::ui::InputField>()->contentType = engine::ui::InputField::ContentType::Password;
    return o;
}

// A get-code button (ButtonRequestSMSCode). It is drawn as a text link (its styles switch its image off), so
// its label takes the pointer.
GameObject* GetCodeButton(GameObject& parent, const char* name, Vec2 pos) {
    GameObject* button = AccountTemplate::Button(parent, name, pos, "获取验证码");
    // The component goes on the button object itself, beside the Button component, not on the
    // caption.
    button->AddComponent<Common::ButtonRequestSMSCode>();
    // Reverses what Button has just set. The lookup depends on Button naming its caption child
    // "Text"; renaming that child there would make Find fail to locate it here.
    button->Find("Text")->GetComponent<engine::ui::Text>()->raycastTarget = true;
    return button;
}

// A show-password button (ButtonViewPassword) with its two icons, which take no pointer.
GameObject* ViewPasswordButton(GameObject& parent, const char* name, Vec2 pos) {
    // Button still creates its "Text" child for an empty caption. The icons are added after it and
    // are therefore drawn above it.
    GameObject* view = AccountTemplate::Button(parent, name, pos, "");
    view->AddComponent<Common::ButtonViewPassword>();
    for (const char* icon : {"ImageShowPassword", "ImageHiddenPassword"})
        AccountTemplate::Box(*view, icon, {0, 0}, {32, 32})
            ->AddComponent<engine::ui::Image>()
            ->raycastTarget = false;
    return view;
}

// An image captcha (Common::PanelCaptcha), hidden until the service asks for a code: the code input and, at
// its right, the change button whose child "Image" shows the picture.
GameObject* CaptchaPanel(GameObject& parent, const char* name, Vec2 pos) {
    // The last argument creates the panel inactive, which keeps its whole row out of sight while
    // leaving the objects in the template.
    GameObject* panel = AccountTemplate::Box(parent, name, pos, {600, 63}, false);
    panel->AddComponent<Common::PanelCaptcha>();
    // Input and change button fit side by side in the 600 wide panel: the input covers x -250 to
    // 70 and the button 120 to 280, with 50 units between them.
    AccountTemplate::Input(*panel, "InputFieldVerificationCode", {-90, 0}, {320, 63});
    GameObject* change = AccountTemplate::Box(*panel, "ButtonChangeVerificationCode", {200, 0}, {160, 63});
    change->AddComponent<engine::ui::Image>();
    change->AddComponent<engine::ui::Button>();
    // The picture is inactive on its own account, so switching the panel on is not enough to show
    // it; it has to be activated separately. It ignores the pointer so that a press on the picture
    // reaches the change button behind it.
    AccountTemplate::Stretch(*change, "Image", false)->AddComponent<engine::ui::Image>()->raycastTarget =
        false;
    return panel;
}

// The change-account dialog: an account and a password to type, confirm, and the ways to a
// password reset or a new registration. The rows run downwards at y 150, 60, -40 and -150. The
// bottom buttons, 240 wide at x -130 and 130, cover -250 to -10 and 10 to 250, so they keep 20
// units between them.
void BuildChangeAccount(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogChangeAccount>(root, "DialogChangeAccount");
    GameObject* panel = DialogPanel(d->Owner(), "PanelChangeAccount");
    AccountInput(*panel);
    PasswordInput(*panel, "InputFieldPassword", {0, 60});
    AccountTemplate::Button(*panel, "ButtonConfirm", {0, -40}, "确 认");
    AccountTemplate::Button(*panel, "ButtonResetPassword", {-130, -150}, "忘记密码");
    AccountTemplate::Button(*panel, "ButtonRegister", {130, -150}, "注册帐号");
}

// The account-management dialog: on its background both logos (the dialog shows the one of its variant) and
// the close button; the bound panel (the masked account, change account, bind phone beside reset password,
// find guest) and the unbound panel (the account input with its area-code dropdown, next, register, change
// account), each clear of the close button.
void BuildBind(GameObject& root) {
    using T = AccountTemplate;
    // The dialog object has to come with a child named "ImageBg" from DialogObject, because the
    // next step looks it up and uses the result directly.
    auto* d = T::DialogObject<DialogBind>(root, "DialogBind");
    // The frame hangs under the background, while the bound and unbound panels are added later to
    // the dialog itself. That order puts both panels above the frame with its logos, and lets them
    // be switched without touching the close button.
    GameObject* frame = T::Box(*d->Owner().Find("ImageBg"), "PanelBindAccount", {0, 0}, {760, 640});
    frame->AddComponent<engine::ui::Image>();
    for (const char* logo : {"ImageLogo", "ImageLogoTradi"})
        T::Box(*frame, logo, {0, 250}, {200, 60})->AddComponent<engine::ui::Image>()->raycastTarget = false;
    T::Button(*frame, "ButtonClose", {250, 270}, "关 闭");

    // PanelObject returns the panel's component; Owner() gives the game object that the layout
    // helpers need as parent. The same pattern is used for each panel in the other dialogs.
    GameObject& bound = T::PanelObject<BindPanelBound>(d->Owner(), "BindPanelBound")->Owner();
    GameObject* current = T::Box(bound, "ImageInput", {0, 150}, {460, 63});
    current->AddComponent<engine::ui::Image>()->raycastTarget = false;
    // This is a text and not an input, so the current account can be read here but not edited.
    T::Label(*current, "TextCurrentAccount", {0, 0}, {437, 49.5f});
    T::Button(bound, "ButtonResetPassword", {0, 32}, "修改密码");
    T::Button(bound, "ButtonBindPhone", {183, 32}, "绑定手机");
    T::Button(bound, "ButtonChangeAccount2", {0, -80}, "切换帐号");
    T::Button(bound, "ButtonFindGuest", {0, -180}, "找回游客角色");

    // Holds a second set of buttons under names that differ from the bound panel's:
    // "ButtonChangeAccount2" there is "ButtonChangeAccount" here, and registering is
    // "ButtonRegister1". Keep them distinct when editing either panel.
    GameObject& unbound = T::PanelObject<BindPanelUnBound>(d->Owner(), "BindPanelUnBound")->Owner();
    AccountInput(unbound);
    T::Button(unbound, "ButtonNext", {0, 32}, "下一步");
    T::Button(unbound, "ButtonRegister1", {-150, -80}, "注册帐号");
    T::Button(unbound, "ButtonChangeAccount", {150, -80}, "切换帐号");
}

// The service-terms dialog: its text, the terms link and the refuse and agree buttons, on its background.
void BuildService(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogService>(root, "DialogService");
    // The widgets are laid straight on the background. DialogPanel is not used, so this dialog has
    // no back or close button and the player answers with refuse or agree.
    GameObject* bg = d->Owner().Find("ImageBg");
    AccountTemplate::Label(*bg, "TextService", {0, 120}, {600, 160},
                           "欢迎来到游戏！请阅读并同意服务条款后开始游戏。")
        ->AddComponent<I18N::UguiTextTranslator>();
    // The image gives the link an area the pointer can hit, since its text ignores the pointer.
    GameObject* link = AccountTemplate::Box(*bg, "ButtonLink", {0, 20}, {240, 48});
    link->AddComponent<engine::ui::Image>();
    link->AddComponent<engine::ui::Button>();
    FillLabel(*link, "Text", "《服务条款》");
    AccountTemplate::Button(*bg, "ButtonRefuse", {-150, -120}, "拒 绝");
    AccountTemplate::Button(*bg, "ButtonAgree", {150, -120}, "同 意");
}

// The dialog that asks for the password of an account already known: the account is a label, so
// only the password can be typed. DialogPanel is called without a back button. The three bottom
// buttons just fit the 760 wide panel, covering x -370 to -130, -120 to 120 and 130 to 370, with
// gaps of 10; a longer button or a fourth one would not fit in that row.
void BuildVerfication(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogVerfication>(root, "DialogVerfication");
    GameObject* panel = DialogPanel(d->Owner(), "PanelVerification", false);
    AccountTemplate::Label(*panel, "TextAccount", {0, 150}, {441, 63});
    PasswordInput(*panel, "InputFieldPassword", {0, 60});
    AccountTemplate::Button(*panel, "ButtonNext", {0, -40}, "下一步");
    AccountTemplate::Button(*panel, "ButtonResetPassword", {-250, -150}, "忘记密码");
    AccountTemplate::Button(*panel, "ButtonRegister", {0, -150}, "注册帐号");
    AccountTemplate::Button(*panel, "ButtonChangeAccount", {250, -150}, "切换帐号");
}

// The registration dialog: its frame "PanelRegister" with back and close, and the five panels over it.
void BuildRegist(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogRegist>(root, "DialogRegist");
    // Created before the registration panels and used as their parent, so back and close are
    // shared by all five and hiding the frame hides whichever panel is open.
    GameObject* frame = DialogPanel(d->Owner(), "PanelRegister");

    GameObject* phone =
        &AccountTemplate::PanelObject<RegisterPanelPhoneRegister>(*frame, "RegisterPanelPhoneRegister")
             ->Owner();
    // This input and the following dropdown with its "Tw" input share the row at y 150. They are
    // two alternatives for the same entry and overlap, so they are not meant to be seen together.
    AccountTemplate::Input(*phone, "InputFieldPhoneNumber", {0, 150});
    AccountTemplate::Dropdown(*phone, "DropdownAreaCodeTw", {-160, 150});
    AccountTemplate::Input(*phone, "InputFieldPhoneNumberTw", {40, 150}, {356, 63});
    // The code input is narrowed to 320 and shifted left to leave room for the get-code button: it
    // ends at x 100, exactly where the 240 wide button at x 220 begins. The button ends at 340,
    // inside the frame's edge at 380. The other code rows with a get-code button use the same
    // numbers.
    AccountTemplate::Input(*phone, "InputFieldVerificationCode2", {-60, 60}, {320, 63});
    GetCodeButton(*phone, "ButtonGetVerificationCode", {220, 60});
    // Sits under the get-code button: its top edge is at y 12 and that button's lower edge at y
    // 28.
    AccountTemplate::Button(*phone, "ButtonNoGetSMS", {220, -20}, "收不到短信")
        ->AddComponent<Common::ButtonNoGetSMS>();
    AccountTemplate::Button(*phone, "ButtonMailRegister", {-180, -200}, "邮箱注册");
    AccountTemplate::Button(*phone, "ButtonNext", {180, -200}, "下一步");

    GameObject* phone2 =
        &AccountTemplate::PanelObject<RegisterPanelPhoneRegister2>(*frame, "RegisterPanelPhoneRegister2")
             ->Owner();
    // The text is left at Label's default and no translator is attached.
    AccountTemplate::Label(*phone2, "TextTips", {0, 170}, {600, 80});
    PasswordInput(*phone2, "InputFieldPassword", {0, 60});
    ViewPasswordButton(*phone2, "ButtonViewPassword", {300, 60});
    // The terms open from a button here; unlike the login choice, this panel has no toggle to
    // tick.
    AccountTemplate::Button(*phone2, "ButtonTerms", {0, -40}, "服务条款");
    AccountTemplate::Button(*phone2, "ButtonReg", {-180, -200}, "注 册");
    AccountTemplate::Button(*phone2, "ButtonRegAndBind", {180, -200}, "注册并绑定");

    GameObject* mail =
        &AccountTemplate::PanelObject<RegisterPanelMailRegister>(*frame, "RegisterPanelMailRegister")
             ->Owner();
    AccountTemplate::Input(*mail, "InputFieldMailBox", {0, 150});
    // The field and its show-password button carry the suffix 1 in the two mail panels, while the
    // second phone panel uses the names without it.
    PasswordInput(*mail, "InputFieldPassword1", {0, 60});
    ViewPasswordButton(*mail, "ButtonViewPassword1", {300, 60});
    AccountTemplate::Button(*mail, "ButtonNoGetMail", {-180, -200}, "收不到邮件");
    AccountTemplate::Button(*mail, "ButtonNext", {180, -200}, "下一步");

    GameObject* mail2 =
        &AccountTemplate::PanelObject<RegisterPanelMailRegister2>(*frame, "RegisterPanelMailRegister2")
             ->Owner();
    AccountTemplate::Label(*mail2, "TextTips3", {0, 190}, {600, 80});
    // Dropdown and phone input repeat the geometry of the phone panel at y 100, with the code row
    // 90 lower at y 10.
    AccountTemplate::Dropdown(*mail2, "DropdownAreaCodeTw", {-160, 100});
    AccountTemplate::Input(*mail2, "InputFieldPhoneNumberTw", {40, 100}, {356, 63});
    AccountTemplate::Input(*mail2, "InputFieldVerificationCode2", {-60, 10}, {320, 63});
    // The get-code button shows only its label (no image) after its first cooldown: the label takes the
    // press.
    GameObject* getCode =
        AccountTemplate::Button(*mail2, "ButtonGetVerificationCode", {220, 10}, "获取验证码");
    // These steps match GetCodeButton, written out in place. A change to how get-code buttons are
    // made has to be carried over to this copy and to those in the password-reset and
    // phone-binding dialogs.
    getCode->AddComponent<Common::ButtonRequestSMSCode>();
    getCode->Find("Text")->GetComponent<engine::ui::Text>()->raycastTarget = true;
    AccountTemplate::Button(*mail2, "ButtonTerms", {0, -80}, "服务条款");
    AccountTemplate::Button(*mail2, "ButtonReg", {0, -200}, "注 册");

    GameObject* mailTw =
        &AccountTemplate::PanelObject<RegisterPanelMailRegisterTW>(*frame, "RegisterPanelMailRegisterTW")
             ->Owner();
    AccountTemplate::Input(*mailTw, "InputFieldMailBox", {0, 170});
    PasswordInput(*mailTw, "InputFieldPassword1", {0, 90});
    ViewPasswordButton(*mailTw, "ButtonViewPassword1", {300, 90});
    // The captcha row covers y -21.5 to 41.5, which fits between the password row at 90 and the
    // terms button, whose top edge is at -48. The space stays empty while the captcha is hidden,
    // so nothing has to move when it appears.
    CaptchaPanel(*mailTw, "PanelVerificationCode", {0, 10});
    AccountTemplate::Button(*mailTw, "ButtonTerms", {0, -80}, "服务条款");
    AccountTemplate::Button(*mailTw, "ButtonRegister", {-180, -200}, "注 册");
    AccountTemplate::Button(*mailTw, "ButtonRegisterAndBind", {180, -200}, "注册并绑定");
}

// The password-reset dialog: its frame "PanelResetPassword" with back and close, and its three steps.
void BuildResetPassword(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogResetPassword>(root, "DialogResetPassword");
    // Parent of all three steps, so back and close stay in place while the steps are exchanged.
    GameObject* frame = DialogPanel(d->Owner(), "PanelResetPassword");

    GameObject* account = &AccountTemplate::PanelObject<ResetPasswordPanelInputAccount>(
                               *frame, "ResetPasswordPanelInputAccount")
                               ->Owner();
    // Uses the shared account row at y 150, whose lower edge at 118.5 leaves 37 units above the
    // captcha row.
    AccountInput(*account);
    // The image captcha, shown when the service asks for one: the typed code and the picture, which asks
    // for a new one when pressed.
    GameObject* captcha = AccountTemplate::Box(*account, "PanelVerificationCode", {0, 50}, {600, 63}, false);
    // Built in place and not through CaptchaPanel because the sizes differ: the change button is
    // 120 x 38 here against 160 x 63 there. The child names are the same in both.
    captcha->AddComponent<Common::PanelCaptcha>();
    AccountTemplate::Input(*captcha, "InputFieldVerificationCode", {-100, 0}, {320, 63});
    GameObject* change = AccountTemplate::Box(*captcha, "ButtonChangeVerificationCode", {200, 0}, {120, 38});
    change->AddComponent<engine::ui::Image>();
    change->AddComponent<engine::ui::Button>();
    // Starts inactive like the panel around it, so both have to be activated before a picture can
    // be seen.
    AccountTemplate::Stretch(*change, "Image", false)->AddComponent<engine::ui::Image>()->raycastTarget =
        false;
    AccountTemplate::Button(*account, "ButtonNext", {0, -200}, "下一步");

    GameObject* select =
        &AccountTemplate::PanelObject<ResetPasswordSelectMode>(*frame, "ResetPasswordSelectMode")->Owner();
    AccountTemplate::Label(*select, "TextTips1", {0, 180}, {600, 80});
    // Each way of resetting has its own box, with the button as its child, so hiding a box removes
    // the whole choice. The boxes cover y 20 to 100 and -100 to -20, 40 units apart.
    GameObject* byMobile = AccountTemplate::Box(*select, "ImageInputBg3", {0, 60}, {441, 80});
    // The button is given an empty caption and the contact text is a second child over it,
    // "TextPhone" here and "TextMail" in the other row. Being made by Label, it ignores the
    // pointer and the press reaches the button. At 240 x 40 it is as wide as the button and 24
    // lower.
    AccountTemplate::Label(*AccountTemplate::Button(*byMobile, "ButtonMode1", {0, 0}, ""), "TextPhone",
                           {0, 0}, {240, 40});
    GameObject* byMail = AccountTemplate::Box(*select, "ImageInputBg4", {0, -60}, {441, 80});
    AccountTemplate::Label(*AccountTemplate::Button(*byMail, "ButtonMode2", {0, 0}, ""), "TextMail", {0, 0},
                           {240, 40});

    GameObject* byPhone =
        &AccountTemplate::PanelObject<Common::ResetPasswordPhoneNumber>(*frame, "ResetPasswordPhoneNumber")
             ->Owner();
    GameObject* inputPhone =
        &AccountTemplate::PanelObject<ResetPasswordInputPhone>(*byPhone, "PanelInputPhone")->Owner();
    // The phone step is itself split in two panels, both children of "ResetPasswordPhoneNumber",
    // so hiding that object hides whichever of the two is open. Their object names,
    // "PanelInputPhone" and "PanelInputNewPassword", differ from their component types.
    AccountTemplate::Label(*inputPhone, "TextTips3", {0, 190}, {600, 80});
    AccountTemplate::Dropdown(*inputPhone, "DropdownAreaCode", {-160, 100});
    AccountTemplate::Input(*inputPhone, "InputFieldPhoneNumber", {40, 100}, {356, 63});
    AccountTemplate::Input(*inputPhone, "InputFieldVerificationCode", {-60, 10}, {320, 63});
    // The get-code button shows its label alone (its image is off), so the label takes the pointer.
    GameObject* getCode =
        AccountTemplate::Button(*inputPhone, "ButtonGetVerificationCode", {220, 10}, "获取验证码");
    getCode->AddComponent<Common::ButtonRequestSMSCode>();
    getCode->Find("Text")->GetComponent<engine::ui::Text>()->raycastTarget = true;
    AccountTemplate::Button(*inputPhone, "ButtonNoGetSMS", {220, -70}, "收不到短信")
        ->AddComponent<Common::ButtonNoGetSMS>();
    AccountTemplate::Button(*inputPhone, "ButtonNext", {0, -200}, "下一步");
    GameObject* newPassword =
        &AccountTemplate::PanelObject<ResetPasswordInputNewPassword>(*byPhone, "PanelInputNewPassword")
             ->Owner();
    // Has the same name as the label in the phone panel. The two have different parents, so a
    // lookup has to start from the right panel.
    AccountTemplate::Label(*newPassword, "TextTips3", {0, 190}, {600, 80});
    AccountTemplate::Input(*newPassword, "InputFieldPassword", {0, 60})
        ->GetComponent<engine::ui::InputField>()
        ->contentType = engine::ui::InputField::ContentType::Password;
    // Same construction as ViewPasswordButton, so the icons lie above the empty caption and ignore
    // the pointer.
    GameObject* viewNewPassword = AccountTemplate::Button(*newPassword, "ButtonViewPassword", {300, 60}, "");
    viewNewPassword->AddComponent<Common::ButtonViewPassword>();
    for (const char* icon : {"ImageShowPassword", "ImageHiddenPassword"})
        AccountTemplate::Box(*viewNewPassword, icon, {0, 0}, {32, 32})
            ->AddComponent<engine::ui::Image>()
            ->raycastTarget = false;
    AccountTemplate::Button(*newPassword, "ButtonConfirm", {0, -200}, "确 认");
}

// The phone-binding dialog: the phone input with its area-code dropdown, the code input with the get-code
// button and, below it, the did-not-get-the-SMS button, and confirm.
void BuildBindPhone(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogBindPhone>(root, "DialogBindPhone");
    GameObject* panel = DialogPanel(d->Owner(), "PanelBindPhone");
    AccountInput(*panel);
    AccountTemplate::Input(*panel, "InputFieldVerificationCode", {-60, 60}, {320, 63});
    // The get-code button is drawn as its label alone (its SMS style turns the image off): the label takes
    // the pointer.
    GameObject* getCode = AccountTemplate::Button(*panel, "ButtonGetCode", {220, 60}, "获取验证码");
    getCode->AddComponent<Common::ButtonRequestSMSCode>();
    getCode->Find("Text")->GetComponent<engine::ui::Text>()->raycastTarget = true;
    AccountTemplate::Button(*panel, "ButtonNoSMS", {220, -20}, "收不到短信")
        ->AddComponent<Common::ButtonNoGetSMS>();
    AccountTemplate::Button(*panel, "ButtonConfirm", {0, -200}, "确 认");
}

// The guest-role search: the find panel with its button and searching image (the spinner's animation), and
// the role panel with its list "ScrollView/Viewport/Content" holding the inactive row template "RoleItem"
// (a button with its labels "RoleName", "RoleID" and "RoleLevel", the level authored as "-").
void BuildFindGuest(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogFindGuest>(root, "DialogFindGuest");
    GameObject* frame = DialogPanel(d->Owner(), "PanelFindGuest");
    GameObject* find = &AccountTemplate::PanelObject<PanelFind>(*frame, "PanelFind")->Owner();
    AccountTemplate::Button(*find, "ButtonFind", {0, -200}, "查 找");
    // Inactive at first, so the spinner is not seen until a search switches it on.
    GameObject* searching = AccountTemplate::Box(*find, "ImageSearching", {0, 40}, {96, 96}, false);
    searching->AddComponent<engine::ui::Image>()->raycastTarget = false;
    // The controller is created by name alone and handed over by unique_ptr, so the animator owns
    // it and each spinner has its own instance.
    searching->AddComponent<engine::Animator>()->Controller(
        std::make_unique<engine::AnimatorController>(AccountTemplate::kSpinnerController));
    GameObject* roles = &AccountTemplate::PanelObject<PanelRoleInfo>(*frame, "PanelRoleInfo")->Owner();
    GameObject* view = AccountTemplate::Box(*roles, "ScrollView", {0, -20}, {640, 440});
    // Viewport and content both stretch over the view, so the list starts with the full 640 x 440
    // area.
    GameObject* viewport = AccountTemplate::Stretch(*view, "Viewport");
    GameObject* content = AccountTemplate::Stretch(*viewport, "Content");
    auto* list = content->AddComponent<engine::ui::VerticalLayoutGroup>();
    list->spacing = 8;
    list->childAlignment = engine::ui::TextAnchor::UpperCenter;
    // The layout group positions the rows but leaves their size alone, so each keeps the 600 x 72
    // given below. With a spacing of 8, five rows take 5 x 72 + 4 x 8 = 392 units and fit the 440
    // high view; a sixth would need 472.
    list->childControlWidth = list->childControlHeight = false;
    list->childForceExpandWidth = list->childForceExpandHeight = false;
    // A copy of this row starts out inactive as well and has to be activated to be seen.
    GameObject* row = AccountTemplate::Box(*content, "RoleItem", {0, 0}, {600, 72}, false);
    row->AddComponent<engine::ui::Image>();
    row->AddComponent<engine::ui::Button>();
    // The three columns cover x -290 to -70, -60 to 140 and 160 to 280, so they do not touch and
    // stay inside the row's edges at -300 and 300.
    AccountTemplate::Label(*row, "RoleName", {-180, 0}, {220, 60});
    AccountTemplate::Label(*row, "RoleID", {40, 0}, {200, 60});
    AccountTemplate::Label(*row, "RoleLevel", {220, 0}, {120, 60}, "-");
    row->AddComponent<RoleItem>();
}

// The dialog that logs in to an existing account and binds it. The account is shown as a label, so
// the password is the single entry. The rows run at y 150, 60, -60 and -150.
void BuildLoginAndBind(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogLoginAndBind>(root, "DialogLoginAndBind");
    GameObject* panel = DialogPanel(d->Owner(), "PanelLoginAndBind");
    GameObject* account = AccountTemplate::Label(*panel, "TextOrlanAccountTW", {40, 150}, {437, 49.5f});
    // A child of the account label, so it moves and hides with it, and its offset counts from the
    // label's centre. Its right edge is at -220 and the account text begins at -218.5, which puts
    // the area code directly to the left of the account.
    AccountTemplate::Label(*account, "TextAreaCodeTW", {-260, 0}, {80, 49.5f});
    PasswordInput(*panel, "InputFieldPassword", {0, 60});
    AccountTemplate::Button(*panel, "ButtonLoginAndBind", {0, -60}, "登录并绑定");
    AccountTemplate::Button(*panel, "ButtonResetPassword", {0, -150}, "忘记密码");
}

// The dialog for sending the mail again: one address input and one button on the shared panel. The
// panel is named "Panel_ResendMail", with an underscore that the other panel names do not have.
void BuildResendMail(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogResendMail>(root, "DialogResendMail");
    GameObject* panel = DialogPanel(d->Owner(), "Panel_ResendMail");
    AccountTemplate::Input(*panel, "InputFieldMail", {0, 100});
    // Mind the pairing of names: the object "ButtonSend" carries ButtonResendEmail here, while in
    // the reminder dialog the object "ButtonResendMail" carries ButtonSend.
    AccountTemplate::Button(*panel, "ButtonSend", {0, -60}, "重新发送")
        ->AddComponent<Common::ButtonResendEmail>();
}

// The notice panels of the reminder dialog, over its "PanelRemind" (their buttons clear of its two).
void RemindNoticePanels(GameObject& dialog) {
    using T = AccountTemplate;
    GameObject& bound =
        T::PanelObject<RemindPanelSuccessfulBind>(dialog, "RemindPanelSuccessfulBind")->Owner();
    // Each notice has its own label name, such as "TextDesc1", "TextDesc5" or "TextMailDesc", so a
    // name from one panel finds nothing in another.
    T::Label(bound, "TextDesc1", {0, 60}, {560, 120});
    GameObject& phone = T::PanelObject<RemindPanelBindPhone>(dialog, "RemindPanelBindPhone")->Owner();
    T::Label(phone, "TextDesc5", {0, 60}, {560, 120});
    GameObject& byPhone =
        T::PanelObject<RemindPanelRegisterSuccessfullyMobile>(dialog, "RemindPanelRegisterSuccessfullyMobile")
            ->Owner();
    T::Label(byPhone, "TextDesc9", {0, 100}, {560, 60});
    T::Label(byPhone, "TextDesc10", {0, 40}, {560, 60});
    // Buttons inside the notices stay at y -40, with their lower edge at -72. The two buttons of
    // "PanelRemind" begin at -108, so a notice button cannot cover them when the panels share a
    // centre.
    T::Button(byPhone, "ButtonLogin", {0, -40}, "登 录");
    GameObject& byMail =
        T::PanelObject<RemindPanelRegisterSuccessfullyEmail>(dialog, "RemindPanelRegisterSuccessfullyEmail")
            ->Owner();
    T::Label(byMail, "TextMail", {0, 100}, {560, 60});
    T::Button(byMail, "ButtonResendMail", {-130, -40}, "重新发送")->AddComponent<Common::ButtonSend>();
    T::Button(byMail, "ButtonCheckMail", {130, -40}, "查看邮件");
    GameObject& byMailTw = T::PanelObject<RemindPanelRegisterSuccessfullyEmailWithoutActive>(
                               dialog, "RemindPanelRegisterSuccessfullyEmailWithoutActive")
                               ->Owner();
    T::Label(byMailTw, "TextMailDesc", {0, 80}, {560, 100});
    T::Button(byMailTw, "ButtonLogin", {0, -40}, "登 录");
    GameObject& resetMail =
        T::PanelObject<RemindPanelFindPassword>(dialog, "RemindPanelFindPassword")->Owner();
    T::Label(resetMail, "TextAccount", {0, 80}, {560, 100});
    T::Button(resetMail, "ButtonCheckMail2", {0, -40}, "查看邮件");
    // Gets no widgets added here, so the returned component is not needed.
    T::PanelObject<RemindPanelResetPassword>(dialog, "RemindPanelResetPassword");
}

// The question panels of the reminder-confirm dialog, over its "PanelRemind" (clear of its two buttons).
void RemindConfirmQuestionPanels(GameObject& dialog) {
    using T = AccountTemplate;
    GameObject& regAndBind =
        T::PanelObject<RemindConfirmPanelRegAndBind>(dialog, "RemindConfirmPanelRegAndBind")->Owner();
    T::Label(regAndBind, "TextDesc3", {0, 60}, {560, 120});
    GameObject& change =
        T::PanelObject<RemindConfirmPanelChangeAccount1>(dialog, "RemindConfirmPanelChangeAccount1")->Owner();
    // The single widget added to this panel: a button captioned with a question mark, with no
    // description label of its own.
    T::Button(change, "ButtonTips1", {0, -40}, "?");
}

// The reminder dialogs' panel "PanelRemind" with its two buttons; returns the right one.
GameObject* RemindPanel(GameObject& dialog, const char* left, const char* leftCaption, const char* right,
                        const char* rightCaption) {
    // Both buttons fit the 640 wide panel, covering x -280 to -40 and 40 to 280. The panel is the
    // parent of these two alone; notices and questions are added to the dialog beside it.
    GameObject* panel = AccountTemplate::Box(dialog, "PanelRemind", {0, 0}, {640, 400});
    panel->AddComponent<engine::ui::Image>();
    AccountTemplate::Button(*panel, left, {-160, -140}, leftCaption);
    return AccountTemplate::Button(*panel, right, {160, -140}, rightCaption);
}

// The reminder dialog. "PanelRemind" has to be made before the notices, which are its siblings:
// created in the opposite order, its background would be drawn over their text.
void BuildRemind(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogRemind>(root, "DialogRemind");
    RemindPanel(d->Owner(), "ButtonBack", "返 回", "ButtonClose", "关 闭");
    RemindNoticePanels(d->Owner());
}

// The confirm dialog, laid out like the reminder dialog but with cancel and confirm as its two
// buttons. The question panels again follow "PanelRemind" so that they appear above its
// background.
void BuildRemindConfirm(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<DialogRemindConfirm>(root, "DialogRemindConfirm");
    // RemindPanel returns the right button, here confirm, so the countdown goes on that button and
    // cancel stays without one.
    RemindPanel(d->Owner(), "ButtonCancel", "取 消", "ButtonConfirm", "确 认")
        ->AddComponent<Common::ButtonCountdownConfirm>();
    // The voice-code question: a text over the buttons' panel that takes no pointer.
    GameObject* voice =
        AccountTemplate::Box(d->Owner(), "RemindConfirmPanelVocieVerification", {0, 60}, {560, 120});
    // This panel is made with Box and gets its component by hand, whereas the other questions go
    // through PanelObject. It covers y 0 to 120, well above the buttons, whose top edge is at
    // -108.
    voice->AddComponent<RemindConfirmPanelVocieVerification>();
    auto* question = AccountTemplate::Stretch(*voice, "Text")->AddComponent<engine::ui::Text>();
    question->SetText("我们将以电话方式告知您验证码，请注意接听");
    question->raycastTarget = false;
    RemindConfirmQuestionPanels(d->Owner());
}

// The loading indicator last, so that it opens over whatever asked for it.
void BuildLoading(GameObject& root) {
    auto* d = AccountTemplate::DialogObject<OLUILoading>(root, "OLUILoading");
    GameObject* bg = AccountTemplate::Box(d->Owner(), "ImageLoadingBg", {0, 0}, {160, 160});
    // Black at 60 percent opacity, so what lies behind the indicator still shows through. The
    // spinner is 96 wide in a 160 wide box, which leaves 32 units on each side.
    bg->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.6f};
    GameObject* spinner = AccountTemplate::Box(*bg, "ImageLoading", {0, 0}, {96, 96});
    spinner->AddComponent<engine::ui::Image>()->raycastTarget = false;
    // The package's controller of that name takes the place of this stand-in when the template is read.
    spinner->AddComponent<engine::Animator>()->Controller(
        std::make_unique<engine::AnimatorController>(AccountTemplate::kSpinnerController));
}

}  // namespace

// The table of dialogs in drawing order. Build uses just the function of each entry and ignores
// the name, which repeats the name the builder gives its dialog, so the two have to be kept in
// step by hand. A new dialog belongs before the loading entry, which must stay last to be drawn
// over the others.
const std::vector<AccountTemplate::Dialog>& AccountTemplate::Dialogs() {
    // A function-local static is filled on the first call and lives until the program ends, so the
    // returned reference stays valid and later calls cost nothing.
    static const std::vector<Dialog> dialogs = {
        {"loginchoice", &BuildLoginChoice},
        {"DialogLogin", &BuildLogin},
        {"DialogChangeAccount", &BuildChangeAccount},
        {"DialogBind", &BuildBind},
        {"DialogService", &BuildService},
        {"DialogVerfication", &BuildVerfication},
        {"DialogRegist", &BuildRegist},
        {"DialogResetPassword", &BuildResetPassword},
        {"DialogBindPhone", &BuildBindPhone},
        {"DialogFindGuest", &BuildFindGuest},
        {"DialogLoginAndBind", &BuildLoginAndBind},
        {"DialogResendMail", &BuildResendMail},
        {"DialogRemind", &BuildRemind},
        {"DialogRemindConfirm", &BuildRemindConfirm},
        {"OLUILoading", &BuildLoading},
    };
    return dialogs;
}

// Makes an object of fixed size, placed by its centre. The returned pointer does not own the
// object: it is part of its parent's tree and is valid as long as that tree is. For example,
// position {150, 40} with size {240, 64} covers x 30 to 270 and y 8 to 72 from the parent's
// centre.
GameObject* AccountTemplate::Box(GameObject& parent, const char* name, Vec2 pos, Vec2 size, bool active) {
    GameObject* o = GameObject::Create(name, &parent, active);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    // Both anchors are the same point, so SizeDelta below is the actual size and the object keeps
    // it when the parent is resized.
    r->AnchorMin({0.5f, 0.5f});
    r->AnchorMax({0.5f, 0.5f});
    r->Pivot({0.5f, 0.5f});
    r->AnchoredPosition(pos);
    r->SizeDelta(size);
    return o;
}

// Makes an object that covers its parent and follows it when resized.
GameObject* AccountTemplate::Stretch(GameObject& parent, const char* name, bool active) {
    GameObject* o = GameObject::Create(name, &parent, active);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0, 0});
    r->AnchorMax({1, 1});
    // With anchors at opposite corners SizeDelta is the difference from the parent's size, so zero
    // means exactly as large as the parent. In Box the same property holds the size itself.
    r->SizeDelta({0, 0});
    return o;
}

// Makes a captioned button of fixed size 240 x 64, which the positions used by the builders count
// on. It returns the button object, so callers can attach further components to it.
GameObject* AccountTemplate::Button(GameObject& parent, const char* name, Vec2 pos, const char* caption) {
    GameObject* o = Box(parent, name, pos, {240, 64});
    // The image is the surface the pointer hits, since the caption gives up the pointer below.
    o->AddComponent<engine::ui::Image>();
    o->AddComponent<engine::ui::Button>();
    auto* label = Stretch(*o, "Text")->AddComponent<engine::ui::Text>();
    label->SetText(caption);
    label->raycastTarget = false;
    // Added to each caption, an empty one included, so callers need not attach a translator
    // themselves.
    label->Owner().AddComponent<I18N::UguiTextTranslator>();
    return o;
}

// Makes a text that ignores the pointer. It returns the object rather than the text component, so
// callers can add a translator or place children in it.
GameObject* AccountTemplate::Label(GameObject& parent, const char* name, Vec2 pos, Vec2 size,
                                   const char* text) {
    auto* label = Box(parent, name, pos, size)->AddComponent<engine::ui::Text>();
    label->SetText(text);
    label->raycastTarget = false;
    return &label->Owner();
}

// Makes a text input out of an image, the typed text and a placeholder. The caller sets the
// content type afterwards when the entry has to be masked.
GameObject* AccountTemplate::Input(GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject* o = Box(parent, name, pos, size);
    o->AddComponent<engine::ui::Image>();
    auto* field = o->AddComponent<engine::ui::InputField>();
    auto* text = Stretch(*o, "Text")->AddComponent<engine::ui::Text>();
    text->raycastTarget = false;
    auto* placeholder = Stretch(*o, "Placeholder")->AddComponent<engine::ui::Text>();
    placeholder->raycastTarget = false;
    // The field draws through these two texts, so both have to exist first. They ignore the
    // pointer, which leaves the press to the image on the field's own object.
    field->textComponent = text;
    field->placeholder = placeholder;
    // Applies to each input made here, whether account, password or code. A caller that needs a
    // different length has to change it on the field it gets back.
    field->characterLimit = 64;
    return o;
}

// Makes the area-code dropdown: the closed box with its caption, and below it an inactive
// "Template" list holding one sample item. No options are added here.
GameObject* AccountTemplate::Dropdown(GameObject& parent, const char* name, Vec2 pos) {
    GameObject* o = Box(parent, name, pos, {120, 63});
    o->AddComponent<engine::ui::Image>();
    auto* dropdown = o->AddComponent<DropdownWithRegion>();
    auto* caption = Stretch(*o, "Label")->AddComponent<engine::ui::Text>();
    caption->raycastTarget = false;
    dropdown->captionText = caption;

    // Made inactive because it is the pattern for the open list and must not show while the
    // dropdown is closed.
    GameObject* list = GameObject::Create("Template", o, false);
    auto* listRect = list->AddComponent<engine::ui::RectTransform>();
    // Anchored along the bottom edge of the dropdown with the pivot at its own top, so the list
    // hangs downwards. It is as wide as the dropdown, 120, and 240 high.
    listRect->AnchorMin({0, 0});
    listRect->AnchorMax({1, 0});
    listRect->Pivot({0.5f, 1});
    listRect->SizeDelta({0, 240});
    list->AddComponent<engine::ui::Image>();
    GameObject* viewport = Stretch(*list, "Viewport");
    viewport->AddComponent<engine::ui::Image>();
    GameObject* content = GameObject::Create("Content", viewport);
    auto* contentRect = content->AddComponent<engine::ui::RectTransform>();
    // Anchored along the top of the viewport with its pivot there too, so as the content grows
    // taller it extends downwards and the first entry stays at the top.
    contentRect->AnchorMin({0, 1});
    contentRect->AnchorMax({1, 1});
    contentRect->Pivot({0.5f, 1});
    contentRect->SizeDelta({0, 48});
    GameObject* item = GameObject::Create("Item", content);
    auto* itemRect = item->AddComponent<engine::ui::RectTransform>();
    // Full width of the content at a fixed height of 40, centred in the 48 high content, which
    // leaves 4 units above and below.
    itemRect->AnchorMin({0, 0.5f});
    itemRect->AnchorMax({1, 0.5f});
    itemRect->SizeDelta({0, 40});
    auto* toggle = item->AddComponent<engine::ui::Toggle>();
    // The background is the item's first child, so the label created next is drawn over it. As
    // target graphic it is the image through which the toggle shows its highlighted and pressed
    // states.
    toggle->targetGraphic = Stretch(*item, "ItemBackground")->AddComponent<engine::ui::Image>();
    auto* itemLabel = Stretch(*item, "ItemLabel")->AddComponent<engine::ui::Text>();
    itemLabel->raycastTarget = false;
    // Names the text in the sample item that receives the wording of an option; captionText, set
    // above, is its counterpart on the closed box.
    dropdown->itemText = itemLabel;
    return o;
}

// The animation clip: one full turn around z over its length, repeated. The end angle of -360
// looks the same as the start angle of 0, so the loop runs on without a visible jump. The turn is
// clockwise.
std::string AccountTemplate::SpinnerClipJson() {
    return R"({"length": 1, "loop": true, "curves": [{"path": "", "property": "localEulerAngles.z", "keys": [[0, 0], [1, -360]]}]})";
}

// The controller that plays the clip: one layer with one state, "loading", which is also the
// default state, so it starts without a trigger. The state's name appears twice and has to match.
std::string AccountTemplate::SpinnerControllerJson() {
    // Starting from a std::string makes each + append text; two plain character pointers could not
    // be added. The clip name goes in twice, in the clip list and in the state, and is inserted
    // unescaped, so it must not contain quotes or backslashes.
    return std::string(R"({"clips": [")") + kSpinnerClip +
           R"("], "layers": [{"name": "Base Layer", "defaultState": "loading", "states": [{"name": "loading", "clip": ")" +
           kSpinnerClip + R"("}]}]})";
}

// Builds the complete tree and hands it to the caller, who owns it through the root. Each call
// makes a new, independent tree.
std::unique_ptr<GameObject> AccountTemplate::Build() {
    std::unique_ptr<GameObject> root = GameObject::CreateDormant(OLUIManager::kRootName);
    root->Layer(engine::NameToLayer("UI"));
    root->AddComponent<engine::ui::RectTransform>();
    // Canvases with a lower sorting order are drawn beneath this one.
    root->AddComponent<engine::ui::Canvas>()->sortingOrder = 100;
    // Needed for the canvas to answer pointer hits; without it the buttons and inputs below would
    // receive none.
    root->AddComponent<engine::ui::GraphicRaycaster>();
    // The manager is attached while the root still has no children, so it cannot rely on finding
    // the dialogs at that moment.
    root->AddComponent<OLUIManager>();

    // Starts inactive. The object stretches over the canvas, but the visible bar is its 520 x 72
    // child, 200 units below the centre.
    GameObject* tips = Stretch(*root, "tips_item", false);
    tips->AddComponent<OLUITips>();
    GameObject* tipsBg = Box(*tips, "ImageBg", {0, -200}, {520, 72});
    auto* tipsImage = tipsBg->AddComponent<engine::ui::Image>();
    tipsImage->color = engine::Color{0.1f, 0.1f, 0.1f, 1};
    // Neither the bar nor its text takes the pointer, so a message on display does not block a
    // press on what lies behind it.
    tipsImage->raycastTarget = false;
    auto* tipsText = Stretch(*tipsBg, "TextTips")->AddComponent<engine::ui::Text>();
    tipsText->raycastTarget = false;

    // Created before the dialogs, so it is drawn beneath them and dims what is behind at half
    // opacity. Its raycastTarget is not switched off as it is for the tips, so it can also catch
    // presses that miss the open dialog.
    GameObject* mask = Stretch(*root, "Mask", false);
    mask->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.5f};

    // The order of the table becomes the order of the siblings and with it the order of drawing.
    for (const Dialog& d : Dialogs())
        d.build(*root);
    return root;
}

// Builds a fresh tree for each call and writes it out. The tree is destroyed on return, after the
// writer has finished with it, so a caller who needs the objects themselves has to use Build.
engine::Json AccountTemplate::Json() {
    std::unique_ptr<GameObject> root = Build();
    return engine::TemplateWriter().Write(*root);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
