/*
 * Each profile's Init writes one fixed set of switches and the password re-check handler into
 * shared static configuration, so the profile initialised last decides all five values.
 */
#include "accounts/olsdk/InitHelper.h"

#include "accounts/olsdk/IAccountUi.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/OrlanLogger.h"

namespace KVPublic::OlSdk {

namespace {

// The UI is looked up when the handler runs, so it may be registered, replaced or cleared after a
// profile's Init.
OLDelegate::AccountDelegate MakeRecheckHandler() {
    return [](const std::string& account) {
        if (IAccountUi* ui = IAccountUi::Registered()) {
            ui->OpenRecheck(account);
            return;
        }
        Plinth::OrlanLogger::Warn("No account UI is registered: the password re-check dialog is not shown");
    };
}

// Writes every value, so nothing remains of an earlier profile: MainlandReview after Taiwan
// empties the handler, turns EnableOLAuth and IsOverseaVersion off and IsReviewVersion on.
void Apply(OLDelegate::AccountDelegate recheck, bool olAuth, bool permission, bool review, bool oversea) {
    OLDelegate::RecheckOrlanPasswordHandler = std::move(recheck);
    OLConfig::EnableOLAuth = olAuth;
    OLConfig::EnableOLServicePermission = permission;
    OLConfig::IsReviewVersion = review;
    OLConfig::IsOverseaVersion = oversea;
}

}  // namespace

const OLDelegate::AccountDelegate& InitHelperMainlandDefault::RecheckHandler() {
    static const OLDelegate::AccountDelegate handler = MakeRecheckHandler();
    return handler;
}

void InitHelperMainlandDefault::Init() {
    Apply(RecheckHandler(), true, true, false, false);
}

void InitHelperMainlandReview::Init() {
    Apply(nullptr, false, false, true, false);
}

const OLDelegate::AccountDelegate& InitHelperTaiwan::RecheckHandler() {
    static const OLDelegate::AccountDelegate handler = MakeRecheckHandler();
    return handler;
}

void InitHelperTaiwan::Init() {
    Apply(RecheckHandler(), true, false, false, true);
}

}  // namespace KVPublic::OlSdk
