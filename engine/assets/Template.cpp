/*
 * Makes live object trees from two sources, an existing tree or its JSON form, and puts them into
 * a scene. Both ways first build the complete tree in a dormant state, then fill in component
 * fields, because a field may refer to an object that is built later. Cloning carries fields
 * across by running Reflect on the original with a recorder and on the clone with a replayer; JSON
 * fields go through a reader that resolves paths and asset names. Placement is the common last
 * step and starts the hooks. The functions at the end gather asset names from the JSON without
 * building anything.
 */
#include "engine/assets/Template.h"

#include <unordered_map>
#include <variant>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/FieldsJson.h"
#include "engine/assets/TemplateWriter.h"

namespace engine {

// ================================================================ cloning

namespace {

using Value = std::variant<bool, int64_t, double, std::string, Vec4, Object*, size_t>;

// Reads the fields of the original out, in visiting order.
class Recorder final : public FieldVisitor {
public:
    // A value is tied to its field by position alone, as names are not kept. A bool followed by a
    // list of two doubles gives four entries: the bool, the length 2 as size_t, and the two
    // doubles.
    std::vector<Value> values;
    bool Reading() const override { return false; }
    void Visit(std::string_view, bool& v) override { values.emplace_back(v); }
    void Visit(std::string_view, int64_t& v) override { values.emplace_back(v); }
    void Visit(std::string_view, double& v) override { values.emplace_back(v); }
    void Visit(std::string_view, std::string& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Vec4& v) override { values.emplace_back(v); }
    void VisitRef(std::string_view, Object*& o, const std::type_info&, IsA) override {
        values.emplace_back(o);
    }
    bool BeginList(std::string_view, size_t& n) override {
        values.emplace_back(n);
        return true;
    }
    void EndList() override {}
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
};

// Writes them into the clone in the same order, re-pointing references into the cloned tree.
class Replayer final : public FieldVisitor {
public:
    // Both arguments are held by reference and must outlive the replayer; CopyFields keeps them
    // alive during the Reflect call.
    Replayer(const std::vector<Value>& v, const std::unordered_map<const Object*, Object*>& map)
        : m_values(v), m_map(map) {}
    bool Reading() const override { return true; }
    void Visit(std::string_view, bool& v) override { Take(v); }
    void Visit(std::string_view, int64_t& v) override { Take(v); }
    void Visit(std::string_view, double& v) override { Take(v); }
    void Visit(std::string_view, std::string& v) override { Take(v); }
    void Visit(std::string_view, Vec4& v) override { Take(v); }
    void VisitRef(std::string_view, Object*& o, const std::type_info&, IsA) override {
        Object* original = nullptr;
        Take(original);
        // A reference into the cloned tree is switched to the matching clone, so a button that
        // points to its own label gets the new label. Anything not in the map, such as a texture,
        // an object outside the tree or null, is kept as it was.
        auto it = m_map.find(original);
        o = it == m_map.end() ? original : it->second;
    }
    bool BeginList(std::string_view, size_t& n) override {
        // The clone's Reflect learns from this how many elements follow; without it the later
        // values would go to the wrong fields.
        Take(n);
        return true;
    }
    void EndList() override {}
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}

private:
    template <class T>
    void Take(T& out) {
        // Reflect has to visit the same fields in the same order on both objects. Asking for a
        // fourth value when three were recorded throws here, and asking for a string where an
        // int64_t was recorded throws below.
        if (m_pos >= m_values.size())
            throw InvalidOperation("clone: field lists of original and clone differ");
        const T* v = std::get_if<T>(&m_values[m_pos++]);
        if (!v) throw InvalidOperation("clone: field lists of original and clone differ");
        out = *v;
    }
    const std::vector<Value>& m_values;
    const std::unordered_map<const Object*, Object*>& m_map;
    size_t m_pos = 0;
};

// Copies local values, so the clone keeps its pose relative to whatever parent it gets.
void CopyPose(const Transform& from, Transform& to) {
    to.LocalPosition(from.LocalPosition());
    to.LocalRotation(from.LocalRotation());
    to.LocalScale(from.LocalScale());
}

}  // namespace

