/*
 * Hands out pooled agents for form POSTs and passes their outcomes to the scripts' callbacks.
 * AddWebRequest arms an agent, which later reports through OnRequestError and returns through
 * AddWebRequestAgent.
 */
#include "net/web/WebRequestMgr.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace VAvivozozo {

WebRequestAgent* WebRequestMgr::TakeAgent() {
    while (!m_FreeAgents.empty()) {
        // The handle reads as null once its agent is destroyed; such entries are popped and
        // dropped.
        engine::Ref<WebRequestAgent> top = m_FreeAgents.back();
        m_FreeAgents.pop_back();
        if (WebRequestAgent* agent = top.get()) return agent;
    }
    const int32_t id = m_Index++;
    engine::GameObject* object = engine::GameObject::Create("WebRequest-" + std::to_string(id));
    engine::KeepAcrossSceneLoads(object);
    auto* agent = object->AddComponent<WebRequestAgent>();
    agent->m_ID = id;
    agent->m_TimeOut = WebRequestAgent::kTimeOut;
    // Stays inactive until AddWebRequest has given it a request.
    object->SetActive(false);
    return agent;
}

int32_t WebRequestMgr::AddWebRequest(std::string url, const engine::WebForm& form) {
    WebRequestAgent* agent = TakeAgent();
    agent->m_Request = engine::WebRequest::Post(std::move(url), form);
    // The time-out is set before the request is sent, and the agent starts polling only after
    // both.
    agent->m_Request->Timeout(agent->m_TimeOut);
    agent->m_Request->Send();
    agent->Owner().SetActive(true);
    return agent->m_ID;
}

void WebRequestMgr::OnRequestError(int32_t id, std::string error) {
    if (!onRequestError) return;
    RequestCallback cb = onRequestError;  // the callback may replace itself
    cb(id, std::move(error));
}

void WebRequestMgr::OnRequestComplete(int32_t id, std::string result) {
    if (!onRequestComplete) return;
    // Called through a copy, so a callback that replaces itself does not destroy the function
    // being run.
    RequestCallback cb = onRequestComplete;
    cb(id, std::move(result));
}

void WebRequestMgr::AddWebRequestAgent(WebRequestAgent* agent) {
    if (agent) m_FreeAgents.emplace_back(agent);
}

}  // namespace VAvivozozo
