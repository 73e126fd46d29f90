#pragma once
// KVPublic::OlSdk::Plinth::UI::OLDialogBehavior: the base of every dialog, panel and some widgets of the
// account UI. Open activates the component's object, Close deactivates it; derived dialogs and panels add
// their ordering and the mask. PopMsg shows the account UI's toast (OLUITips on the root's "tips_item"), and
// does nothing before a root has been created or after its toast is gone. Main thread only.
#include <string>

#include "engine/Component.h"

namespace KVPublic::OlSdk::Plinth::UI {

class OLDialogBehavior : public engine::Component {
public:
    // Every toast of the account UI stays this long.
    static constexpr float kToastSeconds = 3;

    virtual void Open();
    virtual void Close();

    static void PopMsg(const std::string& msg, float time = kToastSeconds);
};

}  // namespace KVPublic::OlSdk::Plinth::UI
