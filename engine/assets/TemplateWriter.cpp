/*
 * Turns a live object tree into JSON, and that JSON into text. WriteNode recurses through the
 * objects and lets the components' Reflect drive a FieldWriter, which collects their fields; these
 * are then compared with the fields of a new component of the same type, and equal ones are
 * dropped. FreshComponents keeps those new components by type for the length of one Write call.
 * Vectors stay at four numbers until the comparison is over, and Trim shortens them only
 * afterwards. Layout then prints the finished JSON, and knows tree objects only by two of their
 * keys.
 */
#include "engine/assets/TemplateWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/assets/Asset.h"
#include "engine/text/Format.h"

namespace engine {

namespace {

// A number as the reader takes it back: integral values as integers, values a float holds exactly in the
// shortest text that reads back to that float, others in full.
Json Number(double v, const std::string& where) {
    // JSON has no form for infinity or NaN, so such a value ends the whole write.
    if (!std::isfinite(v)) throw FormatError("template " + where + ": a number must be finite");
    // The 1e15 bound lies below 2^53, so the cast to int64_t is exact and 3.0 becomes 3. Negative
    // zero is passed on, since an integer 0 would lose its sign.
    if (v == std::trunc(v) && std::fabs(v) < 1e15 && !(v == 0 && std::signbit(v)))
        return static_cast<int64_t>(v);
    // A float 0.1 widened to double is 0.10000000149011612; it survives the trip through float, so
    // it is written as 0.1. The double 0.1 does not survive it and is returned as it is.
    const float f = static_cast<float>(v);
    if (static_cast<double>(f) == v) return std::stod(text::Shortest(f));
    return v;
}

// Climbs from the object to the root and puts each name in front, so B below A gives "B", then
// "A/B". The root gives an empty path, and its own name is not part of one. The object must be the
// root or lie below it, or the climb runs past the topmost parent.
std::string RelativePath(const GameObject& root, const GameObject& object) {
    std::string path;
    for (const GameObject* o = &object; o != &root; o = o->Parent())
        path = path.empty() ? o->Name() : o->Name() + "/" + path;
    return path;
}

// Reads a component's fields out into JSON, one member a top-level field. `fresh` (when given) holds the
// vectors of a new component of the type by field path, so a written vector leaves out the trailing numbers
// the reader would keep anyway (down to two: [x, y]).
class FieldWriter final : public FieldVisitor {
public:
    FieldWriter(const GameObject* root, const Component* self, std::string where, const TemplateWriter* owner,
                const std::map<std::string, Vec4>* fresh)
        : m_root(root), m_self(self), m_where(std::move(where)), m_owner(owner), m_fresh(fresh) {
        // The bottom frame points at this writer's own `out`, so a copied writer would still write
        // into the first one.
        m_stack.push_back({&out, {}, 0});
    }

    Json out = Json::object();
    std::map<std::string, Vec4> vectors;    // every vector visited, by path
    std::map<std::string, size_t> trimmed;  // how many numbers each vector keeps when written

