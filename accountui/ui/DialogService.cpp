/*
 * Asks the player to accept the service terms and reports the answer through a stored callback.
 * Open stores it, the first frame wires the buttons, and both answers meet in Choose. The static
 * page functions join a configured site address and a fixed path, and work without a dialog.
 */
#include "accountui/ui/DialogService.h"

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accountui/ui/DialogControls.h"
#include "engine/device/Device.h"
#include "engine/ui/Selectable.h"
#include "framework/Secrets.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogService::Open(std::function<void(bool agreed)> selectAction) {
    // Stored before the base opens, so anything the opening sets off already finds the new
    // callback.
    onSelect = std::move(selectAction);
    DialogBase::Open();
}

void DialogService::OnFirstFrame() {
    engine::Ref<DialogService> self(this);
    auto attach = [&](const char* path, void (DialogService::*handler)()) {
        // The listener copies self and the member pointer, because the references attach captured
        // end with this function.
        ControlAt<engine::ui::Button>(Owner(), path)->onClick.AddListener([self, handler] {
            if (DialogService* d = self.get()) (d->*handler)();
        });
    };
    attach("ImageBg/ButtonLink", &DialogService::OpenServiceLink);
    attach("ImageBg/ButtonAgree", &DialogService::OnAgree);
    attach("ImageBg/ButtonRefuse", &DialogService::OnRefuse);
}

// The callback runs first, while the dialog is still open. With no callback set, the answer just
// closes it.
void DialogService::Choose(bool agreed) {
    // A copy: the callback may open the dialog again with another one.
    if (std::function<void(bool)> select = onSelect) select(agreed);
    Close();
}

void DialogService::OnAgree() {
    Choose(true);
}

void DialogService::OnRefuse() {
    Choose(false);
}

void DialogService::OpenServiceLink() {
    OpenServicePage();
}

std::string DialogService::ServiceAgreementPage() {
    return SitePage(OLConfig::IsOverseaVersion, kAgreementPath);
}

std::string DialogService::SitePage(bool overseas, std::string_view path) {
    const char* setting = overseas ? kOverseasSiteSetting : kSiteSetting;
    std::optional<std::string> site = VAvivozozo::Secrets::Find(setting);
    // An unset and an empty setting count the same; a bare path would not be a usable address.
    if (!site || site->empty()) {
        OrlanLogger::Warn(std::string("The account web site is not set (") + setting + "): the page " +
                          std::string(path) + " cannot be shown");
        return {};
    }
    // Nothing is put between the parts, so the path has to bring its own leading slash, as the
    // constants do.
    return *site + std::string(path);
}

void DialogService::OpenTermsPage(bool overseas) {
    std::string page = SitePage(overseas, overseas ? kOverseasTermsPath : kTermsPath);
    // An empty page has already been logged by SitePage, so it is skipped without a further
    // message.
    if (!page.empty()) engine::OpenURL(page);
}

void DialogService::OpenServicePage() {
    std::string page = ServiceAgreementPage();
    if (!page.empty()) engine::OpenURL(page);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
