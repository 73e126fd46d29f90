// luaref: the reference tables of the Lua side, written from the binder's own registry. It runs every install
// of the program in layer order, binds a fresh Lua state with the registered binding entries, exactly as the
// Lua host does, and writes what the state holds: the binding entries with their classes, and every class
// and global with its members, kinds, arguments and results (lua::Describe, lua/Registry.h). The tables go
// into the generated blocks of a reference document (docs/lua.md), between the lines
// "<!-- luaref:begin NAME -->" and "<!-- luaref:end NAME -->"; everything outside them is left as written.
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ProgramInstall.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "tools/cli/CommandLine.h"

namespace {

constexpr const char* kUsage = R"(usage: luaref [--check] [DOC]

Writes the reference tables of the Lua side into DOC (docs/lua.md): the binding entries and every class and
global with its members, from the registry of the bindings every install of the program registers. Only the
generated blocks are replaced, from "<!-- luaref:begin NAME -->" to "<!-- luaref:end NAME -->" (NAME entries
and classes). Without DOC, prints both blocks.

  --check      change nothing; exit 1 when DOC differs from what would be written
  --version    the version
  --help       this text

Exit status: 0 done (with --check: DOC is current), 1 DOC differs or cannot be used, 2 wrong use.
)";

// ---- the tables

std::string Code(const std::string& text) {
    return "`" + text + "`";
}

// A table cell: a pipe would end it.
std::string Cell(std::string text) {
    for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2)
        text.replace(at, 1, "\\|");
    return text;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

std::string KindName(const lua::BoundMember& m) {
    switch (m.kind) {
        case lua::MemberKind::Constructor:
            return "constructor";
        case lua::MemberKind::Function:
            return "function";
        case lua::MemberKind::StaticProperty:
            return m.writable ? (m.readable ? "static field" : "static field, write-only")
                              : "static field, read-only";
        case lua::MemberKind::Constant:
            return "constant";
        case lua::MemberKind::Enumeration:
            return "enumeration";
        case lua::MemberKind::Method:
            return "method";
        case lua::MemberKind::Property:
            return m.writable ? (m.readable ? "field" : "field, write-only") : "field, read-only";
        case lua::MemberKind::Indexer:
            return m.writable ? "indexer" : "indexer, read-only";
        case lua::MemberKind::Length:
            return "length";
    }
    return "";
}

// "(string, number, [boolean]) -> integer"; a form doing its own conversions is "(...)". A constructor
// always gives its object.
std::string FormText(const lua::BoundForm& f, bool constructor) {
    if (f.raw) return "(...)";
    std::vector<std::string> args;
    for (size_t i = 0; i < f.args.size(); ++i)
        args.push_back(i + f.optional >= f.args.size() ? "[" + f.args[i] + "]" : f.args[i]);
    std::string out = "(" + Join(args, ", ") + ")";
    std::vector<std::string> results = f.results;
    if (constructor)
        for (std::string& r : results)
            if (!r.empty() && r.back() == '?') r.pop_back();
    if (!results.empty()) out += " -> " + Join(results, ", ");
    return out;
}

// What the member takes and gives.
std::string Signature(const lua::BoundMember& m) {
    switch (m.kind) {
        case lua::MemberKind::Constructor:
        case lua::MemberKind::Function:
        case lua::MemberKind::Method: {
            // A form that only reports arguments no typed form takes adds nothing to the reference.
            bool typed = false;
            for (const lua::BoundForm& f : m.forms)
                typed = typed || !f.raw;
            std::vector<std::string> forms;
            for (const lua::BoundForm& f : m.forms)
                if (!f.raw || !typed)
                    forms.push_back(Code(FormText(f, m.kind == lua::MemberKind::Constructor)));
            return Join(forms, "<br>");
        }
        case lua::MemberKind::StaticProperty:
        case lua::MemberKind::Property:
            return Code(m.type);
        case lua::MemberKind::Constant:
            return m.value.empty() ? Code(m.type) : Code(m.type) + " = " + Code(m.value);
        case lua::MemberKind::Enumeration:
            return Code(m.value);
        case lua::MemberKind::Indexer:
            return Code("[" + m.key + "] -> " + m.type);
        case lua::MemberKind::Length:
            return Code("#obj -> " + m.type);
    }
    return "";
}

void MemberTable(std::string& out, const std::vector<lua::BoundMember>& members) {
    out += "| member | kind | arguments -> results, or type |\n|---|---|---|\n";
    for (const lua::BoundMember& m : members)
        out += "| " + Cell(Code(m.name)) + " | " + KindName(m) + " | " + Cell(Signature(m)) + " |\n";
}

struct Reference {
    std::string entries;
    std::string classes;
};

