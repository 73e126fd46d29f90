#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogBase: the base of the account UI's dialogs. There is no dialog stack:
// which dialog is on top is the order of the root's children. Open shows the dialog, moves it to the last
// place among its siblings and recomputes the mask (OLUIManager::SoftMask); Close hides it and recomputes the
// mask, leaving its panels as they are.
//
// GetPanel<T> switches to panel T: on the first call the dialog caches every PanelBase below it (inactive
// ones included, never refreshed), finds the first T below it (else an engine::NotFound "The dialog:{0}
// doesn't have the type:{1} of panel." with the object's name and the type's full name), closes every other
// cached panel (open or not, through its own Close) and returns T in whatever state it is; OpenPanel<T> also
// opens it. Main thread only.
#include <optional>
#include <typeinfo>
#include <vector>

#include "accountui/ui/OLDialogBehavior.h"
#include "accountui/ui/PanelBase.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogBase : public OLDialogBehavior {
public:
    void Open() override;
    void Close() override;

    template <class T>
    T* GetPanel() {
        T* found = Owner().GetComponentInChildren<T>(true);
        SwitchTo(found, typeid(T));
        return found;
    }
    template <class T>
    T* OpenPanel() {
        T* panel = GetPanel<T>();
        panel->Open();
        return panel;
    }

private:
    // Fills the cache on first use, raises when `found` is null, and closes every other cached panel.
    void SwitchTo(PanelBase* found, const std::type_info& type);

    std::optional<std::vector<engine::Ref<PanelBase>>> m_panels;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