// Cloning takes two calls in fixed order: CloneTree for the whole tree, which fills map and pairs,
// then CopyFields. Place is independent of both and also serves trees built from JSON.
class TreeBuilder {
public:
    // From each original game object, transform and component to its clone. Whatever CloneTree
    // leaves out has no entry here, so references to it stay on the original.
    std::unordered_map<const Object*, Object*> map;
    // Original and clone of each component whose fields are still to be copied. Transforms are not
    // listed, since CopyPose handles them.
    std::vector<std::pair<Component*, Component*>> pairs;

    std::unique_ptr<GameObject> CloneTree(const GameObject& src) {
        auto dst = GameObject::CreateDormant(src.Name(), src.ActiveSelf());
        dst->Tag(src.Tag());
        dst->Layer(src.Layer());
        map[&src] = dst.get();
        // The new object already has a transform of its own, so it is mapped here and the
        // component loop skips the original's.
        map[&src.GetTransform()] = &dst->GetTransform();
        CopyPose(src.GetTransform(), dst->GetTransform());
        for (size_t i = 0; i < src.ComponentCount(); ++i) {
            Component* c = src.ComponentAt(i);
            if (c == &src.GetTransform() || c->DestroyRequested()) continue;
            ComponentFactory f = FindComponentFactory(c->TypeName());
            if (!f) {
                log::Error("Instantiate: the component type " + c->TypeName() +
                           " cannot be cloned (not registered or not default-constructible); the clone goes "
                           "without it");
                continue;
            }
            std::unique_ptr<Component> nc = f();
            nc->Enabled(c->Enabled());
            Component* raw = dst->Attach(std::move(nc));
            map[c] = raw;
            pairs.emplace_back(c, raw);
        }
        for (size_t i = 0; i < src.ChildCount(); ++i) {
            const GameObject* child = src.Child(i);
            if (child->DestroyRequested()) continue;
            // The recursion shares map and pairs, so after the outermost call they cover the whole
            // tree.
            dst->AdoptChild(CloneTree(*child));
        }
        return dst;
    }

    static void AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child) {
        parent.AdoptChild(std::move(child));
    }

    // Places a dormant tree under `parent` or at the scene root and runs its hooks when it is in a scene.
    static GameObject* Place(std::unique_ptr<GameObject> root, GameObject* parent,
                             const std::function<void(GameObject&)>& pose) {
        if (!log::OnMainThread()) throw InvalidOperation("Instantiate called off the main thread");
        // Taken before root is moved into its parent or scene, which leaves the pointer empty.
        GameObject* raw = root.get();
        Scene* scene;
        if (parent) {
            parent->AdoptChild(std::move(root));
            scene = parent->GetScene();
        } else {
            scene = Player::Get().Scenes().Target();
            scene->Adopt(std::move(root));
        }
        // World values depend on the parent, so the pose is set after adoption; it comes before
        // the tree is attached so that the hooks already find the final pose.
        if (pose) pose(*raw);
        // A parent outside a scene keeps the new tree dormant below it, and no hooks run here.
        if (!scene) return raw;
        // Hooks started by the next two calls may destroy the object, so the result is read back
        // through the Ref and not from the raw pointer.
        Ref<GameObject> self(raw);
        raw->AttachToScene(scene);
        // A scene root has no parent that could switch it off, so it is treated as being under an
        // active one.
        raw->RefreshActive(parent ? parent->ActiveInHierarchy() : true);
        return self.get();
    }

    // Needs the finished map. Run during cloning, a reference to a later child would not be found
    // there and would stay on the original's child.
    void CopyFields() {
        for (auto& [src, dst] : pairs) {
            Recorder rec;
            src->Reflect(rec);
            Replayer rep(rec.values, map);
            dst->Reflect(rep);
        }
    }
};

GameObject* Instantiate(const GameObject& original, GameObject* parent, bool keepWorld) {
    TreeBuilder cloner;
    std::unique_ptr<GameObject> root = cloner.CloneTree(original);
    cloner.CopyFields();
    std::function<void(GameObject&)> pose;
    // The world pose is kept only for an original that is in a scene; otherwise the copied local
    // pose applies. With plain parents, an original at world x 5 put under a parent at x 2 gets
    // local x 3 with keepWorld; without it, a local x of 5 ends at world x 7. Scale stays local in
    // both cases.
    if (keepWorld && original.InScene()) {
        Vec3 p = original.GetTransform().Position();
        Quat r = original.GetTransform().Rotation();
        pose = [p, r](GameObject& o) {
            o.GetTransform().Position(p);
            o.GetTransform().Rotation(r);
        };
    }
    return TreeBuilder::Place(std::move(root), parent, pose);
}

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    TreeBuilder cloner;
    std::unique_ptr<GameObject> root = cloner.CloneTree(original);
    cloner.CopyFields();
    // Capturing by reference is enough, because Place calls the function before it returns and
    // does not store it.
    return TreeBuilder::Place(std::move(root), parent, [&](GameObject& o) {
        o.GetTransform().Position(position);
        o.GetTransform().Rotation(rotation);
    });
}