    bool Reading() const override { return false; }
    void Visit(std::string_view name, bool& v) override { Put(name, v); }
    void Visit(std::string_view name, int64_t& v) override { Put(name, v); }
    void Visit(std::string_view name, double& v) override { Put(name, Number(v, Where(name))); }
    void Visit(std::string_view name, std::string& v) override { Put(name, v); }
    // All four numbers are written, and `trimmed` only notes how many to keep, because the
    // comparison with a new component needs full vectors on both sides.
    void Visit(std::string_view name, Vec4& v) override {
        const std::string path = PathOf(name);
        const float parts[4] = {v.x, v.y, v.z, v.w};
        size_t keep = 4;
        if (m_fresh) {
            auto it = m_fresh->find(path);
            if (it != m_fresh->end()) {
                const float base[4] = {it->second.x, it->second.y, it->second.z, it->second.w};
                // Counts back from w while the numbers match. Against a base of (0, 0, 0, 1), the
                // vector (3, 4, 0, 1) keeps 2 numbers, while (3, 4, 5, 1) keeps 3 because z stops
                // the count.
                while (keep > 2 && parts[keep - 1] == base[keep - 1])
                    --keep;
            }
        }
        vectors[path] = v;
        trimmed[path] = keep;
        Json a = Json::array();
        for (float p : parts)
            a.push_back(Number(p, Where(name)));
        Put(name, std::move(a));
    }
    // The order of the tests matters: null first, then assets by name, which works for a new
    // component without a root too, and last objects and components, whose paths need the root.
    void VisitRef(std::string_view name, Object*& o, const std::type_info&, IsA isA) override {
        if (!o) return Put(name, nullptr);
        if (const auto* asset = dynamic_cast<const Asset*>(o))
            return Put(name, Json{{"asset", asset->Name()}});
        if (!m_root) return Put(name, nullptr);  // a new component's reference: only its being null matters
        const auto* object = dynamic_cast<const GameObject*>(o);
        const auto* component = dynamic_cast<const Component*>(o);
        const GameObject* owner = object ? object : component ? &component->Owner() : nullptr;
        if (!owner || !Inside(*owner)) {
            // Only a top-level field goes to onOutside, and returning without Put keeps its member
            // out of the JSON. A reference inside a list or record goes on to Fail even when a
            // handler is set.
            if (m_stack.size() == 1 && m_owner->onOutside) {
                m_owner->onOutside({m_self->Owner().IsChildOf(m_root) ? RelativePath(*m_root, m_self->Owner())
                                                                      : std::string(),
                                    m_self->TypeName(), std::string(name), o});
                return;
            }
            Fail(name, "refers to " + (owner ? "'" + owner->Path() + "'" : std::string("an object")) +
                           ", outside the written tree");
        }
        const std::string path = RelativePath(*m_root, *owner);
        // Looks the path up again to prove that it leads back: with two siblings of one name, Find
        // gives one of them, and a reference to the other has no path of its own.
        const GameObject* found = path.empty() ? m_root : m_root->Find(path);
        if (found != owner) Fail(name, "'" + path + "' names another object first (siblings of one name)");
        Json ref{{"ref", path.empty() ? "." : path}};
        // When the field cannot hold the object itself, the path alone stands for its first
        // fitting component. If A and B both fit and the object carries A then B, a reference to B
        // adds "component" with B's type; a second B could not be told from the first, so it
        // fails.
        if (component && !isA(owner)) {
            const Component* first = nullptr;
            const Component* firstOfType = nullptr;
            for (size_t i = 0; i < owner->ComponentCount(); ++i) {
                const Component* c = owner->ComponentAt(i);
                if (!isA(c)) continue;
                if (!first) first = c;
                if (!firstOfType && c->TypeName() == component->TypeName()) firstOfType = c;
            }
            if (first != component) {
                if (firstOfType != component)
                    Fail(name, "'" + path + "' has two components of type " + component->TypeName());
                ref["component"] = component->TypeName();
            }
        }
        Put(name, std::move(ref));
    }
    bool BeginList(std::string_view name, size_t&) override { return Open(name, Json::array()); }
    void EndList() override { m_stack.pop_back(); }
    bool BeginRecord(std::string_view name) override { return Open(name, Json::object()); }
    void EndRecord() override { m_stack.pop_back(); }

private:
    struct Frame {
        Json* json;
        std::string path;  // "" at the top, else "field." or "field.3."
        size_t index;
    };

    // List items have no names of their own, so the index stands in: `name` in the second record
    // of `tracks` is "tracks.1.name". Trim builds the same paths to find its vectors, so the two
    // must change together.
    std::string PathOf(std::string_view name) const {
        const Frame& f = m_stack.back();
        return f.json->is_array() ? f.path + std::to_string(f.index) : f.path + std::string(name);
    }
    std::string Where(std::string_view name) const { return m_where + "." + PathOf(name); }

    void Put(std::string_view name, Json value) {
        Frame& f = m_stack.back();
        if (f.json->is_array()) {
            f.json->push_back(std::move(value));
            ++f.index;
        } else {
            (*f.json)[std::string(name)] = std::move(value);
        }
    }
    // The path is taken before the index moves on, so the third item of a list gets "list.2." and
    // not "list.3.". The child pointer stays valid because nothing is added to the parent until
    // the matching End call pops this frame.
    bool Open(std::string_view name, Json empty) {
        const std::string path = PathOf(name) + ".";
        Frame& f = m_stack.back();
        Json* child;
        if (f.json->is_array()) {
            f.json->push_back(std::move(empty));
            ++f.index;
            child = &f.json->back();
        } else {
            child = &((*f.json)[std::string(name)] = std::move(empty));
        }
        // Growing the stack may move its frames, so `f` must not be used after this.
        m_stack.push_back({child, path, 0});
        return true;
    }
    // An object also counts as outside when it, or an ancestor of it below the root, is left out.
    // The root itself is not offered to leaveOut, which matches WriteNode, where only children are
    // asked about.
    bool Inside(const GameObject& o) const {
        if (!o.IsChildOf(m_root)) return false;
        if (m_owner->leaveOut)
            for (const GameObject* p = &o; p != m_root; p = p->Parent())
                if (m_owner->leaveOut(*p)) return false;
        return true;
    }
    [[noreturn]] void Fail(std::string_view field, const std::string& why) const {
        throw FormatError("template " + Where(field) + ": " + why);
    }

