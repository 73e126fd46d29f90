#pragma once
// The Java bridge: how the host calls the phone's Java side. The Java side is a registry of classes by their
// fully qualified Java name; on this desktop every class the system calls has an implementation of its own
// that does the nearest real thing (engine/java/DesktopClasses.h), and tests replace any class with a
// scripted one (testkit/FakeJava.h). docs/engine.md, "The Java bridge", is the contract.
//
// Host side, in short:
//   java::ClassRef tools("com.kovalt.tools.Tools");          // throws ClassNotFoundException when missing
//   java::ObjectRef jo = tools.New();                         // constructor without arguments
//   bool has = jo.Call<bool>("hasAsset", "k27.zip");          // typed call: the result kind is part of the
//   lookup std::string err = jo.Call<std::string>("copyAssetTo", "k27.zip", dest); jo.Release(); // every
//   object handle is released once
//
// Every failure on the Java side reaches the caller as java::Exception (a Java class name, its message and a
// stack text). Misuse of a handle (a released one, a handle that never existed) is engine::InvalidOperation.
// All functions may be called from any thread; the desktop classes read device facts and are called on the
// main thread like every caller in the system.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Bytes.h"
#include "engine/Errors.h"

namespace engine::java {

class ClassRef;
class Value;

// The kinds of value that cross the bridge.
enum class Kind { Null, Boolean, Int, Long, Float, String, ByteArray, StringArray, Hashtable, Object };
// The declared type of a parameter, a field or a result: a kind, or Void for a method without a result.
enum class Type { Void, Boolean, Int, Long, Float, String, ByteArray, StringArray, Hashtable, Object };

// Java names of kinds and types ("boolean", "int", "String", "byte[]", "String[]", "java.util.Hashtable",
// "Object", "null", "void").
const char* KindName(Kind kind);
const char* TypeName(Type type);

// A java.util.Hashtable of java.lang.String keys and values, in the order the entries were put.
using Hashtable = std::vector<std::pair<std::string, std::string>>;

// A Java exception, carried to the host: what() is "<java class>: <message>" (the class alone without a
// message), as Java's Throwable.toString() writes it.
class Exception : public Error {
public:
    Exception(std::string javaClass, std::string message, std::string stack = {});
    const std::string& JavaClass() const { return m_class; }
    const std::string& Message() const { return m_message; }
    // The Java stack trace text: the what() line, then one "\tat ..." line per frame.
    const std::string& StackText() const { return m_stack; }

private:
    std::string m_class;
    std::string m_message;
    std::string m_stack;
};

// The host's handle of a Java object. A handle is a number: copies name the same handle, which stays valid
// until it is released (once). Every object the bridge hands to the host is a new handle, also when it names
// an object the host holds already. Using or releasing a released handle is an engine::InvalidOperation; a
// call on a null handle is a java.lang.NullPointerException.
class ObjectRef {
public:
    ObjectRef() = default;  // null
    explicit ObjectRef(uint64_t id) : m_id(id) {}

    uint64_t Id() const { return m_id; }
    bool IsNull() const { return m_id == 0; }
    explicit operator bool() const { return m_id != 0; }
    bool operator==(const ObjectRef&) const = default;

    // The object's Java class name.
    std::string ClassName() const;
    // Whether the handle is still valid (not null, not released).
    bool IsLive() const;
    // Ends the handle. A null handle is ignored; a released one, or a class object (ClassRef::Object), is an
    // engine::InvalidOperation.
    void Release() const;

    // An instance method. R is the result type the caller expects (void, bool, int32_t, int64_t, float,
    // std::string, std::optional<std::string>, Bytes, std::optional<Bytes>, std::vector<std::string>,
    // Hashtable, ObjectRef, or Value for any); it takes part in the method look-up like a JNI signature.
    // A null String or array answer is "" / empty for the plain types and nullopt for the optional ones.
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args) const;
    // A static method of the object's class, called through the object.
    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... args) const;

    // The same with the arguments as a list and the expected result type as data (none: any result).
    Value Invoke(std::string_view method, std::vector<Value> args, std::optional<Type> result = {}) const;
    Value InvokeStatic(std::string_view method, std::vector<Value> args,
                       std::optional<Type> result = {}) const;

private:
    uint64_t m_id = 0;
};