// ================================================================ JSON form

namespace {

// Builds the place named in error messages: "Panel/Icon", "Image" and "sprite" give "Panel/Icon
// Image.sprite", and an empty path gives "(root)".
std::string Where(const std::string& path, std::string_view type, std::string_view field) {
    std::string w = path.empty() ? "(root)" : path;
    if (!type.empty()) w += " " + std::string(type);
    if (!field.empty()) w += "." + std::string(field);
    return w;
}

// Reads one component's fields; plain values are left to the base class, and references are
// resolved here against the finished tree or the asset lookup.
class JsonReader final : public JsonFieldReader {
public:
    JsonReader(const Json& fields, GameObject& root, std::string where, const TemplateAssetLookup& assets)
        : JsonFieldReader(fields, {}), m_root(root), m_where(std::move(where)), m_assets(assets) {}

    void VisitRef(std::string_view name, Object*& o, const std::type_info& type, IsA isA) override {
        const Json* j = Get(name);
        // An absent member leaves the field at the value the component already has, whereas an
        // explicit null clears it.
        if (!j) return;
        if (j->is_null()) {
            o = nullptr;
            return;
        }
        // Tested before "ref", so an object with both members is taken as an asset reference.
        if (j->is_object() && j->contains("asset")) {
            if (!(*j)["asset"].is_string()) Fail(name, "\"asset\" must be an asset name");
            std::string asset = (*j)["asset"].get<std::string>();
            if (!m_assets)
                Fail(name, "the asset '" + asset + "' cannot be found from here (no bundle or resources)");
            o = m_assets(asset, isA, type);
            // The lookup comes from the caller, so its result is checked against the field's type
            // again before it is accepted.
            if (!o || !isA(o)) Fail(name, "no asset '" + asset + "' of type " + DottedTypeName(type));
            return;
        }
        if (!j->is_object() || !j->contains("ref") || !(*j)["ref"].is_string())
            Fail(name, "expected null, {\"ref\": path} or {\"asset\": name}");
        std::string path = (*j)["ref"].get<std::string>();
        // Paths start at the template's root, not at the object that holds the component; an empty
        // path or "." is the root itself.
        GameObject* target = (path.empty() || path == ".") ? &m_root : m_root.Find(path);
        if (!target) Fail(name, "no object at '" + path + "' in the template");
        // A field that accepts a game object takes the target at once, and a "component" member is
        // then not looked at.
        if (isA(target)) {
            o = target;
            return;
        }
        std::string wanted;
        if (j->contains("component")) {
            if (!(*j)["component"].is_string()) Fail(name, "\"component\" must be a type name");
            wanted = (*j)["component"].get<std::string>();
        }
        // Picks the first component in order that fits the field's type. With {"ref": "Icon",
        // "component": "Image"} it must also have exactly the type name "Image", which helps when
        // several components on the object would fit.
        for (size_t i = 0; i < target->ComponentCount(); ++i) {
            Component* c = target->ComponentAt(i);
            if (isA(c) && (wanted.empty() || c->TypeName() == wanted)) {
                o = c;
                return;
            }
        }
        Fail(name, "'" + path + "' has no " + (wanted.empty() ? DottedTypeName(type) : wanted));
    }

private:
    [[noreturn]] void Fail(std::string_view field, const std::string& why) override {
        throw FormatError("template " + m_where + "." + std::string(field) + ": " + why);
    }

