#pragma once
// The Java side of the bridge: what a class implementation sees and what it builds on. The desktop classes
// (engine/java/DesktopClasses.h) and the scripted classes of tests (testkit/FakeJava.h) are made of these.
//
// A class is a ClassImpl registered under its Java name; the objects it makes are ObjectImpls, held by the
// bridge's handle table while the host has handles to them and by any Java-side code that keeps them
// (shared_ptr), as a Java object lives while anything refers to it. Every call reaches an implementation as
// an Invocation; what an implementation throws reaches the host as a java::Exception (engine errors are
// turned into the nearest Java exception: IoError -> java.io.IOException, ArgumentError ->
// java.lang.IllegalArgumentException, InvalidOperation -> java.lang.IllegalStateException, NotFound ->
// java.io.FileNotFoundException, anything else -> java.lang.RuntimeException).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/java/Bridge.h"

namespace engine::java {

class ObjectImpl;

// One call as the Java side receives it.
class Invocation {
public:
    Invocation(CallKind kind, std::string className, std::string member, std::vector<Value> args,
               std::vector<std::shared_ptr<ObjectImpl>> objects, std::shared_ptr<ObjectImpl> self,
               std::optional<Type> result);

    CallKind Kind() const { return m_kind; }
    const std::string& ClassName() const { return m_class; }
    const std::string& Member() const { return m_member; }
    const std::vector<Value>& Args() const { return m_args; }
    size_t ArgCount() const { return m_args.size(); }
    // Argument i; a missing one is a java.lang.IllegalArgumentException.
    const Value& Arg(size_t i) const;
    // The Java object passed as argument i (null for a null or non-object argument).
    const std::shared_ptr<ObjectImpl>& Object(size_t i) const;
    // The Java object argument i as a T; null stays null, another class is a java.lang.ClassCastException.
    template <class T>
    std::shared_ptr<T> ObjectAs(size_t i) const;
    // The object called (instance calls), else null.
    const std::shared_ptr<ObjectImpl>& Self() const { return m_self; }
    // The result type the caller asked for; none when it takes any.
    std::optional<Type> Result() const { return m_result; }

    // Replaces argument i (a class converts an argument to its declared type, as Java passes a String object
    // as a String).
    void ReplaceArg(size_t i, Value v);

    // "IsAssetExist(String, int)" from the arguments' kinds (objects by their class), for messages.
    std::string ArgumentTypes() const;
    // "static boolean com.kovalt.assetreader.AssetReader.IsAssetExist(String)", for messages.
    std::string Describe() const;

private:
    CallKind m_kind;
    std::string m_class;
    std::string m_member;
    std::vector<Value> m_args;
    std::vector<std::shared_ptr<ObjectImpl>> m_objects;
    std::shared_ptr<ObjectImpl> m_self;
    std::optional<Type> m_result;
};

// A Java object.
class ObjectImpl : public std::enable_shared_from_this<ObjectImpl> {
public:
    explicit ObjectImpl(std::string className);
    virtual ~ObjectImpl();
    ObjectImpl(const ObjectImpl&) = delete;
    ObjectImpl& operator=(const ObjectImpl&) = delete;

    const std::string& ClassName() const { return m_class; }

    // An instance method called on this object. The default has none (java.lang.NoSuchMethodError).
    virtual Value Call(Invocation& inv);

    // A call the Java side makes on this object, on the calling thread: how a Java thread calls a proxy.
    // Object arguments are host handles (NewRef). Exceptions reach the Java caller.
    Value Invoke(std::string_view method, std::vector<Value> args);

private:
    std::string m_class;
};

// A Java class.
class ClassImpl {
public:
    explicit ClassImpl(std::string name);
    virtual ~ClassImpl();
    ClassImpl(const ClassImpl&) = delete;
    ClassImpl& operator=(const ClassImpl&) = delete;

    const std::string& Name() const { return m_name; }

    // The defaults have no members: java.lang.NoSuchMethodError / java.lang.NoSuchFieldError.
    virtual Value CallStatic(Invocation& inv);
    virtual Value GetStatic(Invocation& inv);
    // A new object; nullptr is a java.lang.InstantiationException.
    virtual std::shared_ptr<ObjectImpl> New(Invocation& inv);
    // A call on a proxy that implements this class as an interface, checked before the proxy's handler runs;
    // throws java.lang.NoSuchMethodError for a method the interface does not have. The default lets any
    // call through.
    virtual void CheckProxyCall(const Invocation& inv) const;

private:
    std::string m_name;
};

// java.lang.String as an object (new String(text)); it passes where a String is declared.
class StringObject : public ObjectImpl {
public:
    explicit StringObject(std::string text);
    const std::string& Text() const { return m_text; }
    Value Call(Invocation& inv) override;  // toString(), length() in UTF-16 units

private:
    std::string m_text;
};

// java.lang.Class: the object of a class, as ClassRef::Object gives it and java.lang.reflect.Array takes it.
class ClassObject : public ObjectImpl {
public:
    explicit ClassObject(std::string name);
    const std::string& Name() const { return m_name; }
    Value Call(Invocation& inv) override;  // getName()

private:
    std::string m_name;
};

// A Java array of objects, as java.lang.reflect.Array makes it: "[Ljava.lang.String;" for String elements.
// An array of Strings passes where a String[] is declared. Used by one thread at a time, as Java arrays are.
class ArrayObject : public ObjectImpl {
public:
    ArrayObject(std::string componentClass, size_t length);
    const std::string& ComponentClass() const { return m_component; }
    std::vector<std::shared_ptr<ObjectImpl>>& Elements() { return m_elements; }
    const std::vector<std::shared_ptr<ObjectImpl>>& Elements() const { return m_elements; }
    // The texts of a String array; none when an element is null or not a String.
    std::optional<std::vector<std::string>> Strings() const;

private:
    std::string m_component;
    std::vector<std::shared_ptr<ObjectImpl>> m_elements;
};

// ---- the registry and the handle table
// ---------------------------------------------------------------------

// Puts `impl` in place of the class of its name (or adds it).
void Register(std::shared_ptr<ClassImpl> impl);
// Removes the class of that name: making or calling it is then a java.lang.ClassNotFoundException.
void Unregister(std::string_view name);
// The class of that name, or null.
std::shared_ptr<ClassImpl> FindClass(std::string_view name);

// A new host handle of a Java object (a null object gives a null handle).
ObjectRef NewRef(std::shared_ptr<ObjectImpl> object);
// The Java object of a handle (null for a null handle); a released handle is an engine::InvalidOperation.
std::shared_ptr<ObjectImpl> Resolve(ObjectRef ref);

// Builders of Java exceptions with the bridge's texts.
[[noreturn]] void ThrowJava(std::string javaClass, std::string message);
[[noreturn]] void ThrowNoSuchMethod(const Invocation& inv);
[[noreturn]] void ThrowNoSuchField(const Invocation& inv);
[[noreturn]] void ThrowNullPointer(std::string message);

template <class T>
std::shared_ptr<T> Invocation::ObjectAs(size_t i) const {
    const auto& o = Object(i);
    if (!o) {
        Arg(i);  // a missing argument is an error, a null one is fine
        return nullptr;
    }
    auto t = std::dynamic_pointer_cast<T>(o);
    if (!t)
        ThrowJava("java.lang.ClassCastException", o->ClassName() + " in argument " + std::to_string(i) +
                                                      " of " + m_member + " has the wrong class");
    return t;
}

}  // namespace engine::java