// A value of one of the kinds above. Conversions from the C++ types are implicit so that arguments read
// naturally (int literals are Java int, int64_t is Java long, float is Java float; double is refused so
// that no precision is lost by accident).
class Value {
public:
    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool v) : m_v(v) {}
    Value(int32_t v) : m_v(v) {}
    Value(int64_t v) : m_v(v) {}
    Value(float v) : m_v(v) {}
    Value(double) = delete;
    Value(std::string v) : m_v(std::move(v)) {}
    Value(std::string_view v) : m_v(std::string(v)) {}
    Value(const char* v);  // a null pointer is null
    Value(Bytes v) : m_v(std::move(v)) {}
    Value(std::vector<std::string> v) : m_v(std::move(v)) {}
    Value(Hashtable v) : m_v(std::move(v)) {}
    Value(ObjectRef v);        // a null handle is null
    Value(const ClassRef& c);  // the class's java.lang.Class object

    Kind GetKind() const { return static_cast<Kind>(m_v.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }

    // Readers of one kind. Another kind is a java.lang.ClassCastException; null where a String or array is
    // read is a java.lang.NullPointerException; a null object reads as a null handle.
    bool Bool() const;
    int32_t Int() const;
    int64_t Long() const;
    float Float() const;
    const std::string& String() const;
    const Bytes& ByteArray() const;
    const std::vector<std::string>& StringArray() const;
    const Hashtable& Table() const;
    ObjectRef Object() const;

    // Converts to a result type as ObjectRef::Call does.
    template <class R>
    R As() const;

    // Whether the value may stand where `type` is declared (null for any reference type).
    bool Fits(Type type) const;

    // A short Java-like text for logs and test messages: null, true, 5, 5L, 1.5f, "text", byte[3],
    // {"a", "b"}, {key=value}, Object@7.
    std::string ToString() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, int32_t, int64_t, float, std::string, Bytes, std::vector<std::string>,
                 Hashtable, ObjectRef>
        m_v;
};

std::ostream& operator<<(std::ostream& out, const Value& v);
std::ostream& operator<<(std::ostream& out, ObjectRef r);

// The host's handle of a Java class by its fully qualified name ("com.kovalt.tools.Tools"). Making one checks
// that the class exists (java.lang.ClassNotFoundException otherwise); the host makes it on first use and
// keeps it. Every call looks the class up by name again, so that a class replaced later (by a test) is the
// one called.
class ClassRef {
public:
    explicit ClassRef(std::string name);
    const std::string& Name() const { return m_name; }

    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... args) const;
    template <class R>
    R GetStatic(std::string_view field) const;
    template <class... A>
    ObjectRef New(A&&... args) const;

    Value InvokeStatic(std::string_view method, std::vector<Value> args,
                       std::optional<Type> result = {}) const;
    Value ReadStatic(std::string_view field, std::optional<Type> type = {}) const;
    ObjectRef Construct(std::vector<Value> args) const;

    // The java.lang.Class object of the class: one handle for the whole run, never released.
    ObjectRef Object() const;

private:
    std::string m_name;
};

// The engine's Java player class and its static field holding the activity that hosts the engine.
inline constexpr const char* kPlayerClass = "org.gamehost.player.Player";
inline constexpr const char* kCurrentActivityField = "currentActivity";

// The current activity: the player class's field "currentActivity" (a new handle to release).
ObjectRef CurrentActivity();

// An interface proxy: a Java object of interface `interfaceName` whose methods the Java side calls, on
// whatever thread it calls them (often a Java thread of its own). The handler runs on that thread, so it must
// hand anything touching scene objects or Lua to the main thread (engine::PostToMainThread). The interface
// must exist (java.lang.ClassNotFoundException); a call of a method the interface does not declare is a
// java.lang.NoSuchMethodError to the Java caller, and an exception the handler throws reaches the Java caller
// as a Java exception. The Java side keeps the proxy as long as it needs it; releasing the host's handle
// after passing it on is fine.
using ProxyHandler = std::function<Value(std::string_view method, const std::vector<Value>& args)>;
ObjectRef MakeProxy(std::string_view interfaceName, ProxyHandler handler);

// ---- the call log: every call that reaches a Java class, for tests ----------------------------------------

enum class CallKind { Static, Instance, Constructor, Field };

struct CallRecord {
    CallKind kind = CallKind::Static;
    std::string className;  // the class called; for instance calls the object's class
    std::string member;     // method or field name; "<init>" for constructors
    std::vector<Value> args;
    ObjectRef target;  // instance calls: the handle called

    // "static com.kovalt.tools.Tools.hasAsset(\"k27.zip\")", "new com.kovalt.tools.Tools()",
    // "com.kovalt.tools.Tools@3.getVersionCode()", "field android.content.Intent.ACTION_VIEW".
    std::string ToString() const;
};

// Oldest first; the log keeps the latest kCallLogLimit records.
inline constexpr size_t kCallLogLimit = 10000;
std::vector<CallRecord> CallLog();
std::vector<CallRecord> CallLog(std::string_view className);
void ClearCallLog();

// ---- test seams -------------------------------------------------------------------------------------------