    GameObject& m_root;
    std::string m_where;
    const TemplateAssetLookup& m_assets;
};

// A component whose fields wait until every node exists. It owns nothing: the component belongs to
// the tree being built and the fields point into the caller's JSON, so both must stay in place
// until they are read.
struct PendingFields {
    Component* component;
    const Json* fields;
    std::string where;
};

Vec3 ReadVec3(const Json& j, const std::string& where, Vec3 def) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        throw FormatError("template " + where + ": expected [x, y, z]");
    for (const auto& e : j)
        if (!e.is_number()) throw FormatError("template " + where + ": expected [x, y, z]");
    // The third number may be left out and then comes from def: a position [10, 20] becomes (10,
    // 20, 0), and a scale [2, 2] becomes (2, 2, 1), so a flat scale does not collapse z to 0.
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : def.z};
}

// Turns a misspelled member into an error; "postion" would otherwise be ignored and the object
// would sit at its default place.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || it.key() == a;
        if (!ok) throw FormatError("template " + where + ": unknown member '" + it.key() + "'");
    }
}

// Builds one object and, by recursion, its children, and adds their components to pending in
// document order. The tree is held by unique_ptr throughout, so an exception at any depth frees
// what was built so far.
std::unique_ptr<GameObject> BuildNode(const Json& j, const std::string& parentPath,
                                      std::vector<PendingFields>& pending) {
    if (!j.is_object())
        throw FormatError("template " + Where(parentPath, {}, {}) + ": an object must be a JSON object");
    CheckKeys(j,
              {"name", "active", "layer", "tag", "position", "rotation", "euler", "scale", "components",
               "children"},
              Where(parentPath, {}, {}));
    std::string name = "GameObject";
    if (j.contains("name")) {
        if (!j["name"].is_string())
            throw FormatError("template " + Where(parentPath, {}, {}) + ".name: expected a text");
        name = j["name"].get<std::string>();
    }
    // Used for messages here and below: "Icon" under "Panel" is "Panel/Icon", and a child without
    // a name is "Panel/GameObject". Before this point the name is not known, so earlier errors
    // give the parent's path.
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    auto go = GameObject::CreateDormant(name, true);
    if (j.contains("active")) {
        if (!j["active"].is_boolean())
            throw FormatError("template " + path + ".active: expected true or false");
        go->SetActive(j["active"].get<bool>());
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        // Accepts a number or a name; a negative answer from NameToLayer marks an unknown name,
        // which ends in the error below.
        if (l.is_number_integer())
            go->Layer(l.get<int>());
        else if (l.is_string() && NameToLayer(l.get<std::string>()) >= 0)
            go->Layer(NameToLayer(l.get<std::string>()));
        else
            throw FormatError("template " + path + ".layer: expected a layer number or a known layer name");
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) throw FormatError("template " + path + ".tag: expected a text");
        go->Tag(j["tag"].get<std::string>());
    }
    Transform& t = go->GetTransform();
    if (j.contains("position")) t.LocalPosition(ReadVec3(j["position"], path + ".position", {}));
    if (j.contains("scale")) t.LocalScale(ReadVec3(j["scale"], path + ".scale", Vec3::One()));
    if (j.contains("euler")) t.LocalEulerAngles(ReadVec3(j["euler"], path + ".euler", {}));
    // Applied after "euler", so the quaternion wins when both are given.
    if (j.contains("rotation")) {
        const Json& r = j["rotation"];
        if (!r.is_array() || r.size() != 4 || !r[0].is_number() || !r[1].is_number() || !r[2].is_number() ||
            !r[3].is_number())
            throw FormatError("template " + path + ".rotation: expected [x, y, z, w]");
        t.LocalRotation({r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
    }
    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array()) throw FormatError("template " + path + ".components: expected an array");
        for (const Json& c : list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw FormatError("template " + path + ".components: each entry needs a \"type\"");
            CheckKeys(c, {"type", "enabled", "fields"}, path + " component");
            std::string type = c["type"].get<std::string>();
            // Checked before AddComponent so that the error can name the object's path as well as
            // the type.
            if (!FindComponentFactory(type))
                throw FormatError("template " + path + ": unknown component type '" + type + "'");
            Component* comp = go->AddComponent(type);  // dormant: no hook runs
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean())
                    throw FormatError("template " + path + " " + type + ".enabled: expected true or false");
                comp->Enabled(c["enabled"].get<bool>());
            }
            // Fields are queued and not read now, since a "ref" may name a sibling or child that
            // has not been built yet.
            pending.push_back({comp, c.contains("fields") ? &c["fields"] : nullptr, path + " " + type});
        }
    }
    if (j.contains("children")) {
        const Json& kids = j["children"];
        if (!kids.is_array()) throw FormatError("template " + path + ".children: expected an array");
        for (const Json& k : kids)
            TreeBuilder::AdoptChild(*go, BuildNode(k, path, pending));
    }
    return go;
}