// The globals (functions and enumerations at dotted names) grouped by the table that holds them.
std::map<std::string, std::vector<lua::BoundMember>> GlobalTables(const lua::Bindings& b,
                                                                  const std::string& entry) {
    std::map<std::string, std::vector<lua::BoundMember>> out;
    for (const lua::BoundGlobal& g : b.globals) {
        if (g.entry != entry) continue;
        size_t dot = g.member.name.rfind('.');
        lua::BoundMember m = g.member;
        std::string table = dot == std::string::npos ? "_G" : m.name.substr(0, dot);
        if (dot != std::string::npos) m.name = m.name.substr(dot + 1);
        out[table].push_back(std::move(m));
    }
    return out;
}

Reference Write(const lua::Bindings& b, const std::vector<std::string>& entryOrder) {
    Reference r;
    r.entries = "| binding entry | classes and tables, in binding order |\n|---|---|\n";
    // Entries in run order; anything bound outside an entry (the state's own classes) first.
    std::vector<std::string> entries = {""};
    entries.insert(entries.end(), entryOrder.begin(), entryOrder.end());
    for (const std::string& entry : entries) {
        std::vector<std::string> names;
        std::string section;
        for (const lua::BoundClass& c : b.classes) {
            if (c.entry != entry) continue;
            names.push_back(Code(c.name));
            section += "#### " + Code(c.name) + "\n\n";
            std::vector<std::string> facts;
            if (!c.base.empty()) facts.push_back("Base " + Code(c.base) + " (its members are reached too).");
            if (!c.published) facts.push_back("No global name: scripts receive it as a value.");
            if (!facts.empty()) section += Join(facts, " ") + "\n\n";
            if (c.members.empty())
                section += "No members of its own.\n\n";
            else {
                MemberTable(section, c.members);
                section += "\n";
            }
        }
        for (const auto& [table, members] : GlobalTables(b, entry)) {
            names.push_back(Code(table));
            section += "#### " + Code(table) + " (a table)\n\n";
            MemberTable(section, members);
            section += "\n";
        }
        if (names.empty()) continue;
        std::string title = entry.empty() ? "the state itself" : "\"" + entry + "\"";
        r.entries += "| " + title + " | " + Cell(Join(names, ", ")) + " |\n";
        r.classes += "### Binding entry " + title + "\n\n" + section;
    }
    // The block ends without a blank line of its own.
    while (!r.classes.empty() && r.classes.back() == '\n' && r.classes.size() > 1 &&
           r.classes[r.classes.size() - 2] == '\n')
        r.classes.pop_back();
    return r;
}

Reference BuildReference() {
    engine::log::SetConsole(false);
    // The program's installs, without a player: the player's initialisers bind nothing.
    InstallProgram();
    lua::State state;
    lua::RunBinders(state);
    Reference r = Write(lua::Describe(state), lua::BinderNames());
    state.Dispose();
    return r;
}

// ---- the document

class DocumentError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Begin(const std::string& name) {
    return "<!-- luaref:begin " + name + " -->\n";
}
std::string End(const std::string& name) {
    return "<!-- luaref:end " + name + " -->";
}

// The document with the block's content replaced.
std::string Replace(const std::string& doc, const std::string& name, const std::string& content) {
    const std::string begin = Begin(name), end = End(name);
    size_t b = doc.find(begin);
    if (b == std::string::npos) throw DocumentError("no line \"" + begin.substr(0, begin.size() - 1) + "\"");
    size_t from = b + begin.size();
    size_t e = doc.find(end, from);
    if (e == std::string::npos) throw DocumentError("no line \"" + end + "\" after its begin line");
    if (doc.find(begin, from) < e) throw DocumentError("the block \"" + name + "\" is opened twice");
    return doc.substr(0, from) + content + doc.substr(e);
}

std::string Apply(std::string doc, const Reference& r) {
    doc = Replace(doc, "entries", r.entries);
    return Replace(doc, "classes", r.classes);
}

int Run(const std::optional<std::string>& docPath, bool check) {
    if (!docPath) {
        Reference r = BuildReference();
        std::fputs((Begin("entries") + r.entries + End("entries") + "\n\n" + Begin("classes") + r.classes +
                    End("classes") + "\n")
                       .c_str(),
                   stdout);
        return 0;
    }
    const std::string doc = cli::ReadFile(*docPath);
    std::string updated;
    try {
        updated = Apply(doc, BuildReference());
    } catch (const DocumentError& e) {
        throw cli::FileError(*docPath, e.what());
    }
    if (check) {
        if (updated == doc) return 0;
        std::fprintf(stderr, "luaref: %s differs from the bindings; run luaref %s to write it\n",
                     docPath->c_str(), docPath->c_str());
        return 1;
    }
    // A write that fails is the file helper's "Cannot write 'FILE': reason", which names the file.
    if (updated != doc) engine::files::WriteAllText(*docPath, updated);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("luaref", kUsage);
    bool check = false;
    cl.App().add_flag("--check", check);
    cl.Parse(argc, argv);
    if (cl.Arguments().size() > 1) cl.Fail("give one DOC");
    const std::optional<std::string> doc =
        cl.Arguments().empty() ? std::nullopt : std::optional<std::string>(cl.Arguments()[0]);
    if (check && !doc) cl.Fail("--check needs DOC");
    return cl.Run([&] { return Run(doc, check); });
}
