#pragma once
// KVPublic::Purchasing::GooglePlay::CallbackObject: the receiver of the Google Play Java billing class's
// answers. The Java side addresses every answer, an engine message with one text argument, to the scene
// object "GooglePlayIAPListener" by that fixed name; this component, kept on that object across scene loads,
// decodes the message's JSON (docs/formats.md, "Google Play bridge messages") and hands it to its FuncObj.
//
// Every error reaches FuncObj with a code: a malformed or missing payload of a message is logged (its name
// and length) and becomes the failure of its kind with the kind's unknown code (init 1999, query 2999,
// consume 3999, buy 4999, details 5999), so that no running operation is left waiting; a malformed buy-window
// message is the window closed with code 0 (which means nothing). "OnLog" text goes to the engine log
// unchanged. A message while no FuncObj is attached is dropped with a log line. Main thread only.
#include "engine/Component.h"
#include "payment/googleplay/GameObjectListener.h"

namespace KVPublic::Purchasing::GooglePlay {

class CallbackObject : public engine::Component {
public:
    static constexpr const char* kObjectName = "GooglePlayIAPListener";

    CallbackObject();

    // Finds the scene object "GooglePlayIAPListener" or makes it (kept across scene loads, with one
    // CallbackObject), points the component at `receiver` (a later call re-points the same component) and
    // returns it.
    static CallbackObject* Init(GameObjectListener* receiver);
    // Detaches the receiver and destroys the scene object, if there is one; later messages are dropped.
    static void Release();

    GameObjectListener* FuncObj = nullptr;

protected:
    void OnQuit() override;

private:
    // Registers `method`, which hands its text to `handle` while a receiver is attached.
    void On(const char* method,
            void (CallbackObject::*handle)(const std::string& method, const std::string&));
    void Dispatch(const std::string& method, const std::string& text,
                  void (CallbackObject::*handle)(const std::string& method, const std::string&));

    void InitSucceed(const std::string&, const std::string&);
    void InitError(const std::string&, const std::string&);
    void QueryCallback(const std::string&, const std::string&);
    void QueryError(const std::string&, const std::string&);
    void ConsumeResult(const std::string&, const std::string&);
    void ConsumeError(const std::string&, const std::string&);
    void BuyCanceled(const std::string&, const std::string&);
    void BuyError(const std::string&, const std::string&);
    void BuySucceed(const std::string&, const std::string&);
    void SkuDetailsSucceed(const std::string&, const std::string&);
    void SkuDetailsError(const std::string&, const std::string&);
    void CloseBuyActivityFinish(const std::string&, const std::string&);
};

}  // namespace KVPublic::Purchasing::GooglePlay
