#pragma once
// VAvivozozo::WebRequestAgent: one pooled form POST of WebRequestMgr, a component on its own scene object
// "WebRequest-<id>" (kept across scene loads). While its object is active it looks at its request once a
// frame; once the request has finished it hands the outcome to WebRequestMgr.OnRequestError (the error text
// after a transport failure, a time-out or a refused connection included; otherwise the body, whatever the
// status), disposes the request, deactivates its object and goes back to the manager's free stack. Main
// thread only.
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/http/WebRequest.h"

namespace VAvivozozo {

class WebRequestAgent : public engine::Component {
public:
    static constexpr int32_t kTimeOut = 3;

    // The request in flight, or none.
    std::shared_ptr<engine::WebRequest> m_Request;
    int32_t m_ID = 0;
    int32_t m_TimeOut = kTimeOut;  // whole seconds of real time

    int32_t ID() const { return m_ID; }

protected:
    void OnFrame() override;
};

}  // namespace VAvivozozo
