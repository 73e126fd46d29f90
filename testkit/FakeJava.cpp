/*
 * Stands in for Java classes behind the engine's Java bridge, with answers scripted by the test.
 * Static calls, static fields, constructors and instance calls all meet in Respond, which records
 * the call, picks the scripted answer, posts the scripted engine messages and then runs the
 * answer. Scripts and recorded calls share m_mutex, as calls may come from several threads.
 * Objects hold their class weakly, so they do not keep it alive.
 */
#include "testkit/FakeJava.h"

#include <exception>

#include "engine/Player.h"

namespace testkit {

using engine::java::CallKind;
using engine::java::ObjectImpl;
using engine::java::Value;

// Resets on entry as well as on exit, so a test does not depend on how an earlier one left the
// bridge.
JavaBridgeScope::JavaBridgeScope() {
    engine::java::ResetBridge();
}
JavaBridgeScope::~JavaBridgeScope() {
    engine::java::ResetBridge();
}

namespace {

// An object of a scripted class: its instance calls go to the class.
class FakeObject : public ObjectImpl {
public:
    FakeObject(std::string className, std::weak_ptr<FakeJavaClass> owner)
        : ObjectImpl(std::move(className)), m_owner(std::move(owner)) {}

    Value Call(engine::java::Invocation& inv) override {
        // The lock yields a shared pointer that keeps the class alive for the length of the call.
        auto owner = m_owner.lock();
        if (!owner)
            engine::java::ThrowJava("java.lang.IllegalStateException", "the scripted class has ended");
        return owner->CallInstance(inv);
    }

private:
    std::weak_ptr<FakeJavaClass> m_owner;
};

}  // namespace

std::string FakeJavaClass::Call::ToString() const {
    std::string list;
    // The comma goes before every argument but the first. A field's text leaves the list out, and
    // a constructor's leaves out the member name.
    for (const auto& a : args)
        list += (list.empty() ? "" : ", ") + a.ToString();
    switch (kind) {
        case CallKind::Static:
            return "static " + member + "(" + list + ")";
        case CallKind::Constructor:
            return "new (" + list + ")";
        case CallKind::Field:
            return "field " + member;
        case CallKind::Instance:
            return member + "(" + list + ")";
    }
    return member;
}

// The class must be owned by a shared_ptr, because MakeObject and NewObject hand out
// weak_from_this.
std::shared_ptr<FakeJavaClass> FakeJavaClass::Install(std::string name) {
    auto fake = std::make_shared<FakeJavaClass>(std::move(name));
    engine::java::Register(fake);
    return fake;
}

FakeJavaClass::FakeJavaClass(std::string name) : ClassImpl(std::move(name)) {}

// Finds or adds the script of a member. The caller must hold m_mutex, and the reference is good
// only until another script is added.
FakeJavaClass::Script& FakeJavaClass::ScriptOf(const std::string& member) {
    for (auto& s : m_scripts)
        if (s.member == member) return s;
    m_scripts.push_back(Script{member, {}, 0, {}});
    return m_scripts.back();
}

FakeJavaClass& FakeJavaClass::On(std::string member, Value answer) {
    return On(std::move(member), [answer](Invocation&) { return answer; });
}

// Repeated calls for one member queue up answers rather than replace them; Respond goes through
// them in order.
FakeJavaClass& FakeJavaClass::On(std::string member, Answer answer) {
    std::lock_guard lock(m_mutex);
    ScriptOf(member).answers.push_back(std::move(answer));
    return *this;
}

FakeJavaClass& FakeJavaClass::Throws(std::string member, std::string javaClass, std::string message) {
    return On(std::move(member),
              [javaClass, message](Invocation&) -> Value { engine::java::ThrowJava(javaClass, message); });
}

// Posts alone give no answer: without an On or Throws for the same member, the messages go out and
// the call then fails as an unknown member.
FakeJavaClass& FakeJavaClass::Posts(std::string member, std::string object, std::string method,
                                    std::string argument) {
    std::lock_guard lock(m_mutex);
    ScriptOf(member).posts.push_back({std::move(object), std::move(method), std::move(argument)});
    return *this;
}

std::shared_ptr<ObjectImpl> FakeJavaClass::MakeObject(std::string className) {
    return std::make_shared<FakeObject>(className.empty() ? Name() : std::move(className), weak_from_this());
}

FakeJavaClass::Answer FakeJavaClass::NewObject(std::string className) {
    // The answer is stored in the class itself, so a shared pointer here would form a cycle and
    // the class would never be freed.
    std::weak_ptr<FakeJavaClass> self = weak_from_this();
    return [self, className](Invocation&) {
        auto fake = self.lock();
        if (!fake) engine::java::ThrowJava("java.lang.IllegalStateException", "the scripted class has ended");
        return Value(engine::java::NewRef(fake->MakeObject(className)));
    };
}

Value FakeJavaClass::Respond(Invocation& inv, bool field) {
    // The answer and the posts are copied out under the lock and used after it is released, so an
    // answer may itself script this class or read its calls.
    Answer answer;
    std::vector<std::array<std::string, 3>> posts;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before any answer is looked up, so calls that end in an exception appear in
        // Calls too.
        Call call{inv.Kind(), inv.Member(), inv.Args(), {}, inv.Self(), std::this_thread::get_id()};
        for (size_t i = 0; i < inv.ArgCount(); ++i)
            call.objects.push_back(inv.Object(i));
        m_calls.push_back(std::move(call));
        for (auto& s : m_scripts) {
            if (s.member != inv.Member()) continue;
            if (!s.answers.empty()) {
                // The last answer repeats once the others are used up: with two answers, four
                // calls get the first, the second, the second and the second.
                answer = s.answers[std::min(s.next, s.answers.size() - 1)];
                ++s.next;
            }
            posts = s.posts;
        }
    }
    for (auto& [object, method, argument] : posts)
        engine::PostEngineMessage(object, method, argument);
    // The field flag matters only here, where it chooses between the two Java exceptions.
    if (!answer) {
        if (field) engine::java::ThrowNoSuchField(inv);
        engine::java::ThrowNoSuchMethod(inv);
    }
    return answer(inv);
}

