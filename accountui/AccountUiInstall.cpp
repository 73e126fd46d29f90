#include "accountui/AccountUiInstall.h"

#include "accountui/AccountUi.h"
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
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "accountui/widgets/AccountWidgets.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"

void InstallAccountUi() {
    using namespace KVPublic::OlSdk::Plinth::UI;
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
    engine::RegisterComponent<DialogRemind>();
    engine::RegisterComponent<DialogRemindConfirm>();
    engine::RegisterComponent<Common::ButtonCountdownConfirm>();
    engine::RegisterComponent<KVPublic::OlSdk::I18N::UguiTextTranslator>();
    InstallAccountWidgets();
    KVPublic::OlSdk::IAccountUi::Register(&AccountUi::Instance());
}