// Puts the bridge back as the process starts: waits for the Java thread to be idle, drops every handle (they
// count as released), puts a fresh set of desktop classes in place of every replacement and clears the call
// log. Tests call it between cases (testkit::JavaBridgeScope does).
void ResetBridge();
// Handles not yet released (class objects excluded).
size_t LiveObjectCount();
// Runs fn on the bridge's Java thread (the thread on which the desktop classes answer later, as the phone's
// Java side does), after everything posted before; an exception fn throws becomes an engine error line.
void RunOnJavaThread(std::function<void()> fn);
// Blocks until everything posted to the Java thread so far has run (returns at once on that thread).
void WaitForJavaThread();

// ---- typed calls ------------------------------------------------------------------------------------------

namespace detail {
template <class R>
struct ResultType;
template <>
struct ResultType<void> {
    static constexpr std::optional<Type> value = Type::Void;
};
template <>
struct ResultType<bool> {
    static constexpr std::optional<Type> value = Type::Boolean;
};
template <>
struct ResultType<int32_t> {
    static constexpr std::optional<Type> value = Type::Int;
};
template <>
struct ResultType<int64_t> {
    static constexpr std::optional<Type> value = Type::Long;
};
template <>
struct ResultType<float> {
    static constexpr std::optional<Type> value = Type::Float;
};
template <>
struct ResultType<std::string> {
    static constexpr std::optional<Type> value = Type::String;
};
template <>
struct ResultType<std::optional<std::string>> {
    static constexpr std::optional<Type> value = Type::String;
};
template <>
struct ResultType<Bytes> {
    static constexpr std::optional<Type> value = Type::ByteArray;
};
template <>
struct ResultType<std::optional<Bytes>> {
    static constexpr std::optional<Type> value = Type::ByteArray;
};
template <>
struct ResultType<std::vector<std::string>> {
    static constexpr std::optional<Type> value = Type::StringArray;
};
template <>
struct ResultType<Hashtable> {
    static constexpr std::optional<Type> value = Type::Hashtable;
};
template <>
struct ResultType<ObjectRef> {
    static constexpr std::optional<Type> value = Type::Object;
};
template <>
struct ResultType<Value> {
    static constexpr std::optional<Type> value = std::nullopt;
};

template <class... A>
std::vector<Value> Args(A&&... args) {
    std::vector<Value> out;
    out.reserve(sizeof...(A));
    (out.emplace_back(std::forward<A>(args)), ...);
    return out;
}
}  // namespace detail

template <class R>
R Value::As() const {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, Value>) {
        return *this;
    } else if constexpr (std::is_same_v<R, bool>) {
        return Bool();
    } else if constexpr (std::is_same_v<R, int32_t>) {
        return Int();
    } else if constexpr (std::is_same_v<R, int64_t>) {
        return Long();
    } else if constexpr (std::is_same_v<R, float>) {
        return Float();
    } else if constexpr (std::is_same_v<R, std::string>) {
        return IsNull() ? std::string() : String();
    } else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
        return IsNull() ? R() : R(String());
    } else if constexpr (std::is_same_v<R, Bytes>) {
        return IsNull() ? Bytes() : ByteArray();
    } else if constexpr (std::is_same_v<R, std::optional<Bytes>>) {
        return IsNull() ? R() : R(ByteArray());
    } else if constexpr (std::is_same_v<R, std::vector<std::string>>) {
        return IsNull() ? R() : StringArray();
    } else if constexpr (std::is_same_v<R, Hashtable>) {
        return IsNull() ? R() : Table();
    } else {
        static_assert(std::is_same_v<R, ObjectRef>, "not a Java result type");
        return Object();
    }
}

template <class R, class... A>
R ObjectRef::Call(std::string_view method, A&&... args) const {
    return Invoke(method, detail::Args(std::forward<A>(args)...), detail::ResultType<R>::value)
        .template As<R>();
}

template <class R, class... A>
R ObjectRef::CallStatic(std::string_view method, A&&... args) const {
    return InvokeStatic(method, detail::Args(std::forward<A>(args)...), detail::ResultType<R>::value)
        .template As<R>();
}

template <class R, class... A>
R ClassRef::CallStatic(std::string_view method, A&&... args) const {
    return InvokeStatic(method, detail::Args(std::forward<A>(args)...), detail::ResultType<R>::value)
        .template As<R>();
}

template <class R>
R ClassRef::GetStatic(std::string_view field) const {
    static_assert(!std::is_void_v<R>, "a field has a value");
    return ReadStatic(field, detail::ResultType<R>::value).template As<R>();
}

template <class... A>
ObjectRef ClassRef::New(A&&... args) const {
    return Construct(detail::Args(std::forward<A>(args)...));
}

}  // namespace engine::java
