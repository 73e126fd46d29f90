/*
 * Holds scene objects together as a tree: each object owns its children and components through
 * unique_ptr, while parent, owner and transform links are plain pointers back. Changes to the tree
 * or to the active flag end in RefreshActive, which compares the new state with the stored one and
 * runs the create, enable and disable hooks on a difference. Hooks are user code that may destroy
 * or switch things, so flags are set before a hook runs and checked again after it. Objects
 * without a scene are dormant: they keep their data but run no hooks. World placement is not
 * stored but computed through the parents on each call.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Starts at 1, so a component still holding the default 0 has not been given its place in the
// creation order. It is atomic because dormant objects are built without a main-thread check.
std::atomic<uint64_t> g_componentSeq{1};

void RequireMainThread(const char* what) {
    if (!log::OnMainThread()) throw InvalidOperation(std::string(what) + " called off the main thread");
}

// Weak references rather than pointers: a hook run during the walk may destroy a later component,
// whose entry then reads as null.
std::vector<Ref<Component>> SnapshotComponents(const std::vector<std::unique_ptr<Component>>& list) {
    std::vector<Ref<Component>> out;
    out.reserve(list.size());
    for (const auto& c : list)
        out.emplace_back(c.get());
    return out;
}

}  // namespace

// ---------------------------------------------------------------- Transform

Vec3 Transform::Position() const {
    const GameObject* parent = Owner().Parent();
    return parent ? parent->GetTransform().TransformPoint(m_position) : m_position;
}

// Stores the local value that gives this world position under the present parent; moving the
// parent later moves the object with it.
void Transform::Position(Vec3 world) {
    const GameObject* parent = Owner().Parent();
    m_position = parent ? parent->GetTransform().InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const {
    const GameObject* parent = Owner().Parent();
    return parent ? parent->GetTransform().Rotation() * m_rotation : m_rotation;
}

// Takes the parent's world rotation off from the left, the reverse of how the getter puts it on.
// Normalizing first keeps a caller's non-unit value out of the stored rotation.
void Transform::Rotation(Quat world) {
    const GameObject* parent = Owner().Parent();
    m_rotation =
        (parent ? parent->GetTransform().Rotation().Inverse() * world.Normalized() : world.Normalized());
}

// Multiplies the scales axis by axis up the tree and ignores rotation, so a rotated child under an
// unevenly scaled parent gets only an approximation.
Vec3 Transform::LossyScale() const {
    const GameObject* parent = Owner().Parent();
    return parent ? Vec3::Scale(parent->GetTransform().LossyScale(), m_scale) : m_scale;
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    if (space == Space::Self) {
        m_rotation = (m_rotation * Quat::AngleAxis(degrees, axis)).Normalized();
    } else {
        // A world turn goes on the left of the world rotation, and the setter converts the result
        // back to local. The local turn above goes on the right instead.
        Rotation(Quat::AngleAxis(degrees, axis) * Rotation());
    }
}

// Both cases add the step in world space and let the setter convert back. Under an unrotated
// parent of scale 2, a world step of 4 changes the local position by 2.
void Transform::Translate(Vec3 delta, Space space) {
    if (space == Space::Self)
        Position(Position() + TransformDirection(delta));
    else
        Position(Position() + delta);
}

// Each level scales, rotates and moves the point, as the product of the local matrices up the tree does;
// world placement is read and written by the scripts many times a frame, so no 4x4 matrix is built or
// inverted here.
Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotate, then move. With position (10,0,0), scale 2 and no rotation, the local
    // point (1,0,0) becomes (12,0,0), which the parent then treats as a point of its own.
    Vec3 p = m_position + m_rotation * Vec3::Scale(m_scale, local);
    const GameObject* parent = Owner().Parent();
    return parent ? parent->GetTransform().TransformPoint(p) : p;
}

namespace {

// The inverse of the levels' products, from the root down (every scale known to be non-zero).
Vec3 WorldToLocal(const Transform& t, Vec3 world) {
    const GameObject* parent = t.Owner().Parent();
    Vec3 p = parent ? WorldToLocal(parent->GetTransform(), world) : world;
    // Undoes TransformPoint's steps in reverse order: 12 minus the position 10 gives 2, and
    // divided by the scale 2 gives 1 again.
    p = t.LocalRotation().Inverse() * (p - t.LocalPosition());
    Vec3 s = t.LocalScale();
    return {p.x / s.x, p.y / s.y, p.z / s.z};
}

}  // namespace

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // A zero scale anywhere up the tree leaves no inverse: the general matrix inverse decides, as it always
    // has.
    for (const GameObject* o = &Owner(); o; o = o->Parent()) {
        // The whole chain is checked before any division, since WorldToLocal divides by the scale
        // at every level.
        Vec3 s = o->GetTransform().m_scale;
        if (s.x == 0 || s.y == 0 || s.z == 0) return WorldToLocalMatrix().MultiplyPoint3x4(world);
    }
    return WorldToLocal(*this, world);
}

// The parent's matrix stands on the left, so a point meets the local matrix first and the root's
// last, as in TransformPoint.
Mat4 Transform::LocalToWorldMatrix() const {
    const GameObject* parent = Owner().Parent();
    return parent ? parent->GetTransform().LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

void Transform::Reflect(FieldVisitor& v) {
    v.Field("position", m_position);
    v.Field("rotation", m_rotation);
    v.Field("scale", m_scale);
    // Stored numbers need not form a unit quaternion, so the rotation is normalized once the
    // fields have been read in.
    if (v.Reading()) m_rotation = m_rotation.Normalized();
}

// ---------------------------------------------------------------- components on their objects

// What a component is and does through its object: its transform and name, whether it is active, enabling and
// destroying it. Defined here, with the object's data they read and change.

Transform& Component::GetTransform() const {
    return m_owner->GetTransform();
}

// Renaming a component renames its object and with it all the sibling components. A component not
// yet attached keeps the name for itself until Attach overwrites it.
void Component::Name(std::string name) {
    if (m_owner)
        m_owner->Name(std::move(name));
    else
        Object::Name(std::move(name));
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_created && !m_destroying && m_owner && m_owner->m_scene && m_owner->m_activeInTree;
}

void Component::Enabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Only the flag changes here when the object is inactive or has no scene; RefreshActive reads
    // it when the object becomes active.
    if (!m_owner || !m_owner->m_scene || !m_owner->m_activeInTree || !m_created || m_destroying) return;
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) return;
    if (enabled && !m_live) {
        // Set before the hook so that Enabled(false) called inside OnEnabled finds the component
        // live and runs OnDisabled.
        m_live = true;
        Ref<Component> self(this);
        CallHook(this, "OnEnabled", [&] { OnEnabled(); });
        // The hook may have destroyed or disabled the component, and then it must not enter the
        // frame's lists.
        if (self && m_live && m_enabled) loop->ComponentLive(this, true);
    } else if (!enabled && m_live) {
        m_live = false;
        // Leaves the frame's lists before OnDisabled runs, the mirror of enabling, where the hook
        // comes first.
        loop->ComponentLive(this, false);
        CallHook(this, "OnDisabled", [&] { OnDisabled(); });
    }
}

void Component::DestroyNow() {
    if (m_destroying) return;
    if (dynamic_cast<Transform*>(this)) {
        log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
        // The request is withdrawn because the transform lives on with its object.
        ClearDestroyRequest();
        return;
    }
    if (m_owner && m_owner->m_destroying) return;  // goes with its object
    // Set before the hooks, so a hook that destroys the component again returns at the top.
    m_destroying = true;
    FrameLoop* loop = FrameLoop::Current();
    if (m_live) {
        m_live = false;
        if (loop) loop->ComponentLive(this, false);
        CallHook(this, "OnDisabled", [&] { OnDisabled(); });
    }
    if (loop) {
        // Routines and delayed calls end before OnDestroyed, so none of those pending can run on a
        // component that has already had its last hook.
        loop->StopRoutinesOf(this);
        loop->CancelScheduledOf(this);
    }
    if (m_created) CallHook(this, "OnDestroyed", [&] { OnDestroyed(); });
    if (loop) loop->ComponentGone(this);
    // A component that was never attached has no list holding it, so it deletes itself.
    if (!m_owner) {
        delete this;
        return;
    }
    auto& list = m_owner->m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            // Ownership is taken out first, so the list is already whole again when the destructor
            // runs.
            std::unique_ptr<Component> self = std::move(*it);
            list.erase(it);
            return;  // self deletes this
        }
}

// ---------------------------------------------------------------- creation

GameObject::GameObject(std::string name) : Object(std::move(name)) {
    // The transform is built here rather than through Attach, so each object has one from the
    // start, as the first entry of its component list. m_transform is only a shortcut to it.
    auto t = std::make_unique<Transform>();
    t->m_owner = this;
    t->Object::Name(Name());
    t->m_seq = g_componentSeq.fetch_add(1, std::memory_order_relaxed);
    t->m_created = true;  // a transform has no hooks to run
    m_transform = t.get();
    m_components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components; by now every hook has run (see DestroyNow).
    m_children.clear();
    m_components.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent, bool active) {
    RequireMainThread("GameObject::Create");
    // Throws before anything is built when no frame loop exists.
    FrameLoop& loop = FrameLoop::Get();
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    go->m_activeSelf = active;
    GameObject* raw = go.get();
    if (parent) {
        // The order matters: the object is linked into the tree, then given its scene, then
        // activated, so that its hooks find it in place. Under a dormant parent the scene is null
        // and activation does nothing.
        parent->AdoptChild(std::move(go));
        raw->AttachToScene(parent->m_scene);
        raw->RefreshActive(parent->m_activeInTree);
    } else {
        Scene* s = SceneForNewRoots(loop);
        AddRoot(s, std::move(go));
        raw->AttachToScene(s);
        raw->RefreshActive(true);
    }
    return raw;
}

// The caller owns the result. Without a scene no hook runs, and neither the main thread nor a
// frame loop is required.
std::unique_ptr<GameObject> GameObject::CreateDormant(std::string name, bool active) {
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    go->m_activeSelf = active;
    return go;
}

void GameObject::Name(std::string name) {
    // Calls the Object version directly, because Component::Name would forward back to this method
    // without end.
    for (auto& c : m_components)
        c->Object::Name(name);
    Object::Name(std::move(name));
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    if (m_scene) RequireMainThread("GameObject::AddComponent");
    // Also keeps the component lists from growing while DestroyNow walks them.
    if (m_destroying) throw InvalidOperation("AddComponent on an object that is being destroyed");
    Component* raw = c.get();
    raw->m_owner = this;
    raw->Object::Name(Name());
    raw->m_seq = g_componentSeq.fetch_add(1, std::memory_order_relaxed);
    m_components.push_back(std::move(c));
    // On a dormant or inactive object the component just waits; RefreshActive runs its creation
    // hook at the first activation.
    if (m_scene && m_activeInTree) {
        Ref<Component> self(raw);
        FrameLoop& loop = FrameLoop::Get();
        raw->m_created = true;
        loop.ComponentCreated(raw);
        CallHook(raw, "OnCreate", [&] { raw->OnCreate(); });
        // OnCreate may already have settled this. If it calls Enabled(false) and then
        // Enabled(true), OnEnabled has run and m_live is set, so it must not run twice.
        if (self && raw->m_enabled && !raw->m_live && raw->IsActiveAndEnabled()) {
            raw->m_live = true;
            CallHook(raw, "OnEnabled", [&] { raw->OnEnabled(); });
            if (self && raw->m_live && raw->m_enabled) loop.ComponentLive(raw, true);
        }
        // Null when one of the component's own hooks destroyed it, so callers cannot count on a
        // result.
        return self.get();
    }
    return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    ComponentFactory f = FindComponentFactory(typeName);
    // An unregistered type name gives null, not an exception.
    if (!f) return nullptr;
    return Attach(f());
}

// ---------------------------------------------------------------- hierarchy

GameObject* GameObject::Root() {
    GameObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return o;
}

// An object counts as a child of itself, which SetParent relies on to refuse an object as its own
// parent.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (o == ancestor) return true;
    return false;
}

// Hands ownership to the caller, who must place the object again or let it die. m_scene stays as
// it was, so SetParent can still compare the old scene with the new.
std::unique_ptr<GameObject> GameObject::Detach() {
    auto* list = Siblings();
    if (!list) return nullptr;
    for (auto it = list->begin(); it != list->end(); ++it)
        if (it->get() == this) {
            std::unique_ptr<GameObject> self = std::move(*it);
            list->erase(it);
            m_parent = nullptr;
            return self;
        }
    return nullptr;
}

// Only links the two; the caller must still set the scene and refresh the active state.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void GameObject::AttachToScene(Scene* scene) {
    m_scene = scene;
    for (auto& c : m_children)
        c->AttachToScene(scene);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    RequireMainThread("GameObject::SetParent");
    // A null parent counts as no change only for a scene root. For a template's root it goes on to
    // the error below.
    if (parent == m_parent && (parent || m_scene)) return;
    if (parent && parent->IsChildOf(this)) {
        log::Error("SetParent: '" + Name() + "' cannot become a child of itself or of its own descendant");
        return;
    }
    if (parent && !parent->m_scene && m_scene) {
        log::Error("SetParent: a scene object cannot move under a dormant template object");
        return;
    }
    if (!m_parent && !m_scene) {
        log::Error("SetParent: the root of a template cannot be re-parented");
        return;
    }
    if (!parent && !m_scene) {
        log::Error("SetParent: an object of a template cannot become a root: a template has one");
        return;
    }
    // World placement is read while the old parent is still linked, since these getters walk up
    // through it.
    Vec3 pos = m_transform->Position();
    Quat rot = m_transform->Rotation();
    Vec3 scale = m_transform->LossyScale();
    Scene* scene = parent ? parent->m_scene : m_scene;
    std::unique_ptr<GameObject> self = Detach();
    if (parent) {
        parent->AdoptChild(std::move(self));
    } else {
        AddRoot(scene, std::move(self));
    }
    // Must come before RefreshActive, which treats an object without a scene as inactive. This is
    // how a template's child wakes when moved under a scene object.
    if (scene != m_scene) AttachToScene(scene);
    if (keepWorld) {
        m_transform->Position(pos);
        m_transform->Rotation(rot);
        Vec3 ps = parent ? parent->GetTransform().LossyScale() : Vec3::One();
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. On an axis where
        // the parent's scale is 0 the world value is kept, avoiding a division by zero.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        m_transform->LocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    // Comes last, so hooks run by the move see the new parent and the final placement.
    RefreshActive(parent ? parent->m_activeInTree : true);
}

// Gives 0 when there is no sibling list, and -1 when the list does not hold the object.
int GameObject::SiblingIndex() const {
    const auto* list = Siblings();
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SiblingIndex(int index) {
    auto* list = Siblings();
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    // The limit is the list's size after removal. In A, B, C, moving A to 2 leaves B, C and
    // appends A; an index of 99 does the same, and a negative one means the front.
    size_t i = index < 0 ? 0 : std::min(static_cast<size_t>(index), list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(i), std::move(self));
}

// Follows names separated by slashes, starting at this object's children, and finds inactive
// objects too. The first match at each level is final: if two children are called "a" and only the
// second holds "b", "a/b" finds nothing.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    size_t pos = 0;
    while (cur) {
        size_t slash = path.find('/', pos);
        std::string_view seg =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // An empty path, a leading or trailing slash and a double slash all end here.
        if (seg.empty()) return nullptr;
        const GameObject* next = nullptr;
        for (const auto& c : cur->m_children)
            if (!c->m_destroying && c->Name() == seg) {
                next = c.get();
                break;
            }
        cur = next;
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

// Begins with the root's name, whereas Find begins below the object it is called on, so the root's
// own name must be dropped before passing this to the root's Find.
std::string GameObject::Path() const {
    std::string p = Name();
    for (const GameObject* o = m_parent; o; o = o->m_parent)
        p = o->Name() + "/" + p;
    return p;
}

// ---------------------------------------------------------------- activation

void GameObject::SetActive(bool active) {
    if (m_scene) RequireMainThread("GameObject::SetActive");
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (!m_scene) return;
    // Under an inactive parent this changes nothing yet; the stored flag counts once the parent
    // becomes active.
    RefreshActive(m_parent ? m_parent->m_activeInTree : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && m_activeSelf && m_scene && !m_destroying;
    // An unchanged state ends the walk here, because the children depend on this object only
    // through this flag.
    if (now == m_activeInTree) return;
    // Set before the hooks, so a component attached by one of them gets its own creation and
    // enable hooks from Attach. The snapshot below does not contain it.
    m_activeInTree = now;
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) return;
    Ref<GameObject> self(this);
    for (const Ref<Component>& ref : SnapshotComponents(m_components)) {
        Component* c = ref.get();
        if (!c || c->m_destroying || c == m_transform) continue;
        if (now) {
            if (!c->m_created) {
                c->m_created = true;
                loop->ComponentCreated(c);
                CallHook(c, "OnCreate", [&] { c->OnCreate(); });
                // The hook destroyed the object or switched it back. In the second case the nested
                // call has already dealt with the components and children, so this pass must stop.
                if (!self || m_activeInTree != now) return;
                if (!ref) continue;
            }
            if (c->m_enabled && !c->m_live) {
                c->m_live = true;
                CallHook(c, "OnEnabled", [&] { c->OnEnabled(); });
                if (!self || m_activeInTree != now) return;
                // Enters the frame's lists only if OnEnabled left the component existing, live and
                // enabled.
                if (ref && c->m_live && c->m_enabled) loop->ComponentLive(c, true);
            }
        } else {
            if (c->m_live) {
                c->m_live = false;
                loop->ComponentLive(c, false);
                CallHook(c, "OnDisabled", [&] { c->OnDisabled(); });
                if (!self || m_activeInTree != now) return;
            }
            // Outside the m_live test, because a disabled component can still have routines
            // running. Delayed calls are left alone and go on while the object is inactive.
            if (ref && c->m_routineCount) loop->StopRoutinesOf(c);
        }
    }
    // Children are held by weak reference as well, since their hooks may destroy or move siblings
    // while the loop runs.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(m_children.size());
    for (auto& k : m_children)
        kids.emplace_back(k.get());
    for (auto& k : kids) {
        if (!self || m_activeInTree != now) return;
        if (GameObject* child = k.get()) child->RefreshActive(m_activeInTree);
    }
}

// ---------------------------------------------------------------- messages

bool GameObject::SendMessage(std::string_view method, const std::string& argument) {
    bool handled = false;
    for (const Ref<Component>& ref : SnapshotComponents(m_components))
        if (Component* c = ref.get())
            if (!c->m_destroying && c->ReceiveMessage(method, argument)) handled = true;
    return handled;
}

// ---------------------------------------------------------------- destruction

namespace {

// Marks the subtree as being destroyed so that look-ups skip it and nested destroys of its parts do nothing.
void MarkDestroying(GameObject* o, std::vector<GameObject*>& order) {
    // Only collects the objects, parents before children; the flags are set by DestroyNow.
    order.push_back(o);
    for (size_t i = 0; i < o->ChildCount(); ++i)
        MarkDestroying(o->Child(i), order);
}

}  // namespace

void GameObject::DestroyNow() {
    if (m_destroying) return;
    if (!m_parent && !m_scene) {
        log::Error("The root of a template is owned by its template and cannot be destroyed on its own");
        ClearDestroyRequest();
        return;
    }
    FrameLoop* loop = FrameLoop::Current();
    std::vector<GameObject*> order;  // pre-order: the object, then its children in sibling order
    MarkDestroying(this, order);
    for (GameObject* o : order) {
        // The whole tree is flagged before the first hook, so a hook that destroys a part of it
        // returns early and the part is not deleted twice.
        o->m_destroying = true;
        o->m_destroyRequested = true;
    }
    // Disable hooks, then destroy hooks, both in pre-order; the objects are still whole while they run.
    for (GameObject* o : order) {
        o->m_activeInTree = false;
        // Walks the list itself, not a snapshot: while the object is flagged, Attach throws and
        // Component::DestroyNow returns without erasing.
        for (auto& c : o->m_components) {
            if (c->m_live) {
                c->m_live = false;
                if (loop) loop->ComponentLive(c.get(), false);
                CallHook(c.get(), "OnDisabled", [&] { c->OnDisabled(); });
            }
        }
    }
    for (GameObject* o : order) {
        for (auto& c : o->m_components) {
            c->m_destroying = true;
            if (loop) {
                loop->StopRoutinesOf(c.get());
                loop->CancelScheduledOf(c.get());
            }
            // The transform has m_created set from its construction, so it has to be left out by
            // pointer.
            if (c->m_created && c.get() != o->m_transform)
                CallHook(c.get(), "OnDestroyed", [&] { c->OnDestroyed(); });
            if (loop) loop->ComponentGone(c.get());
        }
    }
    std::unique_ptr<GameObject> self = Detach();
    // self going out of scope deletes the tree
}

// ---------------------------------------------------------------- registry, layers

namespace {
struct TypeRegistry {
    std::mutex mutex;
    std::map<std::string, ComponentFactory, std::less<>> byName;
};
TypeRegistry& Types() {
    // Created on first use, so static initializers in other units can register types, and never
    // deleted, so look-ups still work while the program shuts down.
    static TypeRegistry* t = new TypeRegistry();
    return *t;
}
}  // namespace

void RegisterComponentType(const std::type_info& type, ComponentFactory factory) {
    RegisterComponentType(DottedTypeName(type), factory);
}

void RegisterComponentType(std::string dottedName, ComponentFactory factory) {
    std::lock_guard lock(Types().mutex);
    // The first registration of a name wins; repeating it changes nothing.
    Types().byName.try_emplace(std::move(dottedName), factory);
}

ComponentFactory FindComponentFactory(std::string_view dottedName) {
    std::lock_guard lock(Types().mutex);
    auto it = Types().byName.find(dottedName);
    return it == Types().byName.end() ? nullptr : it->second;
}

namespace {
std::mutex g_layerMutex;
// Slots without an initializer are empty strings, meaning unnamed.
std::string g_layers[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}  // namespace

int NameToLayer(std::string_view name) {
    std::lock_guard lock(g_layerMutex);
    // Without this check an empty name would match the first unnamed slot.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (g_layers[i] == name) return i;
    return -1;
}

// Returns a copy made under the lock. An index outside 0 to 31 gives an empty string here, while
// SetLayerName throws for it.
std::string LayerToName(int layer) {
    std::lock_guard lock(g_layerMutex);
    return layer >= 0 && layer < 32 ? g_layers[layer] : std::string();
}

void SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) throw ArgumentError("layer must be between 0 and 31");
    std::lock_guard lock(g_layerMutex);
    // Names are not checked for duplicates; if two layers share one, NameToLayer returns the lower
    // index.
    g_layers[layer] = std::move(name);
}

}  // namespace engine
