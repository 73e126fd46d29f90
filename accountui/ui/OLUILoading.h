#pragma once
// KVPublic::OlSdk::Plinth::UI::OLUILoading: the loading indicator the account system shows while one of its
// requests is under way (IAccountUi::OpenLoading / CloseLoading). As a dialog it stands on top with the mask
// before it, so no other control can be pressed meanwhile, and OLUIManager::CloseAllDialog closes it. Open
// also enables the spinner's animation state machine ("ImageLoadingBg/ImageLoading") and plays its state
// "loading"; Close disables it.
#include "accountui/ui/DialogBase.h"

namespace engine {
class Animator;
}

namespace KVPublic::OlSdk::Plinth::UI {

class OLUILoading : public DialogBase {
public:
    static constexpr const char* kSpinnerPath = "ImageLoadingBg/ImageLoading";
    static constexpr const char* kSpinState = "loading";

    void Open() override;
    void Close() override;

private:
    engine::Animator* Spinner() const;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
