/*
 * Carries Java-style calls from host code to C++ class implementations found by name. Callers know
 * objects by numbered handles kept in one table. A call looks up its target and object arguments
 * and is logged under a single lock; the implementation then runs with the lock free, so it may
 * call the bridge itself. Standard exceptions it throws become Java exceptions with a stack text,
 * and a call made through a handle or class has its answer checked against the type asked for.
 * Work meant for later runs on one separate thread, which a reset waits for before it swaps the
 * tables.
 */
#include "engine/java/Bridge.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/java/DesktopClasses.h"
#include "engine/java/Implementation.h"

namespace engine::java {

// ---- kinds and values -------------------------------------------------------------------------------------

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return "boolean";
        case Kind::Int:
            return "int";
        case Kind::Long:
            return "long";
        case Kind::Float:
            return "float";
        case Kind::String:
            return "String";
        case Kind::ByteArray:
            return "byte[]";
        case Kind::StringArray:
            return "String[]";
        case Kind::Hashtable:
            return "java.util.Hashtable";
        case Kind::Object:
            return "Object";
    }
    // Reached by a value outside the enum alone; the switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return "?";
}

// Differs from KindName in its ends: a type can be Void but not Null, since null is something a
// value is and not something a caller asks for.
const char* TypeName(Type type) {
    switch (type) {
        case Type::Void:
            return "void";
        case Type::Boolean:
            return "boolean";
        case Type::Int:
            return "int";
        case Type::Long:
            return "long";
        case Type::Float:
            return "float";
        case Type::String:
            return "String";
        case Type::ByteArray:
            return "byte[]";
        case Type::StringArray:
            return "String[]";
        case Type::Hashtable:
            return "java.util.Hashtable";
        case Type::Object:
            return "Object";
    }
    return "?";
}

// The base is built before the members, so the text for what() is composed while both strings are
// still whole; only then are they moved. With no stack given, the stack text is that same line,
// and Guarded later adds a frame to it.
Exception::Exception(std::string javaClass, std::string message, std::string stack)
    : Error(message.empty() ? javaClass : javaClass + ": " + message),
      m_class(std::move(javaClass)),
      m_message(std::move(message)),
      m_stack(stack.empty() ? std::string(what()) : std::move(stack)) {}

Value::Value(const char* v) {
    // A null pointer leaves the value a Java null, which is different from an empty string.
    if (v) m_v = std::string(v);
}

Value::Value(ObjectRef v) {
    // A null handle is stored as Null and not as Kind::Object, so code that finds Kind::Object
    // here has a nonzero handle to look up.
    if (v) m_v = v;
}

// A class passed as an argument travels as the handle of its class object. That handle lasts for
// the run, so passing a class leaves nothing to release.
Value::Value(const ClassRef& c) : m_v(c.Object()) {}

namespace {
[[noreturn]] void WrongKind(Kind have, Kind want) {
    // Null gets its own exception, as in Java. A string read with Int() gives "String cannot be
    // cast to int".
    if (have == Kind::Null) ThrowNullPointer(std::string("null read as ") + KindName(want));
    ThrowJava("java.lang.ClassCastException",
              std::string(KindName(have)) + " cannot be cast to " + KindName(want));
}
}  // namespace

bool Value::Bool() const {
    // The getters don't convert: the value must hold exactly the type asked for, so an int read
    // with Long() throws instead of being widened.
    if (auto p = std::get_if<bool>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::Boolean);
}
int32_t Value::Int() const {
    if (auto p = std::get_if<int32_t>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::Int);
}
int64_t Value::Long() const {
    if (auto p = std::get_if<int64_t>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::Long);
}
float Value::Float() const {
    if (auto p = std::get_if<float>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::Float);
}
const std::string& Value::String() const {
    // The reference points into this value and ends with it; the same holds for ByteArray,
    // StringArray and Table.
    if (auto p = std::get_if<std::string>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::String);
}
const Bytes& Value::ByteArray() const {
    if (auto p = std::get_if<Bytes>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::ByteArray);
}
const std::vector<std::string>& Value::StringArray() const {
    if (auto p = std::get_if<std::vector<std::string>>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::StringArray);
}
const Hashtable& Value::Table() const {
    if (auto p = std::get_if<Hashtable>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::Hashtable);
}
ObjectRef Value::Object() const {
    // Unlike the other getters, this one answers null with a null handle and does not throw.
    if (IsNull()) return {};
    if (auto p = std::get_if<ObjectRef>(&m_v)) return *p;
    WrongKind(GetKind(), Kind::Object);
}

