/*
 * Makes the account widgets known to the engine and gives the area-code facade its loader, in one
 * start-up call. The component registrations are repeated on each call, while the loader is set
 * just once per process.
 */
#include "accountui/widgets/AccountWidgets.h"

#include <memory>

#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accountui/widgets/AreaCodeJsonLoader.h"
#include "accountui/widgets/ButtonEmptyInput.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/ButtonResendEmail.h"
#include "accountui/widgets/ButtonSend.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/DropdownWithRegion.h"
#include "accountui/widgets/InputPhone.h"
#include "accountui/widgets/PanelCaptcha.h"
#include "accountui/widgets/RemindConfirmPanelVocieVerification.h"
#include "engine/GameObject.h"

void InstallAccountWidgets() {
    using namespace KVPublic::OlSdk::Plinth::UI;
    // A new widget component that a template names needs its own line in this list.
    engine::RegisterComponent<Common::ButtonRequestSMSCode>();
    engine::RegisterComponent<Common::ButtonNoGetSMS>();
    engine::RegisterComponent<Common::ButtonResendEmail>();
    engine::RegisterComponent<Common::ButtonSend>();
    engine::RegisterComponent<RemindConfirmPanelVocieVerification>();
    engine::RegisterComponent<Common::ButtonEmptyInput>();
    engine::RegisterComponent<Common::ButtonViewPassword>();
    engine::RegisterComponent<Common::InputPhoneCN>();
    engine::RegisterComponent<Common::InputPhoneTW>();
    engine::RegisterComponent<Common::PanelCaptcha>();
    engine::RegisterComponent<DropdownWithRegion>();
    // The initializer of a function-local static runs on the first call only, so a later call does
    // not replace the loader. It just hands the loader over; Load is not called here.
    static const bool loaderSet = [] {
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
        return true;
    }();
    (void)loaderSet;
}