    const GameObject* m_root;
    const Component* m_self;
    std::string m_where;
    const TemplateWriter* m_owner;
    const std::map<std::string, Vec4>* m_fresh;
    std::vector<Frame> m_stack;
};

// Cuts the written vectors below `path` down to the numbers they keep.
void Trim(Json& j, const std::string& path, const std::map<std::string, size_t>& keep) {
    // A path found here is a vector and ends the descent; other objects and arrays are walked
    // through to reach vectors nested in them.
    if (auto it = keep.find(path); it != keep.end() && j.is_array()) {
        while (j.size() > it->second)
            j.erase(j.size() - 1);
        return;
    }
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            Trim(it.value(), path.empty() ? it.key() : path + "." + it.key(), keep);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            Trim(j[i], path + "." + std::to_string(i), keep);
    }
}

// New components by type, each on a dormant object of its own, to compare fields with.
struct FreshComponents {
    struct Entry {
        std::unique_ptr<GameObject> holder;
        Json fields;
        std::map<std::string, Vec4> vectors;
    };
    std::unordered_map<std::string, Entry> byType;

    // Makes the entry for a type on first use and keeps it. The returned reference stays valid
    // while later types are added, because std::unordered_map does not move its elements when it
    // grows.
    const Entry& Of(const std::string& type, const std::string& where, const TemplateWriter* owner) {
        auto it = byType.find(type);
        if (it != byType.end()) return it->second;
        if (!FindComponentFactory(type))
            throw FormatError("template " + where + ": the component type " + type +
                              " is not registered, so no reader could make it");
        Entry e;
        e.holder = GameObject::CreateDormant("fresh", true);
        Component* c = e.holder->AddComponent(type);
        // Without a root, references to objects come out as null; without base vectors, nothing is
        // marked for trimming and each vector keeps four numbers.
        FieldWriter w(nullptr, c, where, owner, nullptr);
        c->Reflect(w);
        e.fields = std::move(w.out);
        e.vectors = std::move(w.vectors);
        return byType.emplace(type, std::move(e)).first->second;
    }
};

// Leaves z out when it equals the default: scale (2, 2, 1) gives [2, 2], while (2, 2, 3) gives all
// three.
Json Vector(Vec3 v, float defaultZ, const std::string& where) {
    Json a = {Number(v.x, where), Number(v.y, where)};
    if (v.z != defaultZ) a.push_back(Number(v.z, where));
    return a;
}

Json WriteNode(const GameObject& go, const GameObject& root, const std::string& parentPath,
               FreshComponents& fresh, const TemplateWriter* owner) {
    // Unlike the paths in references, this one begins with the root's own name; it is used for
    // error messages.
    const std::string path = parentPath.empty() ? go.Name() : parentPath + "/" + go.Name();
    Json j = Json::object();
    j["name"] = go.Name();
    if (!go.ActiveSelf()) j["active"] = false;
    if (go.Layer() != 0) {
        const std::string name = LayerToName(go.Layer());
        // A layer without a name, or whose name resolves to a different layer, is written as its
        // number.
        if (!name.empty() && NameToLayer(name) == go.Layer())
            j["layer"] = name;
        else
            j["layer"] = go.Layer();
    }
    if (go.Tag() != "Untagged") j["tag"] = go.Tag();
    const Transform& t = go.GetTransform();
    const Vec3 p = t.LocalPosition();
    // With a layout rectangle, x and y follow from it; only a depth of its own is written.
    bool rect = false;
    for (size_t i = 0; i < go.ComponentCount(); ++i)
        rect = rect || go.ComponentAt(i)->TypeName() == "engine.ui.RectTransform";
    // The array is positional, so a rectangle with a depth of 5 still writes x and y in front of
    // it.
    if (rect ? p.z != 0 : (p.x != 0 || p.y != 0 || p.z != 0))
        j["position"] = Vector(p, 0, path + ".position");
    const Quat q = t.LocalRotation();
    if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 1)
        j["rotation"] = {Number(q.x, path), Number(q.y, path), Number(q.z, path), Number(q.w, path)};
    const Vec3 s = t.LocalScale();
    if (s.x != 1 || s.y != 1 || s.z != 1) j["scale"] = Vector(s, 1, path + ".scale");