// Null fits the reference types but not boolean, int, long or float. Numbers must match exactly,
// so an int does not fit Long, and Void accepts whatever comes.
bool Value::Fits(Type type) const {
    Kind k = GetKind();
    switch (type) {
        case Type::Void:
            return true;
        case Type::Boolean:
            return k == Kind::Boolean;
        case Type::Int:
            return k == Kind::Int;
        case Type::Long:
            return k == Kind::Long;
        case Type::Float:
            return k == Kind::Float;
        case Type::String:
            return k == Kind::Null || k == Kind::String;
        case Type::ByteArray:
            return k == Kind::Null || k == Kind::ByteArray;
        case Type::StringArray:
            return k == Kind::Null || k == Kind::StringArray;
        case Type::Hashtable:
            return k == Kind::Null || k == Kind::Hashtable;
        case Type::Object:
            return k == Kind::Null || k == Kind::Object;
    }
    return false;
}

namespace {
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned so that the bytes of UTF-8 text, 0x80 and above, aren't taken for negative
    // numbers below 0x20. They go out unchanged, while a tab becomes \x09.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
}  // namespace

// Text for logs and messages that keeps the kinds apart: the int 5 prints as 5, the long as 5L,
// the string as "5".
std::string Value::ToString() const {
    switch (GetKind()) {
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return Bool() ? "true" : "false";
        case Kind::Int:
            return std::to_string(Int());
        case Kind::Long:
            return std::to_string(Long()) + "L";
        case Kind::Float: {
            char buf[32];
            // Nine significant digits are enough to tell any two floats apart: 0.1f prints as
            // 0.100000001f.
            std::snprintf(buf, sizeof buf, "%.9gf", static_cast<double>(Float()));
            return buf;
        }
        case Kind::String:
            return Quoted(String());
        case Kind::ByteArray:
            return "byte[" + std::to_string(ByteArray().size()) + "]";
        case Kind::StringArray: {
            std::string out = "{";
            // A size above 1 means something already follows the opening brace, so a comma is due.
            // The same test serves the table below.
            for (const auto& s : StringArray())
                out += (out.size() > 1 ? ", " : "") + Quoted(s);
            return out + "}";
        }
        case Kind::Hashtable: {
            std::string out = "{";
            for (const auto& [k, v] : Table())
                out += (out.size() > 1 ? ", " : "") + Quoted(k) + "=" + Quoted(v);
            return out + "}";
        }
        case Kind::Object:
            return "Object@" + std::to_string(Object().Id());
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, const Value& v) {
    return out << v.ToString();
}
std::ostream& operator<<(std::ostream& out, ObjectRef r) {
    return out << "Object@" << r.Id();
}

std::string CallRecord::ToString() const {
    std::string list;
    // An empty string argument still prints as two quote marks, so an empty list does mean that no
    // argument has been added yet.
    for (const auto& a : args)
        list += (list.empty() ? "" : ", ") + a.ToString();
    switch (kind) {
        case CallKind::Static:
            return "static " + className + "." + member + "(" + list + ")";
        case CallKind::Constructor:
            return "new " + className + "(" + list + ")";
        case CallKind::Field:
            return "field " + className + "." + member;
        case CallKind::Instance:
            return className + "@" + std::to_string(target.Id()) + "." + member + "(" + list + ")";
    }
    return "?";
}

// ---- the bridge's state -----------------------------------------------------------------------------------

namespace {

// The thread on which the desktop classes answer later, as the phone's Java side answers on threads of its
// own. Started at the first post; it lives for the process.
class JavaThread {
public:
    // The thread is started under the lock, so two first posts at once can't start two threads.
    // The new thread then blocks on the same mutex until this post has queued its task.
    void Post(std::function<void()> fn) {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) m_thread = std::jthread([this](std::stop_token st) { Loop(st); });
        m_queue.push_back(std::move(fn));
        m_wake.notify_one();
    }

    void Wait() {
        std::unique_lock lock(m_mutex);
        // A task that waits for its own thread would wait for itself to finish, so on the Java
        // thread this returns at once.
        if (m_thread.joinable() && std::this_thread::get_id() == m_thread.get_id()) return;
        // An empty queue is not enough: the last task has left the queue while it is still
        // running, and m_busy covers that time.
        m_idle.wait(lock, [&] { return m_queue.empty() && !m_busy; });
    }

private:
    void Loop(std::stop_token st) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty() || st.stop_requested(); });
            // A stop request ends the loop only once the queue is empty; tasks already posted are
            // run first.
            if (m_queue.empty()) return;
            auto fn = std::move(m_queue.front());
            m_queue.pop_front();
            // Set before the lock is given up. Otherwise Wait could see an empty queue and report
            // idle just as the task begins.
            m_busy = true;
            // The task runs unlocked, so it may post further tasks, which take this same mutex.
            lock.unlock();
            log::Guard("Java thread", fn);
            fn = nullptr;  // what the task holds goes on this thread, before it counts as idle
            lock.lock();
            m_busy = false;
            if (m_queue.empty()) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    std::jthread m_thread;
};

