#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogService: the service-terms dialog the account flows put in front of a
// mobile-account login. Open(onSelect) opens it with the callback that gets the player's choice (replacing
// the previous one). This is the frame: it opens with its callback as every dialog opens; its agree and
// refuse buttons come with its own flows.
#include <functional>
#include <utility>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogService : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(std::function<void(bool agreed)> onSelect) {
        this->onSelect = std::move(onSelect);
        DialogBase::Open();
    }

    std::function<void(bool agreed)> onSelect;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
