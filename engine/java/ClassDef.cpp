/*
 * Builds Java classes from declaration strings and C++ callbacks, then answers the bridge's calls
 * on them. The builder calls parse each declaration into a member and append it to the list of its
 * sort; a later call is matched against that list by name, argument count, expected result and
 * argument types, and the first fit runs. Order of declaration therefore decides between overloads
 * that both fit. An instance holds only its state and passes its calls back to the shared class
 * definition.
 */
#include "engine/java/ClassDef.h"

#include <cctype>

namespace engine::java {

namespace {

// The result is a view into the caller's text. The casts matter: isspace is undefined for a
// negative char, which a non-ASCII byte can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Tests characters only. Dots, '$' and angle brackets pass, so "java.util.Map" and "<init>" are
// names, while a space or '[' is refused.
bool IsName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '$' && c != '<' &&
            c != '>')
            return false;
    return true;
}

// A type name of a declaration; an unknown name is an object of that class.
Type TypeOf(std::string_view name, std::string_view declaration) {
    // Spelling must match exactly. "int" is Int, but "Integer" falls through to Object, and an
    // array not listed here, such as "int[]", is an error.
    static const std::pair<std::string_view, Type> kTypes[] = {
        {"void", Type::Void},
        {"boolean", Type::Boolean},
        {"int", Type::Int},
        {"long", Type::Long},
        {"float", Type::Float},
        {"String", Type::String},
        {"java.lang.String", Type::String},
        {"CharSequence", Type::String},
        {"byte[]", Type::ByteArray},
        {"String[]", Type::StringArray},
        {"java.lang.String[]", Type::StringArray},
        {"Hashtable", Type::Hashtable},
        {"java.util.Hashtable", Type::Hashtable},
    };
    for (const auto& [n, t] : kTypes)
        if (n == name) return t;
    if (!IsName(name) || name.find('[') != std::string_view::npos)
        throw ArgumentError("Java declaration '" + std::string(declaration) + "': unknown type '" +
                            std::string(name) + "'");
    return Type::Object;
}

// Whether an argument may stand for a declared parameter; converts a String object to a String and a String
// array object to a String[], as Java passes them.
bool Accept(Invocation& inv, size_t i, Type param) {
    const Value& v = inv.Args()[i];
    if (v.Fits(param) && param != Type::Void) return true;
    // Only object handles can be converted. A null for a String or array parameter has already
    // been accepted by Fits above.
    if (v.GetKind() != Kind::Object) return false;
    const auto& object = inv.Object(i);
    if (param == Type::String) {
        if (auto s = std::dynamic_pointer_cast<StringObject>(object)) {
            inv.ReplaceArg(i, Value(s->Text()));
            return true;
        }
    } else if (param == Type::StringArray) {
        if (auto a = std::dynamic_pointer_cast<ArrayObject>(object)) {
            if (a->ComponentClass() != "java.lang.String") return false;
            auto texts = a->Strings();
            // Throwing, unlike returning false, ends the whole search: overloads declared later
            // are not tried.
            if (!texts) ThrowNullPointer("a String[] with a null element cannot cross to " + inv.Member());
            inv.ReplaceArg(i, Value(std::move(*texts)));
            return true;
        }
    }
    return false;
}

}  // namespace

// The answer of a member declared without a body. A String defaults to "" rather than null;
// arrays, tables, objects and void give null.
Value DefaultOf(Type type) {
    switch (type) {
        case Type::Boolean:
            return Value(false);
        case Type::Int:
            return Value(0);
        case Type::Long:
            return Value(int64_t{0});
        case Type::Float:
            return Value(0.0f);
        case Type::String:
            return Value(std::string());
        default:
            return Value();
    }
}

// Instances need the definition to be owned by a shared_ptr, because Create calls
// shared_from_this.
std::shared_ptr<ClassDef> ClassDef::Make(std::string name) {
    return std::shared_ptr<ClassDef>(new ClassDef(std::move(name)));
}

ClassDef::ClassDef(std::string name) : ClassImpl(std::move(name)) {}

// Splits "int f(String name, byte[])" into result Int, name "f" and parameters String and
// ByteArray. Any malformed text throws ArgumentError, before the builder methods have added
// anything.
ClassDef::Member ClassDef::Parse(std::string_view declaration, bool constructor) {
    auto bad = [&](const std::string& why) {
        return ArgumentError("Java declaration '" + std::string(declaration) + "': " + why);
    };
    std::string_view d = Trim(declaration);
    size_t open = d.find('('), close = d.rfind(')');
    if (open == std::string_view::npos || close != d.size() - 1 || close < open)
        throw bad("expected <result> <name>(<types>)");
    Member m;
    m.text = std::string(d);
    std::string_view head = Trim(d.substr(0, open));
    if (constructor) {
        if (!head.empty()) throw bad("a constructor lists its parameters only");
        m.name = "<init>";
        m.result = Type::Object;
    } else {
        // The last space separates name from type, so "static int f()" yields the type "static
        // int", which TypeOf refuses because of its space.
        size_t space = head.rfind(' ');
        if (space == std::string_view::npos) throw bad("expected a result type and a name");
        m.result = TypeOf(Trim(head.substr(0, space)), declaration);
        m.name = std::string(Trim(head.substr(space + 1)));
        if (!IsName(m.name)) throw bad("bad name");
    }
    std::string_view params = Trim(d.substr(open + 1, close - open - 1));
    while (!params.empty()) {
        size_t comma = params.find(',');
        std::string_view p = Trim(params.substr(0, comma));
        // "String name" is allowed: the type is the first word.
        if (size_t sp = p.find(' '); sp != std::string_view::npos) p = p.substr(0, sp);
        Type t = TypeOf(p, declaration);
        if (t == Type::Void) throw bad("a parameter cannot be void");
        m.params.push_back(t);
        if (comma == std::string_view::npos) break;
        params = Trim(params.substr(comma + 1));
        // Catches a trailing comma as in "(int,)", which would otherwise end the loop unnoticed.
        // An empty entry in the middle, "(int,,int)", reaches TypeOf as an empty name and fails
        // there.
        if (params.empty()) throw bad("empty parameter");
    }
    return m;
}