// One share in an object. Several handles may name the same object, which lives at least until the
// last of them is gone.
struct HandleEntry {
    std::shared_ptr<ObjectImpl> object;
    bool permanent = false;  // a class object
};

// The mutex guards everything here except javaThread, which has its own. Methods ending in Locked
// expect the caller to hold it. It is not recursive, so code that holds it must not call the
// public functions of the bridge, nor let an object end that might do so.
struct State {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ClassImpl>, std::less<>> classes;
    std::unordered_map<uint64_t, HandleEntry> handles;
    // Starts at 1, and numbers are never given out twice; ResetBridge leaves the counter alone
    // too. An old handle can therefore fail but can't come to mean a newer object.
    uint64_t nextId = 1;
    // Class name to the handle of its class object, so that asking again gives the same handle.
    std::map<std::string, uint64_t, std::less<>> classObjects;
    std::deque<CallRecord> log;
    JavaThread javaThread;

    void InstallDesktop() {
        classes.clear();
        for (auto& c : DesktopClasses())
            classes[c->Name()] = std::move(c);
    }

    // Also called for its exception alone, where a caller just needs to know that the class is
    // registered.
    std::shared_ptr<ClassImpl> ClassLocked(std::string_view name) const {
        auto it = classes.find(name);
        if (it == classes.end()) ThrowJava("java.lang.ClassNotFoundException", std::string(name));
        return it->second;
    }

    // A null handle resolves to null, whereas a handle that is no longer in the table throws.
    std::shared_ptr<ObjectImpl> ResolveLocked(ObjectRef ref) const {
        if (!ref) return nullptr;
        auto it = handles.find(ref.Id());
        if (it != handles.end()) return it->second.object;
        ThrowStale(ref.Id());
    }

    [[noreturn]] void ThrowStale(uint64_t id) const {
        // Numbers are given out in rising order, so one below nextId did exist once. With nextId
        // at 5, a missing handle 3 "was released" and handle 9 "was never made".
        if (id < nextId) throw InvalidOperation("Java object handle " + std::to_string(id) + " was released");
        throw InvalidOperation("Java object handle " + std::to_string(id) + " was never made");
    }

    // Takes a handle out of the table; the object is returned so that it ends outside the lock.
    std::shared_ptr<ObjectImpl> DropLocked(uint64_t id) {
        // A missing handle is no error here, unlike in Release.
        auto it = handles.find(id);
        if (it == handles.end()) return nullptr;
        auto object = std::move(it->second.object);
        handles.erase(it);
        return object;
    }

