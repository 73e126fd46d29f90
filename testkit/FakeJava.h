#pragma once
// Scripted Java classes for tests: a class installed under a Java name in place of the desktop one, which
// records every call in order with its typed arguments and answers with scripted values, Java exceptions, or
// later by engine messages; and a helper that calls a Java object (a proxy the host made) from a thread of
// its own, as the phone's Java threads do.
//
//   testkit::JavaBridgeScope bridge;                                   // a clean bridge for this test
//   auto ol = testkit::FakeJavaClass::Install("com.kovalt.olauthsdk.OLAuthSdk");
//   ol->On("IsOLAppInstalled", true)
//      .On("LoginOL", {})
//      .Posts("LoginOL", "OLAuthSdkPlugin", "LoginResult", R"({"resultType":1})");
//   ... the code under test calls the class ...
//   EXPECT_EQ(ol->CallTexts(), (std::vector<std::string>{"static IsOLAppInstalled()", "static LoginOL()"}));
//   player.Step(1.0 / 64);                                              // the message arrives now
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/java/Implementation.h"

namespace testkit {

// engine::java::ResetBridge() when made and when it ends.
class JavaBridgeScope {
public:
    JavaBridgeScope();
    ~JavaBridgeScope();
    JavaBridgeScope(const JavaBridgeScope&) = delete;
    JavaBridgeScope& operator=(const JavaBridgeScope&) = delete;
};

class FakeJavaClass : public engine::java::ClassImpl, public std::enable_shared_from_this<FakeJavaClass> {
public:
    using Value = engine::java::Value;
    using Invocation = engine::java::Invocation;
    using Answer = std::function<Value(Invocation&)>;

    // One call as the class received it.
    struct Call {
        engine::java::CallKind kind = engine::java::CallKind::Static;
        std::string member;
        std::vector<Value> args;
        // The Java objects passed, by argument index (null for other arguments): the proxies a test calls.
        std::vector<std::shared_ptr<engine::java::ObjectImpl>> objects;
        std::shared_ptr<engine::java::ObjectImpl> self;  // instance calls: the object called
        std::thread::id thread;

        // "static LoginOL()", "new (5, \"a\")", "hasAsset(\"k27.zip\")" (instance), "field ACTION_VIEW".
        std::string ToString() const;
    };

    // A class of that name, registered in place of the one there.
    static std::shared_ptr<FakeJavaClass> Install(std::string name);
    explicit FakeJavaClass(std::string name);

    // Scripting, by member name (static and instance methods alike, field names, "<init>" for constructors).
    // A member's answers are used in order and the last one repeats. A member without answers is a
    // java.lang.NoSuchMethodError (java.lang.NoSuchFieldError for a field), after the call is recorded;
    // "<init>" without answers makes a new object of this class.
    FakeJavaClass& On(std::string member, Value answer);
    FakeJavaClass& On(std::string member, Answer answer);
    FakeJavaClass& Throws(std::string member, std::string javaClass, std::string message);
    // Every call of the member also posts this engine message (engine::PostEngineMessage, delivered at the
    // next frame's message phase, never inside the call).
    FakeJavaClass& Posts(std::string member, std::string object, std::string method, std::string argument);

    // A new object whose instance calls come to this class (recorded with its class name: this class's own
    // when `className` is empty).
    std::shared_ptr<engine::java::ObjectImpl> MakeObject(std::string className = {});
    // An answer that is a new handle of a new such object.
    Answer NewObject(std::string className = {});

    std::vector<Call> Calls() const;
    std::vector<Call> Calls(std::string_view member) const;
    std::vector<std::string> CallTexts() const;
    void ClearCalls();

    Value CallStatic(Invocation& inv) override;
    Value GetStatic(Invocation& inv) override;
    std::shared_ptr<engine::java::ObjectImpl> New(Invocation& inv) override;
    // An instance call on one of this class's objects.
    Value CallInstance(Invocation& inv);

private:
    struct Script {
        std::string member;
        std::vector<Answer> answers;
        size_t next = 0;
        std::vector<std::array<std::string, 3>> posts;
    };
    Script& ScriptOf(const std::string& member);
    Value Respond(Invocation& inv, bool field);

    mutable std::mutex m_mutex;
    std::vector<Script> m_scripts;
    std::vector<Call> m_calls;
};

// Calls `method` of a Java object on a new thread, as a Java thread would call a proxy, and waits for it to
// end. Returns the answer; an exception of the call is rethrown here.
engine::java::Value CallOnJavaThread(std::shared_ptr<engine::java::ObjectImpl> object, std::string method,
                                     std::vector<engine::java::Value> args);

}  // namespace testkit
