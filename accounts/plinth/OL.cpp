/*
 * Keeps one account implementation in static state and passes every account call on to it.
 * BeginInit stores the gate and an init action; a loader then hands its implementation to Install
 * at its first frame, and Install runs that action. Every forwarder goes through OrlanImpl, which
 * raises while nothing is installed. BeginInit has to come before Install, or the implementation
 * is put in place without its Init being called.
 */
#include "accounts/plinth/OL.h"

#include "accounts/plinth/IF2017RevisionAPI.h"
#include "engine/Errors.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

// Turns empty entries into absent ones before the implementation sees the map: {"phone": "123",
// "smskey": ""} goes on as {"phone": "123"}.
engine::Json Cleaned(engine::Json scope) {
    Utilities::RemoveIfNullorEmpty(scope);  // leaves null and non-objects as they are
    return scope;
}

}  // namespace

void OL::CompiledOrlanLoader::OnFirstFrame() {
    if (m_ran) return;
    // Set before the implementation is installed, so that a WaitingLoader call made from the init
    // action does not get this loader back.
    m_ran = true;
    // Requests the destruction on every way out of the function, including the throw below.
    struct DestroyAfter {
        CompiledOrlanLoader* loader;
        ~DestroyAfter() { engine::Destroy(loader); }
    } destroyAfter{this};
    OrlanGameObject* carrier = OLGameObject();
    if (!carrier || !carrier->Orlan) throw engine::InvalidOperation("the loader yielded no implementation");
    Install(carrier->Orlan);
}

void OL::BeginInit(std::string_view gate, InitDelegate onInitComplete) {
    isInitCalled = true;
    projectGate = std::string(gate);
    IF2017RevisionAPI::projectGate = projectGate;
    // Stays stored after it ran, so each later Install initialises its own implementation with the
    // same callback. It reads orlan when it runs, not now, as nothing may be loaded yet.
    OnDLLLoadedDelegate = [onInitComplete = std::move(onInitComplete)] {
        if (orlan) orlan->Init(onInitComplete);
    };
}

// The new implementation is stored first because the init action works on whatever orlan holds.
void OL::Install(std::shared_ptr<IOrlanImplementation> implementation) {
    orlan = std::move(implementation);
    if (OnDLLLoadedDelegate) OnDLLLoadedDelegate();
}

// The reference is good only while this implementation stays installed; fetch it anew for each
// call rather than keeping it.
IOrlanImplementation& OL::OrlanImpl() {
    if (!orlan) throw engine::InvalidOperation("Orlan object is not yet loaded.  Did you call OL.Init()?");
    return *orlan;
}

void OL::API(std::string_view path, HttpMethod method, TextMap scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().API(path, method, std::move(scope), std::move(callback));
}
void OL::RequestSMSCode(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RequestSMSCode(Cleaned(std::move(scope)), std::move(callback));
}
void OL::RequestVoiceCode(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RequestVoiceCode(Cleaned(std::move(scope)), std::move(callback));
}
void OL::RequestImgCode(OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RequestImgCode(std::move(callback));
}
void OL::ResendActivateMail(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().ResendActivateMail(std::move(scope), std::move(callback));
}
void OL::RequestResettingMethod(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RequestResettingMethod(Cleaned(std::move(scope)), std::move(callback));
}
void OL::RequestModifyPasswordByMobile(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RequestModifyPasswordByMobile(Cleaned(std::move(scope)), std::move(callback));
}
void OL::BindEmailAccountToMobile(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().MailAccountBindPhone(Cleaned(std::move(scope)), std::move(callback));
}
void OL::CheckAccountState(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().CheckAccountState(Cleaned(std::move(scope)), std::move(callback));
}
void OL::ResetOrlanPasswordWithMail(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().ResetOrlanPasswordWithMail(Cleaned(std::move(scope)), std::move(callback));
}
void OL::CheckSms(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().CheckSms(Cleaned(std::move(scope)), std::move(callback));
}
void OL::ConvertOrlanToMobile(engine::Json scope, OrlanDelegate<IConversionResult> callback) {
    OrlanImpl().ConvertOrlanToMobile(std::move(scope), std::move(callback));
}
void OL::BindOrlanToCurMoible(engine::Json scope, OrlanDelegate<IBindResult> callback) {
    OrlanImpl().BindOrlanToCurMoible(std::move(scope), std::move(callback));
}
void OL::RequestSwitchAccount(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RequestSwitchAccount(std::move(scope), std::move(callback));
}
void OL::RecheckOrlanPassword(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().RecheckOrlanPassword(std::move(scope), std::move(callback));
}
void OL::SignUpAndBindMail(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    OrlanImpl().SignUpAndBindMail(std::move(scope), std::move(callback));
}
void OL::RequestMailInfo(engine::Json scope, OrlanDelegate<IGetMailInfoResult> callback) {
    OrlanImpl().RequestMailInfo(std::move(scope), std::move(callback));
}

// Clears both copies of the gate and lets Init work again. Loaders already on the carrier stay;
// one that runs before the next Init finds no init action.
void OL::ResetForTest() {
    projectGate.clear();
    IF2017RevisionAPI::projectGate.clear();
    orlan.reset();
    isInitCalled = false;
    OnDLLLoadedDelegate = {};
}

}  // namespace KVPublic::OlSdk::Plinth
