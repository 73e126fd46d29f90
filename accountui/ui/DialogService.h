#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogService: the service-terms dialog. The login choice puts it in front of
// itself on mainland builds when no mobile account is saved on the device, and the account flows open it in
// the service-terms step of a mobile-account login. Its controls, below its background "ImageBg":
// "ButtonLink" (the service-agreement page in the system browser), "ButtonRefuse" and "ButtonAgree".
//
// Open(onSelect) opens it and stores the callback that gets the player's choice, replacing any earlier one;
// the callback stays stored after the dialog closes. When the component starts (the frame after its first
// opening) it attaches its three handlers, once for its lifetime: agree calls the callback with true, refuse
// with false, each then closes the dialog. The dialog closes only through agree or refuse.
//
// ServiceAgreementPage(): the site's base address (the setting kSiteSetting, or kOverseasSiteSetting when
// OLConfig::IsOverseaVersion) followed by kAgreementPath; "" with a warning when the setting is missing, and
// the link then opens nothing. SitePage(overseas, path) is the same rule for a page of the mainland or the
// overseas site, OpenTermsPage(overseas) opens the registration terms of one (kTermsPath on the mainland
// site, kOverseasTermsPath on the overseas one). Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogService : public DialogBase {
public:
    static constexpr const char* kSiteSetting = "AccountSiteUrl";
    static constexpr const char* kOverseasSiteSetting = "AccountSiteOverseasUrl";
    static constexpr const char* kAgreementPath = "/html/service-agreement.html";
    static constexpr const char* kTermsPath = "/html/xieyi.html";
    static constexpr const char* kOverseasTermsPath = "/fenm/xieyi.html";

    using DialogBase::Open;
    virtual void Open(std::function<void(bool agreed)> onSelect);

    void OpenServiceLink();
    void OnAgree();
    void OnRefuse();

    static std::string ServiceAgreementPage();
    // Opens the service-agreement page in the system browser (the login choice's link does the same).
    static void OpenServicePage();
    static std::string SitePage(bool overseas, std::string_view path);
    static void OpenTermsPage(bool overseas);

    std::function<void(bool agreed)> onSelect;

protected:
    void OnFirstFrame() override;

private:
    void Choose(bool agreed);
};

}  // namespace KVPublic::OlSdk::Plinth::UI
