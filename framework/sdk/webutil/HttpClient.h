#pragma once
// KVPublic::WebUtil::HttpClient: the SDK's one-shot HTTP request. A static call starts a GET or a POST and
// the finished request comes back in a callback; nothing else remains. Each request lives in its own
// component on the keep-alive scene object "HttpRoot", so requests survive scene changes and need no owner.
//
// Life of a request: the starting call adds the component and prepares the request (nothing is sent yet); at
// the component's first frame a routine sends it and waits, frame by frame, until it has finished; then, on
// success and failure alike, it calls the callback (when there is one) with the finished request, disposes
// the request and destroys the component. A component destroyed earlier (at quit, say) aborts its request and
// never calls back. Nothing is retried. Every request carries the total time-out DefaultTimeout (a request to
// a host that never answers would otherwise stay pending for the run, holding its body), so a time-out
// completes it with the network error set like any other failure. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"

namespace KVPublic::WebUtil {

class HttpClient : public engine::Component {
public:
    // Called once with the finished request; it reads the outcome itself (network or HTTP error, response
    // code, body). The request is valid only during the call.
    using HttpCallBack = std::function<void(engine::WebRequest& request)>;

    // The keep-alive object every request component is added to; none before Establish.
    static inline engine::Ref<engine::GameObject> HttpRoot;
    // The total time-out of every request, in whole seconds (0: none).
    static inline int DefaultTimeout = 60;

    // Creates "HttpRoot" and keeps it alive across scene loads; does nothing while it exists. The program
    // runs it before the first scene loads (a before-first-scene initialiser that InstallBoot(player) adds);
    // the starting calls run it too when the object is gone (a new player).
    static void Establish();
    // A plain GET of `uri`.
    static void Get(std::string uri, HttpCallBack cb);
    // A POST of `uri` whose body is the form in its own encoding (URL-encoded, or multipart when it holds a
    // binary part).
    static void Post(std::string uri, const engine::WebForm& form, HttpCallBack cb);

    // The request, prepared by the starting call; none once disposed.
    std::shared_ptr<engine::WebRequest> www;
    HttpCallBack httpCallBack;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    static void Start(std::shared_ptr<engine::WebRequest> request, HttpCallBack cb);
    engine::Routine Run();
};

}  // namespace KVPublic::WebUtil
