#pragma once
// VAvivozozo::WebRequestMgr: form POSTs for the scripts through a pool of agents, each outcome reported by
// the agent's numeric id. The component sits on "GameManager/WebRequestMgr" (the shipped template) and is
// found as a MonoSingleton.
//
// AddWebRequest takes the agent on top of the free stack, or makes one (id m_Index, then m_Index + 1, on a
// new object "WebRequest-<id>", deactivated), prepares a POST of the form with the agent's time-out (3 s),
// sends it, activates the agent and returns its id. An id names an agent, not a request: with one request at
// a time every request gets 0. The pool only grows, to the most requests that were in flight at once.
//
// Both outcomes, a body and a transport error text, go to onRequestError (the scripts rely on that);
// onRequestComplete is called only when the scripts call OnRequestComplete. With no onRequestError the
// outcome is dropped and the agent still goes back to the pool.
//
// Change against the game's form, closing a fault: agents are kept across scene loads (made at the root of
// the active scene and pooled, a scene unload left dead agents in the pool); the pool also skips any agent
// that has been destroyed. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/http/WebForm.h"
#include "framework/MonoSingleton.h"
#include "net/web/WebRequestAgent.h"

namespace VAvivozozo {

class WebRequestMgr : public MonoSingleton<WebRequestMgr> {
public:
    using RequestCallback = std::function<void(int32_t id, std::string text)>;

    RequestCallback onRequestError;
    RequestCallback onRequestComplete;
    // Idle agents; the last pushed is handed out first.
    std::vector<engine::Ref<WebRequestAgent>> m_FreeAgents;
    int32_t m_Index = 0;

    int32_t AddWebRequest(std::string url, const engine::WebForm& form);
    void OnRequestError(int32_t id, std::string error);
    void OnRequestComplete(int32_t id, std::string result);
    // Puts an agent on the free stack (none is ignored).
    void AddWebRequestAgent(WebRequestAgent* agent);

private:
    WebRequestAgent* TakeAgent();
};

}  // namespace VAvivozozo