    // The Java objects of the object arguments, in argument order.
    std::vector<std::shared_ptr<ObjectImpl>> ObjectsLocked(const std::vector<Value>& args) const {
        // Keeps one slot per argument, null where the argument is no object, so both lists share
        // their indexes. The shared pointers also keep the arguments alive through the call, even
        // if their handles are released meanwhile.
        std::vector<std::shared_ptr<ObjectImpl>> out(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            if (args[i].GetKind() == Kind::Object) out[i] = ResolveLocked(args[i].Object());
        return out;
    }

    ObjectRef NewRefLocked(std::shared_ptr<ObjectImpl> object, bool permanent = false) {
        // No entry is made for a null object; the caller gets the null handle.
        if (!object) return {};
        uint64_t id = nextId++;
        handles.emplace(id, HandleEntry{std::move(object), permanent});
        return ObjectRef(id);
    }

    void RecordLocked(CallKind kind, std::string className, std::string_view member,
                      const std::vector<Value>& args, ObjectRef target) {
        // The oldest record makes room, so the log stays at no more than kCallLogLimit entries. A
        // record's handles are plain numbers and don't keep objects alive.
        if (log.size() >= kCallLogLimit) log.pop_front();
        log.push_back(CallRecord{kind, std::move(className), std::string(member), args, target});
    }
};

// The one state of the bridge, built at first use; the language makes sure that this happens once,
// even with several threads.
State& S() {
    // Never destroyed: Java objects and the Java thread may be in use while the process ends.
    static State* s = [] {
        auto* st = new State();
        // S() is still being initialised at this point, so building the desktop classes must not
        // call the bridge: that would enter the same initialisation again.
        st->InstallDesktop();
        return st;
    }();
    return *s;
}

// Runs an implementation and turns whatever it throws into a Java exception with a stack text.
template <class F>
auto Guarded(const Invocation& inv, F&& body) -> decltype(body()) {
    std::string frame = "\tat " + inv.ClassName() + "." + inv.Member() + "(Desktop)";
    auto make = [&](const char* cls, const std::exception& e) {
        std::string what = std::string(cls) + ": " + e.what();
        return Exception(cls, e.what(), what + "\n" + frame);
    };
    try {
        return body();
    } catch (const Exception& e) {
        // A line break means an inner call has already added its frame. Rethrowing as is keeps the
        // frame nearest to the throw and avoids stacking one per nested call.
        if (e.StackText().find('\n') != std::string::npos) throw;
        throw Exception(e.JavaClass(), e.Message(), e.StackText() + "\n" + frame);
    } catch (const IoError& e) {
        throw make("java.io.IOException", e);
    } catch (const ArgumentError& e) {
        throw make("java.lang.IllegalArgumentException", e);
    } catch (const InvalidOperation& e) {
        throw make("java.lang.IllegalStateException", e);
    } catch (const NotFound& e) {
        // Handlers are tried in order, so the general std::exception has to stay below the
        // specific ones.
        throw make("java.io.FileNotFoundException", e);
    } catch (const std::exception& e) {
        throw make("java.lang.RuntimeException", e);
    }
}

// Checks an answer against the result type the caller asked for. An object the caller will not get is
// released here so that no handle is left behind.
Value CheckResult(const Invocation& inv, Value v) {
    auto expected = inv.Result();
    // A caller that names no type gets the answer as it is and has to look at its kind.
    if (!expected) return v;
    if (*expected == Type::Void || !v.Fits(*expected)) {
        // True when the caller asked for Void: the answer is dropped and null returned. Otherwise
        // the kind was wrong, and asking getPath for an int, say, throws "… answered String".
        bool fits = *expected == Type::Void;
        if (v.GetKind() == Kind::Object) {
            // Declared before the lock, so it is destroyed after it. The object may end here, and
            // its destructor may need the bridge.
            std::shared_ptr<ObjectImpl> dropped;
            State& s = S();
            std::lock_guard lock(s.mutex);
            dropped = s.DropLocked(v.Object().Id());
        }
        if (fits) return {};
        ThrowJava("java.lang.NoSuchMethodError", inv.Describe() + " answered " + KindName(v.GetKind()));
    }
    return v;
}

Value CallStaticOf(const std::string& className, std::string_view method, std::vector<Value> args,
                   std::optional<Type> result) {
    State& s = S();
    std::shared_ptr<ClassImpl> impl;
    std::vector<std::shared_ptr<ObjectImpl>> objects;
    {
        std::lock_guard lock(s.mutex);
        impl = s.ClassLocked(className);
        objects = s.ObjectsLocked(args);
        // Logged before the call runs, so a call that throws is in the log as well. One with an
        // unknown class or a stale argument has already thrown above and is not. The arguments are
        // copied here, as they are moved into the invocation next.
        s.RecordLocked(CallKind::Static, className, method, args, {});
    }
    Invocation inv(CallKind::Static, className, std::string(method), std::move(args), std::move(objects),
                   nullptr, result);
    // The lock is free by now, while impl keeps the class alive even if another thread unregisters
    // it during the call.
    return CheckResult(inv, Guarded(inv, [&] { return impl->CallStatic(inv); }));
}

// A proxy: a Java object of an interface whose calls go to a host handler.
class ProxyObject : public ObjectImpl {
public:
    ProxyObject(std::string interfaceName, ProxyHandler handler)
        : ObjectImpl(std::move(interfaceName)), m_handler(std::move(handler)) {}