Value FakeJavaClass::CallStatic(Invocation& inv) {
    return Respond(inv, false);
}
Value FakeJavaClass::GetStatic(Invocation& inv) {
    return Respond(inv, true);
}
Value FakeJavaClass::CallInstance(Invocation& inv) {
    return Respond(inv, false);
}

std::shared_ptr<ObjectImpl> FakeJavaClass::New(Invocation& inv) {
    bool scripted;
    {
        std::lock_guard lock(m_mutex);
        scripted = false;
        for (const auto& s : m_scripts)
            if (s.member == "<init>" && !s.answers.empty()) scripted = true;
    }
    // On locks m_mutex itself, so the check above has released it by now. The default answer stays
    // in the script, and constructor answers added later queue behind it.
    if (!scripted) On("<init>", NewObject());
    Value v = Respond(inv, false);
    // Resolved before the release, so the shared pointer holds the object when the handle goes.
    auto object = engine::java::Resolve(v.Object());
    v.Object().Release();  // the bridge makes the host's own handle of the new object
    return object;
}

// Returns a copy, so a test can walk it while other threads go on recording.
std::vector<FakeJavaClass::Call> FakeJavaClass::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FakeJavaClass::Call> FakeJavaClass::Calls(std::string_view member) const {
    std::lock_guard lock(m_mutex);
    std::vector<Call> out;
    for (const auto& c : m_calls)
        if (c.member == member) out.push_back(c);
    return out;
}

std::vector<std::string> FakeJavaClass::CallTexts() const {
    std::vector<std::string> out;
    for (const auto& c : Calls())
        out.push_back(c.ToString());
    return out;
}

void FakeJavaClass::ClearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// Runs the method on a fresh thread, so the call carries a thread id other than the caller's. The
// join comes before result and error are read, which makes the captures by reference valid. An
// exception must be caught inside the thread, where it would otherwise end the process, and is
// thrown again in the caller.
Value CallOnJavaThread(std::shared_ptr<ObjectImpl> object, std::string method, std::vector<Value> args) {
    Value result;
    std::exception_ptr error;
    std::thread t([&] {
        try {
            result = object->Invoke(method, std::move(args));
        } catch (...) {
            error = std::current_exception();
        }
    });
    t.join();
    if (error) std::rethrow_exception(error);
    return result;
}

}  // namespace testkit
