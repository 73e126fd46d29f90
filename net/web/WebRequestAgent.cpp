#include "net/web/WebRequestAgent.h"

#include <exception>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "net/web/WebRequestMgr.h"

namespace VAvivozozo {

void WebRequestAgent::OnFrame() {
    if (!m_Request || !m_Request->IsDone()) return;
    const std::string outcome = m_Request->IsNetworkError() ? m_Request->Error() : m_Request->Text();
    engine::Ref<WebRequestAgent> self = this;
    if (WebRequestMgr* mgr = WebRequestMgr::Instance()) {
        // The scripts' failure is theirs: the agent still goes back to the pool.
        try {
            mgr->OnRequestError(m_ID, outcome);
        } catch (const std::exception& e) {
            engine::log::Exception(std::string("WebRequestMgr.onRequestError: ") + e.what());
        }
    }
    if (!self) return;  // the callback destroyed the agent
    m_Request.reset();
    Owner().SetActive(false);
    if (WebRequestMgr* mgr = WebRequestMgr::Instance()) mgr->AddWebRequestAgent(this);
}

}  // namespace VAvivozozo