    Value Call(Invocation& inv) override {
        // A registered interface sees the call before the handler does. If it was unregistered
        // after the proxy was made, the check is skipped and the handler still runs. FindClass
        // takes the bridge's lock, so this must run without it.
        if (auto impl = FindClass(ClassName())) impl->CheckProxyCall(inv);
        return m_handler(inv.Member(), inv.Args());
    }

private:
    ProxyHandler m_handler;
};

}  // namespace

// ---- handles ----------------------------------------------------------------------------------------------

std::string ObjectRef::ClassName() const {
    if (!*this) ThrowNullPointer("the class of a null object");
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.ResolveLocked(*this)->ClassName();
}

// Answers false for a handle that was released or never made, where resolving it would throw. It
// is a snapshot: another thread may release the handle right afterwards.
bool ObjectRef::IsLive() const {
    if (!*this) return false;
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.handles.count(m_id) != 0;
}

void ObjectRef::Release() const {
    // Releasing null does nothing, but releasing the same handle twice throws. Copies of a handle
    // share its number, so all of them become stale together.
    if (!*this) return;
    std::shared_ptr<ObjectImpl> last;  // the object may end here: outside the lock
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.handles.find(m_id);
    if (it == s.handles.end()) s.ThrowStale(m_id);
    // Checked before anything is moved, so a refused release leaves the entry as it was.
    if (it->second.permanent)
        throw InvalidOperation("Java object handle " + std::to_string(m_id) +
                               " is a class object, which lives for the run");
    last = std::move(it->second.object);
    s.handles.erase(it);
}

Value ObjectRef::Invoke(std::string_view method, std::vector<Value> args, std::optional<Type> result) const {
    if (!*this) ThrowNullPointer("Attempt to invoke " + std::string(method) + " on a null object");
    State& s = S();
    std::shared_ptr<ObjectImpl> self;
    std::vector<std::shared_ptr<ObjectImpl>> objects;
    {
        std::lock_guard lock(s.mutex);
        // This share keeps the object alive until the call returns, even if the method releases
        // the very handle it was called through.
        self = s.ResolveLocked(*this);
        objects = s.ObjectsLocked(args);
        s.RecordLocked(CallKind::Instance, self->ClassName(), method, args, *this);
    }
    Invocation inv(CallKind::Instance, self->ClassName(), std::string(method), std::move(args),
                   std::move(objects), self, result);
    return CheckResult(inv, Guarded(inv, [&] { return self->Call(inv); }));
}

Value ObjectRef::InvokeStatic(std::string_view method, std::vector<Value> args,
                              std::optional<Type> result) const {
    // ClassName takes the lock and gives it back before CallStaticOf takes it again; holding it
    // across both would deadlock.
    return CallStaticOf(ClassName(), method, std::move(args), result);
}

