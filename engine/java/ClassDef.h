#pragma once
// A Java class written as a list of declared members, the way the desktop classes are made:
//
//   auto def = ClassDef::Make("com.kovalt.assetreader.AssetReader");
//   def->Static("boolean IsAssetExist(String)", [](Invocation& inv) { return Value(Exists(inv.Arg(0))); });
//   def->Method("long GetLength()", [](Instance& self, Invocation&) { ... });
//   def->Constructor("()");
//   def->Field("ACTION_VIEW", "android.intent.action.VIEW");
//
// A declaration reads like Java: "<result> <name>(<parameter types>)". Types: void, boolean, int, long,
// float, String (CharSequence is the same), byte[], String[], Hashtable (java.util.Hashtable); any other name
// is an object of some class (Activity, File, ICallBack, Object). A call matches a member by name, by the
// kinds of its arguments (null stands for any reference type; a java.lang.String object for a String, an
// array of Strings for a String[]) and by the result type the caller asks for; no match is a
// java.lang.NoSuchMethodError naming what was asked. A member without a body answers the default of its
// result type (false, 0, "", null): a record-only member, its calls visible in the call log.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/java/Implementation.h"

namespace engine::java {

class Instance;

class ClassDef : public ClassImpl, public std::enable_shared_from_this<ClassDef> {
public:
    using StaticBody = std::function<Value(Invocation&)>;
    using MethodBody = std::function<Value(Instance& self, Invocation&)>;
    // Fills the state of the new object (which starts with an empty state).
    using ConstructorBody = std::function<void(Instance& self, Invocation&)>;

    static std::shared_ptr<ClassDef> Make(std::string name);

    // A declaration that does not parse is an engine::ArgumentError (a fault of the class's code).
    ClassDef& Static(std::string_view declaration, StaticBody body = {});
    ClassDef& Method(std::string_view declaration, MethodBody body = {});
    // Parameters only: "()", "(String)".
    ClassDef& Constructor(std::string_view parameters, ConstructorBody body = {});
    ClassDef& Field(std::string name, Value value);
    ClassDef& Field(std::string name, StaticBody read);
    // Marks the class as an interface: proxies implement it, and its Method declarations are the calls a
    // proxy accepts.
    ClassDef& Interface();
    bool IsInterface() const { return m_interface; }

    // A new object of this class with the given state.
    std::shared_ptr<Instance> Create(std::any state = {}) const;

    Value CallStatic(Invocation& inv) override;
    Value GetStatic(Invocation& inv) override;
    std::shared_ptr<ObjectImpl> New(Invocation& inv) override;
    void CheckProxyCall(const Invocation& inv) const override;

    // An instance call on an object of this class.
    Value CallMethod(Instance& self, Invocation& inv) const;

private:
    explicit ClassDef(std::string name);

    struct Member {
        std::string name;
        Type result = Type::Void;
        std::vector<Type> params;
        std::string text;  // the declaration, for messages
        StaticBody staticBody;
        MethodBody methodBody;
        ConstructorBody constructorBody;
    };
    struct FieldDef {
        std::string name;
        StaticBody read;
    };

    static Member Parse(std::string_view declaration, bool constructor);
    // The member matching the call (arguments converted to the declared types), or nullptr.
    static const Member* Match(const std::vector<Member>& members, Invocation& inv, bool checkResult);

    std::vector<Member> m_statics;
    std::vector<Member> m_methods;
    std::vector<Member> m_constructors;
    std::vector<FieldDef> m_fields;
    bool m_interface = false;
};

// An object of a ClassDef class, with a state of the class's choice.
class Instance : public ObjectImpl {
public:
    Instance(std::shared_ptr<const ClassDef> def, std::any state);

    template <class T>
    T& State() {
        return std::any_cast<T&>(m_state);
    }
    std::any& StateAny() { return m_state; }
    const ClassDef& Def() const { return *m_def; }

    Value Call(Invocation& inv) override;

private:
    std::shared_ptr<const ClassDef> m_def;
    std::any m_state;
};

// The default answer of a type: false, 0, 0L, 0f, "" for String, null otherwise.
Value DefaultOf(Type type);

}  // namespace engine::java
