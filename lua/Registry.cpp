#include "lua/Registry.h"

#include <utility>

#include "lua/Lua.h"

namespace lua {
namespace detail {

MemberRecord& MemberOf(std::vector<MemberRecord>& members, MemberKind kind, std::string_view name) {
    for (MemberRecord& m : members)
        if (m.kind == kind && m.name == name) return m;
    MemberRecord& m = members.emplace_back();
    m.name = std::string(name);
    m.kind = kind;
    return m;
}

bool AddForm(MemberRecord& member, FormRecord form) {
    for (const FormRecord& f : member.forms)
        if (f.params == form.params) return false;
    member.forms.push_back(std::move(form));
    return true;
}

void RecordAccessor(ClassInfo& cls, std::string_view which, std::string_view name, const FormRecord& form) {
    auto first = [](const std::vector<TypeNameFn>& types) { return types.empty() ? nullptr : types.front(); };
    if (which == "getters" || which == "sgetters") {
        MemberKind kind = which == "getters" ? MemberKind::Property : MemberKind::StaticProperty;
        MemberOf(cls.members, kind, name).get = first(form.results);
    } else if (which == "setters" || which == "ssetters") {
        MemberKind kind = which == "setters" ? MemberKind::Property : MemberKind::StaticProperty;
        MemberOf(cls.members, kind, name).set = first(form.args);
    } else if (name == "indexget") {
        MemberRecord& m = MemberOf(cls.members, MemberKind::Indexer, "[]");
        m.key = first(form.args);
        m.get = first(form.results);
    } else if (name == "indexset") {
        MemberRecord& m = MemberOf(cls.members, MemberKind::Indexer, "[]");
        m.key = first(form.args);
        m.set = form.args.size() > 1 ? form.args[1] : nullptr;
    } else if (name == "len") {
        MemberOf(cls.members, MemberKind::Length, "#").get = first(form.results);
    }
}

std::string ClassNameOf(const State& state, const std::type_info& type) {
    if (const ClassInfo* c = state.FindClass(std::type_index(type))) return c->name;
    return TypeDisplayName(type);
}

std::string Nilable(std::string name) {
    if (name == "nil" || (!name.empty() && name.back() == '?')) return name;
    return name + "?";
}

std::string ValueText(const engine::Json& value) {
    try {
        return engine::json::Dump(value);
    } catch (const std::exception&) {
        return "";  // a text that is not UTF-8
    }
}

namespace {

std::vector<std::string> Names(const State& state, const std::vector<TypeNameFn>& types) {
    std::vector<std::string> out;
    out.reserve(types.size());
    for (TypeNameFn f : types)
        out.push_back(f ? f(state) : std::string());
    return out;
}

BoundMember Resolve(const State& state, const MemberRecord& m) {
    BoundMember out;
    out.name = m.name;
    out.kind = m.kind;
    for (const FormRecord& f : m.forms)
        out.forms.push_back(BoundForm{Names(state, f.args), f.optional, Names(state, f.results), f.raw});
    if (m.get)
        out.type = m.get(state);
    else if (m.set)
        out.type = m.set(state);
    if (m.key) out.key = m.key(state);
    out.readable = m.get != nullptr;
    out.writable = m.set != nullptr;
    out.value = m.value;
    return out;
}

}  // namespace
}  // namespace detail

Bindings Describe(const State& state) {
    Bindings out;
    for (const auto& c : state.Classes()) {
        BoundClass bc;
        bc.name = c->name;
        bc.base = c->base ? c->base->name : std::string();
        bc.published = c->published;
        bc.entry = c->entry;
        for (const detail::MemberRecord& m : c->members)
            bc.members.push_back(detail::Resolve(state, m));
        out.classes.push_back(std::move(bc));
    }
    for (const detail::GlobalRecord& g : state.Globals())
        out.globals.push_back(BoundGlobal{g.entry, detail::Resolve(state, g.member)});
    return out;
}

}  // namespace lua
