
/*
 * Makes the account UI available by registering component types with the engine, then installing
 * the widgets, then registering the AccountUi singleton with IAccountUi. The RegisterComponent
 * calls pass a type and no object. AccountUi comes last, so this function does not offer the UI to
 * the account system before the component types are registered.
 */
#include "accountui/AccountUiInstall.h"
#include "accountui/AccountUi.h"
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
#include "accountui/widgets/AccountWidgets.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"

// A component type newly named by the root template needs its own line here and its header above.
// The using directive is confined to this function and opens the UI namespace, not the ones around
// it, which is why some types below carry a longer name.
void InstallAccountUi() {
    using namespace KVPublic::OlSdk::Plinth::UI;
    // Animator is an engine type, registered here because the loading indicator plays it.
    engine::RegisterComponent<engine::Animator>();
    engine::RegisterComponent<OLUIManager>();
    engine::RegisterComponent<OLUITips>();
    engine::RegisterComponent<OLUILoading>();
    engine::RegisterComponent<DialogLoginChoice>();
    engine::RegisterComponent<DialogLogin>();
    engine::RegisterComponent<DialogChangeAccount>();
    engine::RegisterComponent<DialogBind>();
    engine::RegisterComponent<BindPanelBound>();
    engine::RegisterComponent<BindPanelUnBound>();
    engine::RegisterComponent<DialogService>();
    engine::RegisterComponent<DialogVerfication>();
    engine::RegisterComponent<RemindConfirmPanelChangeAccount1>();
    engine::RegisterComponent<DialogRegist>();
    engine::RegisterComponent<RegisterPanelPhoneRegister>();
    engine::RegisterComponent<RegisterPanelPhoneRegister2>();
    engine::RegisterComponent<RegisterPanelMailRegister>();
    engine::RegisterComponent<RegisterPanelMailRegister2>();
    engine::RegisterComponent<RegisterPanelMailRegisterTW>();
    engine::RegisterComponent<DialogResetPassword>();
    engine::RegisterComponent<ResetPasswordPanelInputAccount>();
    engine::RegisterComponent<ResetPasswordSelectMode>();
    // `Common` is found as UI::Common through the using directive.
    engine::RegisterComponent<Common::ResetPasswordPhoneNumber>();
    // This type and the next sit in the global namespace. The leading :: restricts the lookup to
    // it, so a type of the same name in UI could not make the name ambiguous.
    engine::RegisterComponent<::ResetPasswordInputPhone>();
    engine::RegisterComponent<::ResetPasswordInputNewPassword>();
    // DialogBindPhone belongs to Plinth, the parent of UI. A using directive for UI does not bring
    // in its parent's names, so the short name would not be found here.
    engine::RegisterComponent<KVPublic::OlSdk::Plinth::DialogBindPhone>();
    engine::RegisterComponent<DialogFindGuest>();
    engine::RegisterComponent<PanelFind>();
    engine::RegisterComponent<PanelRoleInfo>();
    engine::RegisterComponent<RoleItem>();
    engine::RegisterComponent<DialogLoginAndBind>();
    engine::RegisterComponent<DialogResendMail>();
    engine::RegisterComponent<RemindPanelSuccessfulBind>();
    engine::RegisterComponent<RemindPanelBindPhone>();
    engine::RegisterComponent<RemindPanelRegisterSuccessfullyMobile>();
    engine::RegisterComponent<RemindPanelRegisterSuccessfullyEmail>();
    engine::RegisterComponent<RemindPanelRegisterSuccessfullyEmailWithoutActive>();
    engine::RegisterComponent<RemindPanelFindPassword>();
    engine::RegisterComponent<RemindPanelResetPassword>();
    engine::RegisterComponent<RemindConfirmPanelRegAndBind>();
    engine::RegisterComponent<DialogRemind>();
    engine::RegisterComponent<DialogRemindConfirm>();
    engine::RegisterComponent<Common::ButtonCountdownConfirm>();
    // I18N is a sibling of Plinth, outside the using directive's reach, hence the full name.
    engine::RegisterComponent<KVPublic::OlSdk::I18N::UguiTextTranslator>();
    InstallAccountWidgets();
    // Passes the address of a function-local static, which is built on the first call to Instance
    // and lives until the program exits. The pointer therefore stays valid, must not be deleted,
    // and is the same on a repeated call.
    KVPublic::OlSdk::IAccountUi::Register(&AccountUi::Instance());
}
