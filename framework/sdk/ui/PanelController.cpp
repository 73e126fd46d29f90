/*
 * Guards the panel hooks with two flags, changed here only after the hook returns, so a hook that
 * throws runs again next time.
 */
#include "framework/sdk/ui/PanelController.h"

#include "engine/GameObject.h"

namespace KVPublic::UI {

void PanelController::Open() {
    if (m_isOpened && Owner().ActiveSelf()) return;
    OnOpen();
    m_isOpened = true;
}

void PanelController::Close() {
    if (!m_isOpened) return;
    OnClose();
    m_isOpened = false;
}

void PanelController::InitComponet() {
    if (m_isInit) return;
    OnInitComponent();
    m_isInit = true;
}

}  // namespace KVPublic::UI