    Json components = Json::array();
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        // The transform is skipped because its pose is already in the members above.
        if (c == &go.GetTransform() || c->DestroyRequested()) continue;
        const std::string type = c->TypeName();
        const std::string where = path + " " + type;
        const FreshComponents::Entry& base = fresh.Of(type, where, owner);
        FieldWriter w(&root, c, where, owner, &base.vectors);
        c->Reflect(w);
        Json fields = Json::object();
        for (auto it = w.out.begin(); it != w.out.end(); ++it) {
            auto f = base.fields.find(it.key());
            // Lists and records are compared whole, so one changed item writes the entire field. A
            // member the new component did not report counts as different.
            if (f == base.fields.end() || *f != it.value()) fields[it.key()] = std::move(it.value());
        }
        // Has to follow the comparison: a vector already cut to [3, 4] could not equal the new
        // component's four numbers.
        Trim(fields, {}, w.trimmed);
        Json entry{{"type", type}};
        if (!c->Enabled()) entry["enabled"] = false;
        if (!fields.empty()) entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    if (!components.empty()) j["components"] = std::move(components);

    Json children = Json::array();
    for (size_t i = 0; i < go.ChildCount(); ++i) {
        const GameObject* child = go.Child(i);
        if (!child->DestroyRequested() && !(owner->leaveOut && owner->leaveOut(*child)))
            children.push_back(WriteNode(*child, root, path, fresh, owner));
    }
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

// The one-line form, with a space after each comma and colon.
std::string Flat(const Json& j) {
    if (j.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < j.size(); ++i)
            s += (i ? ", " : "") + Flat(j[i]);
        return s + "]";
    }
    if (j.is_object()) {
        std::string s = "{";
        bool first = true;
        for (const auto& [k, v] : j.items()) {
            // Keys pass through Dump as strings, so quotes and control characters in them are
            // escaped.
            s += (first ? "" : ", ") + json::Dump(Json(k)) + ": " + Flat(v);
            first = false;
        }
        return s + "}";
    }
    return json::Dump(j);
}

// An object of the tree with components or children (or a container holding one): one member a line.
bool Node(const Json& j) {
    // A tree object with neither member, such as {"name": "A"}, counts as plain data and may share
    // a line.
    if (j.is_object() && (j.contains("components") || j.contains("children"))) return true;
    if (!j.is_object() && !j.is_array()) return false;
    return std::any_of(j.begin(), j.end(), Node);
}

// One line when short enough (an object of the tree never), else one member or item a line.
void Layout(const Json& j, size_t indent, std::string& out) {
    constexpr size_t kWidth = 110;
    const bool container = j.is_object() || j.is_array();
    // The width covers the indent and the value but not the key in front: at indent 4, a value of
    // 106 characters stays on one line and one of 107 is split. Empty containers stay flat, as []
    // or {}.
    if (!container || j.empty() || (!Node(j) && indent + Flat(j).size() <= kWidth)) {
        out += Flat(j);
        return;
    }
    const std::string pad(indent + 2, ' ');
    out += j.is_object() ? "{\n" : "[\n";
    bool first = true;
    auto item = [&](const std::string& key, const Json& v) {
        out += first ? "" : ",\n";
        first = false;
        out += pad + key;
        Layout(v, indent + 2, out);
    };
    if (j.is_object())
        for (const auto& [k, v] : j.items())
            item(json::Dump(Json(k)) + ": ", v);
    else
        for (const auto& v : j)
            item({}, v);
    out += "\n" + std::string(indent, ' ') + (j.is_object() ? "}" : "]");
}

}  // namespace

Json TemplateWriter::Write(const GameObject& root) const {
    // Lives for this call only, so each Write compares with newly made components.
    FreshComponents fresh;
    return WriteNode(root, root, {}, fresh, this);
}

std::string TemplateWriter::Text(const Json& json) {
    std::string out;
    Layout(json, 0, out);
    return out + "\n";
}

}  // namespace engine
