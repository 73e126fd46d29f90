#include "framework/sdk/webutil/HttpClient.h"

#include <exception>
#include <utility>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace KVPublic::WebUtil {

void HttpClient::Establish() {
    if (HttpRoot) return;
    engine::GameObject* root = engine::GameObject::Create("HttpRoot");
    engine::KeepAcrossSceneLoads(root);
    HttpRoot = root;
}

void HttpClient::Get(std::string uri, HttpCallBack cb) {
    Start(engine::WebRequest::Get(std::move(uri)), std::move(cb));
}

void HttpClient::Post(std::string uri, const engine::WebForm& form, HttpCallBack cb) {
    Start(engine::WebRequest::Post(std::move(uri), form), std::move(cb));
}

void HttpClient::Start(std::shared_ptr<engine::WebRequest> request, HttpCallBack cb) {
    Establish();
    request->Timeout(DefaultTimeout);
    HttpClient* client = HttpRoot->AddComponent<HttpClient>();
    client->www = std::move(request);
    client->httpCallBack = std::move(cb);
}

void HttpClient::OnFirstFrame() {
    StartRoutine(Run());
}

engine::Routine HttpClient::Run() {
    if (www) {
        www->Send();
        // The component holds the request for the whole wait; the wait only looks at it. (A named awaitable
        // with a plain capture: g++ 12 destroys the captures of a temporary awaitable twice.)
        engine::WebRequest* request = www.get();
        engine::Until finished{[request] { return request->IsDone(); }};
        co_await finished;
        if (httpCallBack) {
            // The callback's failure is its own: the request is still disposed and the component removed.
            try {
                httpCallBack(*www);
            } catch (const std::exception& e) {
                engine::log::Exception(std::string("HttpClient callback: ") + e.what());
            }
        }
    }
    www.reset();
    httpCallBack = nullptr;
    engine::Destroy(this);
}

void HttpClient::OnDestroyed() {
    // Disposing a request still in flight aborts it without a callback.
    www.reset();
    httpCallBack = nullptr;
}

}  // namespace KVPublic::WebUtil