// For C++ code that holds the object itself and no handle. The call isn't logged and its answer
// isn't checked against a type; a handle in the answer is the caller's to release. The object must
// be owned by a shared_ptr, or shared_from_this throws.
Value ObjectImpl::Invoke(std::string_view method, std::vector<Value> args) {
    std::vector<std::shared_ptr<ObjectImpl>> objects;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        objects = s.ObjectsLocked(args);
    }
    Invocation inv(CallKind::Instance, ClassName(), std::string(method), std::move(args), std::move(objects),
                   shared_from_this(), std::nullopt);
    return Guarded(inv, [&] { return Call(inv); });
}

// ---- classes ----------------------------------------------------------------------------------------------

ClassRef::ClassRef(std::string name) : m_name(std::move(name)) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Looked up just to refuse an unknown name right away. Only the name is kept, so later calls
    // look the class up again: they reach a replacement made by Register and fail after
    // Unregister.
    s.ClassLocked(m_name);
}

Value ClassRef::InvokeStatic(std::string_view method, std::vector<Value> args,
                             std::optional<Type> result) const {
    return CallStaticOf(m_name, method, std::move(args), result);
}

Value ClassRef::ReadStatic(std::string_view field, std::optional<Type> type) const {
    State& s = S();
    std::shared_ptr<ClassImpl> impl;
    {
        std::lock_guard lock(s.mutex);
        impl = s.ClassLocked(m_name);
        // Field reads are logged like calls, with no arguments and a null target.
        s.RecordLocked(CallKind::Field, m_name, field, {}, {});
    }
    Invocation inv(CallKind::Field, m_name, std::string(field), {}, {}, nullptr, type);
    Value v = Guarded(inv, [&] { return impl->GetStatic(inv); });
    if (type && !v.Fits(*type)) {
        // The caller won't get this handle, so it is released before the throw. v itself is
        // unchanged by that, and the message can still read its kind.
        if (v.GetKind() == Kind::Object) v.Object().Release();
        ThrowJava("java.lang.NoSuchFieldError", "field " + std::string(field) + " of " + m_name + " is " +
                                                    KindName(v.GetKind()) + ", not " + TypeName(*type));
    }
    return v;
}

ObjectRef ClassRef::Construct(std::vector<Value> args) const {
    State& s = S();
    std::shared_ptr<ClassImpl> impl;
    std::vector<std::shared_ptr<ObjectImpl>> objects;
    {
        std::lock_guard lock(s.mutex);
        impl = s.ClassLocked(m_name);
        objects = s.ObjectsLocked(args);
        s.RecordLocked(CallKind::Constructor, m_name, "<init>", args, {});
    }
    Invocation inv(CallKind::Constructor, m_name, "<init>", std::move(args), std::move(objects), nullptr,
                   Type::Object);
    // New answers the object itself, not a handle. Its first handle is made below, once the object
    // is known not to be null, so a failed constructor leaves nothing in the table.
    auto object = Guarded(inv, [&] { return impl->New(inv); });
    if (!object) ThrowJava("java.lang.InstantiationException", m_name);
    return NewRef(std::move(object));
}

ObjectRef ClassRef::Object() const {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Checked on each call, so a class object can't be asked for after its class was unregistered,
    // even if one was made before.
    s.ClassLocked(m_name);
    auto it = s.classObjects.find(m_name);
    if (it != s.classObjects.end()) return ObjectRef(it->second);
    // Search and insertion happen under one lock, so two threads can't make two class objects for
    // one name. It is marked permanent: Release refuses it and LiveObjectCount leaves it out.
    ObjectRef ref = s.NewRefLocked(std::make_shared<ClassObject>(m_name), true);
    s.classObjects.emplace(m_name, ref.Id());
    return ref;
}

// With the desktop's player class this gives a new handle to the same activity each time, which
// the caller has to release.
ObjectRef CurrentActivity() {
    return ClassRef(kPlayerClass).GetStatic<ObjectRef>(kCurrentActivityField);
}

