#pragma once
// KVPublic::OlSdk::Plinth::UI::PanelFind: the find step of DialogFindGuest; Open(handler) opens it with the
// game's finder of guest roles. Its controls: the find button "ButtonFind" and the searching image
// "ImageSearching" (an animator with the state "loading").
//
// Open shows the find button and hides the searching image. The find button (attached when started) hides
// itself, shows the image playing "loading" and asks the finder, whose answer may come at once or at any
// later frame. An answer with roles opens DialogFindGuest again on its role list (PanelRoleInfo); no finder,
// or an answer without roles, is the not-found step: after 0.5 s of game time the toast "没有找到游客角色",
// the find button back and the image hidden. Each search has its generation: an answer counts only when it
// belongs to the latest search and the panel has not been closed since (closing the dialog closes it), so a
// late answer neither reopens a closed dialog nor overrides a newer search.
#include <cstdint>
#include <utility>
#include <vector>

#include "accounts/olsdk/GuestAccountData.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accountui/ui/PanelBase.h"
#include "engine/Routine.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PanelFind : public PanelBase {
public:
    static constexpr float kNotFoundSeconds = 0.5f;

    void Open() override;
    virtual void Open(OLDelegate::FindGuestAccountAsyncDelegate findGuestAccountHandler) {
        Open();
        m_findGuestAccountHandler = std::move(findGuestAccountHandler);
    }
    void Close() override;

    void OnBtnFindClick();
    void FindGuestAccountCallback(const std::vector<GuestAccountData>& list);

protected:
    void OnFirstFrame() override;

private:
    engine::Routine NotFound();

    OLDelegate::FindGuestAccountAsyncDelegate m_findGuestAccountHandler;
    uint64_t m_generation = 0;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
