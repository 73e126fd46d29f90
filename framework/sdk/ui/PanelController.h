#pragma once
// KVPublic::UI::PanelController: the base of the SDK's panel components. It guards opening, closing and
// initialisation so that each runs its hook only when the state changes; panels override the hooks.
#include "engine/Component.h"

namespace KVPublic::UI {

class PanelController : public engine::Component {
public:
    bool IsOpened() const { return m_isOpened; }
    void IsOpened(bool opened) { m_isOpened = opened; }
    bool IsInit() const { return m_isInit; }
    void IsInit(bool init) { m_isInit = init; }

    // Nothing when the panel is open and its object active; otherwise OnOpen, then open.
    virtual void Open();
    // OnClose, then closed, when the panel is open; otherwise nothing.
    virtual void Close();
    // OnInitComponent once, the first time; later calls do nothing.
    virtual void InitComponet();

protected:
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnInitComponent() {}

private:
    bool m_isOpened = false;
    bool m_isInit = false;
};

}  // namespace KVPublic::UI
