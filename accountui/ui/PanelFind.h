#pragma once
// KVPublic::OlSdk::Plinth::UI::PanelFind: the find step of DialogFindGuest; Open(handler) opens it with the
// game's finder of guest roles. This is the frame: it opens as every panel opens; its button comes with its
// own flows.
#include <utility>

#include "accounts/olsdk/OLDelegate.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PanelFind : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(OLDelegate::FindGuestAccountAsyncDelegate findGuestAccountHandler) {
        PanelBase::Open();
        m_findGuestAccountHandler = std::move(findGuestAccountHandler);
    }

protected:
    OLDelegate::FindGuestAccountAsyncDelegate m_findGuestAccountHandler;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
