#pragma once
// KVPublic::OlSdk::Plinth::UI::OLUIManager: the root of the account UI and its component. Every account
// screen lives under one root object, "OrlanAccount2", made from the root template "UI/OrlanAccount2" of the
// account package (AssetLoader). Its direct children: the toast "tips_item" (OLUITips), the modal mask
// "Mask", and one object per dialog, the login choice named "loginchoice".
//
// - OrlanAccount: the root, found among the scene's active objects by name at each access (the last root
//   found is kept as a weak handle and taken again while it is alive, active and so named); when there is
//   none, the template is instantiated at the top level of the active scene and named "OrlanAccount2". It is
//   not kept across scene changes: the next access after one builds a new root. A template missing from the
//   package is an engine::NotFound.
// - GetDialog<T>: the first T below the root in hierarchy order, inactive ones included (engine::NotFound
//   "Dialog:{0} is not exits." with the type's full name when there is none); OpenDialog / CloseDialog open
//   or close it and return it.
// - SoftMask, the mask rule: the dialogs of active objects in hierarchy order; none, or only the login
//   choice: the mask hides; else it shows and stands directly before the last of them (two passes of
//   "index of the top dialog - 1", so it ends there from either side). CloseAllDialog closes every dialog of
//   an active object, then hides the mask. Both work on lists of their own.
// - The per-frame action list (RegisterUpdateAction, by token; run in the order added) is run by the root's
//   component every frame, and emptied when that component is destroyed.
// - The entry points the account facade forwards (through the registered IAccountUi, accountui/AccountUi.h).
// - As a component: when created it takes "tips_item" and "Mask" (weak handles) and subscribes to the
//   account system's error event, which it toasts for 3 seconds (the error's text, else the translation of
//   "发生错误（{0}）" with the code); when destroyed it unsubscribes.
//
// The toast's and the widgets' countdowns run on scaled time: the account UI is not used at time scale 0.
// Main thread only.
#include <functional>
#include <string>
#include <typeinfo>

#include "accountui/ui/DialogBase.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth {
struct ErrorEventArgs;
}

namespace KVPublic::OlSdk::Plinth::UI {

class OLUIManager : public engine::Component {
public:
    static constexpr const char* kRootName = "OrlanAccount2";
    static constexpr const char* kRootTemplate = "UI/{0}";
    static constexpr const char* kLoginChoiceName = "loginchoice";

    // The toast and the mask of the root whose component was created last (weak).
    static inline engine::Ref<engine::GameObject> goMsg;
    static inline engine::Ref<engine::GameObject> goMask;

    static engine::GameObject* OrlanAccount();

    template <class T>
    static T* GetDialog() {
        T* dialog = OrlanAccount()->GetComponentInChildren<T>(true);
        if (!dialog) NoDialog(typeid(T));
        return dialog;
    }
    template <class T>
    static T* OpenDialog() {
        T* dialog = GetDialog<T>();
        dialog->Open();
        return dialog;
    }
    template <class T>
    static T* CloseDialog() {
        T* dialog = GetDialog<T>();
        dialog->Close();
        return dialog;
    }
    static void CloseAllDialog();
    static void SoftMask();

    using UpdateToken = engine::Event<>::Token;
    static UpdateToken RegisterUpdateAction(std::function<void()> action);
    static void UnRegisterUpdateAction(UpdateToken token);
    static size_t UpdateActionCount() { return UpdateEventHandler().Count(); }

    static void OpenWelcomDialogDefault();
    static void OpenManageDialogDefault();
    static void OpenSignInDialogReview();
    static void OpenSwitchDialogReview();
    static void SetChangeAccountTipActive(bool active);
    static void SetChangeAccountTipContent(const std::string& customContent);

    void OnErrorOccurred(const ErrorEventArgs& e);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    [[noreturn]] static void NoDialog(const std::type_info& type);
    static engine::Event<>& UpdateEventHandler();

    static inline engine::Ref<engine::GameObject> cachedRoot;
    uint64_t m_errorToken = 0;
    bool m_subscribed = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
