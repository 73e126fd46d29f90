/*
 * Carries the data of one Java call and gives objects and classes their default behaviour, which
 * is to refuse calls. An Invocation keeps its arguments in two parallel lists, the values and the
 * Java objects behind them, and one index check serves both. The base classes refuse by throwing a
 * Java exception whose text is built from the Invocation. The string and class objects answer a
 * few methods and send the rest to the same refusal.
 */
#include "engine/java/Implementation.h"

#include "engine/text/Text.h"

namespace engine::java {

void ThrowJava(std::string javaClass, std::string message) {
    throw Exception(std::move(javaClass), std::move(message));
}

void ThrowNoSuchMethod(const Invocation& inv) {
    ThrowJava("java.lang.NoSuchMethodError", inv.Describe());
}

void ThrowNoSuchField(const Invocation& inv) {
    ThrowJava("java.lang.NoSuchFieldError",
              "no static field " + inv.Member() + " in class " + inv.ClassName());
}

void ThrowNullPointer(std::string message) {
    ThrowJava("java.lang.NullPointerException", std::move(message));
}

// ---- Invocation -------------------------------------------------------------------------------------------

Invocation::Invocation(CallKind kind, std::string className, std::string member, std::vector<Value> args,
                       std::vector<std::shared_ptr<ObjectImpl>> objects, std::shared_ptr<ObjectImpl> self,
                       std::optional<Type> result)
    : m_kind(kind),
      m_class(std::move(className)),
      m_member(std::move(member)),
      m_args(std::move(args)),
      m_objects(std::move(objects)),
      m_self(std::move(self)),
      m_result(result) {
    // Pads the object list with nulls to the length of the argument list, so that an index
    // accepted by Arg is valid in m_objects too.
    m_objects.resize(m_args.size());
}

const Value& Invocation::Arg(size_t i) const {
    if (i >= m_args.size())
        ThrowJava("java.lang.IllegalArgumentException", m_member + " has no argument " + std::to_string(i) +
                                                            " (" + std::to_string(m_args.size()) + " given)");
    return m_args[i];
}

const std::shared_ptr<ObjectImpl>& Invocation::Object(size_t i) const {
    // Called for its range check alone; without it an index past the end would read outside
    // m_objects.
    Arg(i);
    return m_objects[i];
}

void Invocation::ReplaceArg(size_t i, Value v) {
    Arg(i);
    m_args[i] = std::move(v);
    // The kind is read from the stored value because v has been moved from. Once the argument is
    // no longer an object, a leftover entry would make Object(i) return the old object and
    // ArgumentTypes name its class.
    if (m_args[i].GetKind() != Kind::Object) m_objects[i] = nullptr;
}

std::string Invocation::ArgumentTypes() const {
    std::string out = m_member + "(";
    for (size_t i = 0; i < m_args.size(); ++i) {
        if (i) out += ", ";
        if (m_objects[i])
            out += m_objects[i]->ClassName();
        else
            out += KindName(m_args[i].GetKind());
    }
    return out + ")";
}

std::string Invocation::Describe() const {
    std::string result = m_result ? TypeName(*m_result) : "?";
    switch (m_kind) {
        case CallKind::Static:
            return "no static method " + result + " " + ArgumentTypes() + " in class " + m_class;
        case CallKind::Instance:
            return "no method " + result + " " + ArgumentTypes() + " in class " + m_class;
        case CallKind::Constructor: {
            std::string types = ArgumentTypes();
            // ArgumentTypes starts with the member name, so a member of 6 characters loses the
            // first 6 and the text goes on from the "(".
            return "no constructor " + m_class + types.substr(m_member.size());
        }
        case CallKind::Field:
            return "no static field " + m_member + " in class " + m_class;
    }
    return m_class + "." + m_member;
}

// ---- objects and classes ----------------------------------------------------------------------------------

ObjectImpl::ObjectImpl(std::string className) : m_class(std::move(className)) {}
ObjectImpl::~ObjectImpl() = default;

Value ObjectImpl::Call(Invocation& inv) {
    ThrowNoSuchMethod(inv);
}

ClassImpl::ClassImpl(std::string name) : m_name(std::move(name)) {}
ClassImpl::~ClassImpl() = default;

Value ClassImpl::CallStatic(Invocation& inv) {
    // ThrowNoSuchMethod does not return, so this function needs no return value.
    ThrowNoSuchMethod(inv);
}
Value ClassImpl::GetStatic(Invocation& inv) {
    ThrowNoSuchField(inv);
}
std::shared_ptr<ObjectImpl> ClassImpl::New(Invocation& inv) {
    ThrowNoSuchMethod(inv);
}
void ClassImpl::CheckProxyCall(const Invocation&) const {}

StringObject::StringObject(std::string text) : ObjectImpl("java.lang.String"), m_text(std::move(text)) {}

Value StringObject::Call(Invocation& inv) {
    if (inv.ArgCount() == 0 && inv.Member() == "toString") return Value(m_text);
    // Java counts UTF-16 units, so a character beyond U+FFFF counts as 2; the byte size of m_text
    // would be a different number.
    if (inv.ArgCount() == 0 && inv.Member() == "length")
        return Value(static_cast<int32_t>(text::Utf16Length(m_text)));
    ThrowNoSuchMethod(inv);
}

ClassObject::ClassObject(std::string name) : ObjectImpl("java.lang.Class"), m_name(std::move(name)) {}

Value ClassObject::Call(Invocation& inv) {
    if (inv.ArgCount() == 0 && inv.Member() == "getName") return Value(m_name);
    ThrowNoSuchMethod(inv);
}

// The base is initialised first, so componentClass is still whole when the array's class name is
// built from it. The elements start as null.
ArrayObject::ArrayObject(std::string componentClass, size_t length)
    : ObjectImpl("[L" + componentClass + ";"), m_component(std::move(componentClass)), m_elements(length) {}

std::optional<std::vector<std::string>> ArrayObject::Strings() const {
    std::vector<std::string> out;
    out.reserve(m_elements.size());
    for (const auto& e : m_elements) {
        auto s = std::dynamic_pointer_cast<const StringObject>(e);
        // One null or non-String element makes the whole result none, so a caller never gets a
        // partial list. An empty array gives an empty list, not none.
        if (!s) return std::nullopt;
        out.push_back(s->Text());
    }
    return out;
}

}  // namespace engine::java
