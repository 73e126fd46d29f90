#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelSuccessfulBind: the notice after a successful bind, a panel of
// DialogRemind. Open(account) opens it with "TextDesc1" showing the account followed by the translation of
// "绑定成功！" ("13812345678绑定成功！"). Main thread only.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelSuccessfulBind : public PanelBase {
public:
    static constexpr const char* kBound = "绑定成功！";

    using PanelBase::Open;
    virtual void Open(const std::string& account);
};

}  // namespace KVPublic::OlSdk::Plinth::UI
