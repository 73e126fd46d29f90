#pragma once
// KVPublic::OlSdk::Plinth::OL: the SDK's hub. It holds the project gate and the loaded implementation and
// forwards every account operation to it.
//
// Init<TLoader>(gate, onInit) happens once per run (a later call changes nothing, the first gate stays): it
// keeps the gate (the web client adds it to every request), prepares the action that initialises the loaded
// implementation with `onInit`, and puts a TLoader on the carrier object (ComponentFactory). The loader runs
// once, at the first frame after it was added: it takes the OrlanGameObject its OLGameObject yields (which
// carries a fresh implementation), makes that implementation the loaded one (replacing any earlier one), runs
// the init action and destroys itself. WaitingLoader<TLoader>() is the loader that has not run yet, a new one
// when there is none, so a second request in the same frame reuses it and a later one installs a new
// implementation.
//
// OrlanImpl() is the loaded implementation; before the first loader ran it raises engine::InvalidOperation
// "Orlan object is not yet loaded.  Did you call OL.Init()?", and so does every forwarder. RequestSMSCode,
// RequestVoiceCode, RequestResettingMethod, RequestModifyPasswordByMobile, BindEmailAccountToMobile,
// CheckAccountState, ResetOrlanPasswordWithMail and CheckSms first drop the entries of a parameter map whose
// value is null or "" (Utilities::RemoveIfNullorEmpty); ResendActivateMail and the game-server operations
// pass the map unchanged. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/IOrlanImplementation.h"
#include "accounts/plinth/OrlanGameObject.h"
#include "engine/Component.h"

namespace KVPublic::OlSdk::Plinth {

class OL {
public:
    // The loader component: OLGameObject yields the component carrying a fresh implementation.
    class CompiledOrlanLoader : public engine::Component {
    public:
        virtual OrlanGameObject* OLGameObject() = 0;
        // The loader has run (and is being destroyed).
        bool Ran() const { return m_ran; }

    protected:
        void OnFirstFrame() override;

    private:
        bool m_ran = false;
    };

    template <class TLoader>
    static void Init(std::string_view gate, InitDelegate onInitComplete) {
        if (isInitCalled) return;
        BeginInit(gate, std::move(onInitComplete));
        WaitingLoader<TLoader>();
    }

    template <class TLoader>
    static TLoader* WaitingLoader() {
        for (TLoader* loader : ComponentFactory::Carrier()->GetComponents<TLoader>())
            if (!loader->Ran() && !loader->DestroyRequested()) return loader;
        return ComponentFactory::AddComponent<TLoader>();
    }

    static IOrlanImplementation& OrlanImpl();
    // The loaded implementation, or null.
    static const std::shared_ptr<IOrlanImplementation>& Loaded() { return orlan; }
    static const std::string& ProjectGate() { return projectGate; }
    static bool IsInitCalled() { return isInitCalled; }

    static void API(std::string_view path, HttpMethod method, TextMap scope,
                    OrlanDelegate<IOLResult> callback);
    static void RequestSMSCode(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void RequestVoiceCode(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void RequestImgCode(OrlanDelegate<IOLResult> callback);
    static void ResendActivateMail(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void RequestResettingMethod(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void RequestModifyPasswordByMobile(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void BindEmailAccountToMobile(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void CheckAccountState(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void ResetOrlanPasswordWithMail(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void CheckSms(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void ConvertOrlanToMobile(engine::Json scope, OrlanDelegate<IConversionResult> callback);
    static void BindOrlanToCurMoible(engine::Json scope, OrlanDelegate<IBindResult> callback);
    static void RequestSwitchAccount(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void RecheckOrlanPassword(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void SignUpAndBindMail(engine::Json scope, OrlanDelegate<IOLResult> callback);
    static void RequestMailInfo(engine::Json scope, OrlanDelegate<IGetMailInfoResult> callback);

    // Forgets the gate, the implementation and the init call (tests).
    static void ResetForTest();

private:
    static void BeginInit(std::string_view gate, InitDelegate onInitComplete);
    static void Install(std::shared_ptr<IOrlanImplementation> implementation);

    static inline std::string projectGate;
    static inline std::shared_ptr<IOrlanImplementation> orlan;
    static inline bool isInitCalled = false;
    static inline std::function<void()> OnDLLLoadedDelegate;
};

}  // namespace KVPublic::OlSdk::Plinth