ObjectRef MakeProxy(std::string_view interfaceName, ProxyHandler handler) {
    // Refused here, where the mistake is made, and not at the proxy's first call.
    if (!handler) throw ArgumentError("A proxy of " + std::string(interfaceName) + " needs a handler");
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The interface must be registered as a class by the time the proxy is made.
    s.ClassLocked(interfaceName);
    return s.NewRefLocked(std::make_shared<ProxyObject>(std::string(interfaceName), std::move(handler)));
}

// ---- registry ---------------------------------------------------------------------------------------------

void Register(std::shared_ptr<ClassImpl> impl) {
    if (!impl) throw ArgumentError("Register: no class");
    std::shared_ptr<ClassImpl> old;  // ends outside the lock
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The name is read before impl is moved away. The slot is empty for a new name, and old then
    // stays null.
    auto& slot = s.classes[impl->Name()];
    old = std::move(slot);
    slot = std::move(impl);
}

void Unregister(std::string_view name) {
    // Declared before the lock so that the class ends after the lock is released. An unknown name
    // is ignored.
    std::shared_ptr<ClassImpl> old;
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    if (it == s.classes.end()) return;
    old = std::move(it->second);
    s.classes.erase(it);
}

// Answers null for an unknown name, where ClassRef would throw.
std::shared_ptr<ClassImpl> FindClass(std::string_view name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    return it == s.classes.end() ? nullptr : it->second;
}

// Makes a further handle at each call, even for an object that already has one, and each of them
// needs its own Release.
ObjectRef NewRef(std::shared_ptr<ObjectImpl> object) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.NewRefLocked(std::move(object));
}

// The result is a share in the object, so it stays usable after the handle is released.
std::shared_ptr<ObjectImpl> Resolve(ObjectRef ref) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.ResolveLocked(ref);
}

// ---- call log and test seams ------------------------------------------------------------------------------

std::vector<CallRecord> CallLog() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // A copy, so the caller can read it while other threads go on logging.
    return {s.log.begin(), s.log.end()};
}

// Compares the full class name. Records of instance calls carry the class of the object they were
// made on, so those are found too.
std::vector<CallRecord> CallLog(std::string_view className) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<CallRecord> out;
    for (const auto& r : s.log)
        if (r.className == className) out.push_back(r);
    return out;
}

void ClearCallLog() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.log.clear();
}

void ResetBridge() {
    State& s = S();
    // Must come before the lock is taken: pending tasks may call the bridge, and waiting for them
    // with the mutex held would deadlock.
    s.javaThread.Wait();
    auto desktop = DesktopClasses();  // made outside the lock: nothing of it calls the bridge
    // What the old tables hold ends outside the lock (objects may hold proxies whose handlers hold more).
    std::map<std::string, std::shared_ptr<ClassImpl>, std::less<>> oldClasses;
    std::unordered_map<uint64_t, HandleEntry> oldHandles;
    std::deque<CallRecord> oldLog;
    {
        std::lock_guard lock(s.mutex);
        // Swapping into empty tables empties the state without destroying anything yet. The old
        // contents end when the function returns, after the lock is gone.
        oldClasses.swap(s.classes);
        oldHandles.swap(s.handles);
        oldLog.swap(s.log);
        // Has to go together with the handles; otherwise ClassRef::Object would answer a number
        // that is no longer in the table. nextId is kept, so handles from before the reset report
        // that they were released.
        s.classObjects.clear();
        for (auto& c : desktop)
            s.classes[c->Name()] = std::move(c);
    }
}

// Counts handles, not distinct objects: one object with two handles counts twice.
size_t LiveObjectCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    size_t n = 0;
    for (const auto& [id, h] : s.handles)
        if (!h.permanent) ++n;
    return n;
}

// Tasks run one at a time in the order they were posted. The call doesn't wait for fn, so what fn
// refers to must still exist when it runs.
void RunOnJavaThread(std::function<void()> fn) {
    S().javaThread.Post(std::move(fn));
}

// Returns once the queue is empty and no task is running, which includes tasks posted by the tasks
// it waited for. Don't call it while holding a lock that such a task needs.
void WaitForJavaThread() {
    S().javaThread.Wait();
}

}  // namespace engine::java