// An empty body is allowed and makes the call answer DefaultOf the declared result. Repeating a
// declaration does not replace the earlier one, which still matches first.
ClassDef& ClassDef::Static(std::string_view declaration, StaticBody body) {
    Member m = Parse(declaration, false);
    m.staticBody = std::move(body);
    m_statics.push_back(std::move(m));
    return *this;
}

ClassDef& ClassDef::Method(std::string_view declaration, MethodBody body) {
    Member m = Parse(declaration, false);
    m.methodBody = std::move(body);
    m_methods.push_back(std::move(m));
    return *this;
}

// The text is the parenthesised list alone, "()" or "(String)", without result or name.
ClassDef& ClassDef::Constructor(std::string_view parameters, ConstructorBody body) {
    Member m = Parse(parameters, true);
    m.constructorBody = std::move(body);
    m_constructors.push_back(std::move(m));
    return *this;
}

// The value is captured by copy, so every read returns the same value.
ClassDef& ClassDef::Field(std::string name, Value value) {
    return Field(std::move(name), [value](Invocation&) { return value; });
}

ClassDef& ClassDef::Field(std::string name, StaticBody read) {
    m_fields.push_back(FieldDef{std::move(name), std::move(read)});
    return *this;
}

ClassDef& ClassDef::Interface() {
    m_interface = true;
    return *this;
}

// Runs no declared constructor and does not check for an interface; New does both around it.
std::shared_ptr<Instance> ClassDef::Create(std::any state) const {
    return std::make_shared<Instance>(shared_from_this(), std::move(state));
}

// On success inv holds the converted arguments, so the body sees a String where a String object
// was passed. The returned pointer points into the member vector and is invalidated if another
// member is appended.
const ClassDef::Member* ClassDef::Match(const std::vector<Member>& members, Invocation& inv,
                                        bool checkResult) {
    for (const Member& m : members) {
        if (m.name != inv.Member() || m.params.size() != inv.ArgCount()) continue;
        // Result types must be equal, with no widening: a caller expecting Long does not find a
        // method declared int. A call without an expected type accepts any result.
        if (checkResult && inv.Result() && *inv.Result() != m.result) continue;
        // Conversions are tried on a copy, so that a member that does not match leaves the call as it was.
        Invocation trial = inv;
        bool ok = true;
        for (size_t i = 0; ok && i < m.params.size(); ++i)
            ok = Accept(trial, i, m.params[i]);
        if (ok) {
            inv = std::move(trial);
            return &m;
        }
    }
    return nullptr;
}

Value ClassDef::CallStatic(Invocation& inv) {
    const Member* m = Match(m_statics, inv, true);
    if (!m) ThrowNoSuchMethod(inv);
    return m->staticBody ? m->staticBody(inv) : DefaultOf(m->result);
}

// Looks up by name only; the type the caller expects is not compared here.
Value ClassDef::GetStatic(Invocation& inv) {
    for (const auto& f : m_fields)
        if (f.name == inv.Member()) return f.read(inv);
    ThrowNoSuchField(inv);
}

std::shared_ptr<ObjectImpl> ClassDef::New(Invocation& inv) {
    if (m_interface) ThrowJava("java.lang.InstantiationException", Name() + " is an interface");
    // Without a declared constructor nothing matches, so even a class built with no arguments
    // needs Constructor("()"). The result check is off because a constructor's result is always
    // Object.
    const Member* m = Match(m_constructors, inv, false);
    if (!m) ThrowNoSuchMethod(inv);
    auto object = Create();
    if (m->constructorBody) m->constructorBody(*object, inv);
    return object;
}

// An interface that declares no methods accepts every call. Matching works on a copy, since Match
// would write converted arguments into the caller's invocation.
void ClassDef::CheckProxyCall(const Invocation& inv) const {
    if (m_methods.empty()) return;
    Invocation copy = inv;
    if (!Match(m_methods, copy, true)) ThrowNoSuchMethod(inv);
}

Value ClassDef::CallMethod(Instance& self, Invocation& inv) const {
    const Member* m = Match(m_methods, inv, true);
    if (!m) ThrowNoSuchMethod(inv);
    return m->methodBody ? m->methodBody(self, inv) : DefaultOf(m->result);
}

// The base is initialised before the members, so def->Name() is read before def is moved from.
Instance::Instance(std::shared_ptr<const ClassDef> def, std::any state)
    : ObjectImpl(def->Name()), m_def(std::move(def)), m_state(std::move(state)) {}

Value Instance::Call(Invocation& inv) {
    return m_def->CallMethod(*this, inv);
}

}  // namespace engine::java