std::unique_ptr<GameObject> BuildTreeUnchecked(const Json& json, const TemplateAssetLookup& assets);

std::unique_ptr<GameObject> BuildTree(const Json& json, const TemplateAssetLookup& assets) {
    try {
        return BuildTreeUnchecked(json, assets);
    } catch (const nlohmann::json::exception& e) {
        // Every member is checked before it is read; this is the net under a check that was missed.
        throw FormatError(std::string("template: ") + e.what());
    }
}

std::unique_ptr<GameObject> BuildTreeUnchecked(const Json& json, const TemplateAssetLookup& assets) {
    std::vector<PendingFields> pending;
    std::unique_ptr<GameObject> root = BuildNode(json, {}, pending);
    // The whole tree exists by now, so a component on the root can refer to the last child as well
    // as the other way round.
    for (const PendingFields& p : pending) {
        // A component entry without "fields" keeps its default values.
        if (!p.fields) continue;
        if (!p.fields->is_object()) throw FormatError("template " + p.where + ".fields: expected an object");
        JsonReader reader(*p.fields, *root, p.where, assets);
        p.component->Reflect(reader);
        reader.CheckConsumed();
    }
    return root;
}

}  // namespace

// The base is initialized before m_root, so the name is read while root still holds the object.
// The null test there lets a missing root reach the check in the body.
Template::Template(std::unique_ptr<GameObject> root)
    : Asset(root ? root->Name() : std::string()), m_root(std::move(root)) {
    if (!m_root) throw ArgumentError("a template needs a root object");
}

Template::~Template() = default;

std::unique_ptr<Template> Template::FromJson(const Json& json, const TemplateAssetLookup& assets) {
    return std::make_unique<Template>(BuildTree(json, assets));
}

std::unique_ptr<Template> Template::FromJsonText(std::string_view text) {
    std::string error;
    std::optional<Json> j = json::TryParse(text, &error);
    if (!j) throw FormatError("template: not valid JSON: " + error);
    return FromJson(*j);
}

Json Template::ToJson() const {
    return TemplateWriter().Write(*m_root);
}

// Uses the root's stored local pose relative to the new parent, as keepWorld is false.
GameObject* Template::Instantiate(GameObject* parent) const {
    return engine::Instantiate(*m_root, parent, false);
}

// Places the built tree itself, with no template kept and no clone made, so each call reads the
// JSON again.
GameObject* InstantiateJson(const Json& json, GameObject* parent, const TemplateAssetLookup& assets) {
    std::unique_ptr<GameObject> root = BuildTree(json, assets);
    return TreeBuilder::Place(std::move(root), parent, nullptr);
}

namespace {

// Adds names in order of first appearance and drops repeats: a list of assets "a", "b", "a" yields
// "a", "b". An object with a text "asset" is a complete reference and is not searched further;
// other objects and arrays are searched at any depth.
void CollectAssetNames(const Json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        if (j.contains("asset") && j["asset"].is_string()) {
            std::string name = j["asset"].get<std::string>();
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
            return;
        }
        for (const auto& [k, v] : j.items())
            CollectAssetNames(v, out);
    } else if (j.is_array()) {
        for (const Json& e : j)
            CollectAssetNames(e, out);
    }
}

// Looks for references only inside components' "fields", so an "asset" member elsewhere in a node
// is not taken for one. Parts of an unexpected form are skipped without an error; reporting them
// is left to BuildNode.
void CollectFromNode(const Json& node, std::vector<std::string>& out) {
    if (!node.is_object()) return;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (const Json& comp : *c)
            if (comp.is_object())
                if (auto f = comp.find("fields"); f != comp.end()) CollectAssetNames(*f, out);
    if (auto k = node.find("children"); k != node.end() && k->is_array())
        for (const Json& child : *k)
            CollectFromNode(child, out);
}

}  // namespace

// Works on the JSON alone, so component types need not be registered. A node's own names come
// before those of its children.
std::vector<std::string> TemplateAssetNames(const Json& json) {
    std::vector<std::string> out;
    CollectFromNode(json, out);
    return out;
}

}  // namespace engine
