/*
 * Keeps the scenes of a run, their lists of root objects and the queue of load and unload
 * requests. A scene owns its roots, and moving a root between scenes passes that ownership through
 * Release and Adopt. Load acts at once while the loop is not running and queues otherwise; the
 * async calls always queue. ProcessRequests hands the due requests to Perform, which changes the
 * loaded list, raises the scene events and completes the operation last. The keep-alive scene
 * stays outside the loaded list, so loads and unloads pass it by, while look-ups search it after
 * the others.
 */
#include "engine/Scene.h"

#include "engine/Errors.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Makes Complete callable from Perform. Its static_casts rely on each operation in a request
// having been created as this type.
class SceneOperation final : public AsyncOperation {
public:
    using AsyncOperation::Complete;
};

}  // namespace

// ---------------------------------------------------------------- Scene

std::vector<GameObject*> Scene::Roots() const {
    // Returns a snapshot, so callers may change the root list while walking it. Roots being
    // destroyed are left out but still count in IndexOf: with A being destroyed before B, B is at
    // 0 here and at 1 there.
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (const auto& r : m_roots)
        if (!r->m_destroying) out.push_back(r.get());
    return out;
}

// Takes ownership of a non-null root; an index at or past the end appends. The root's own scene
// pointer is not updated here, so a move between scenes must also call AttachToScene.
void Scene::Adopt(std::unique_ptr<GameObject> root, size_t index) {
    root->m_parent = nullptr;
    if (index >= m_roots.size())
        m_roots.push_back(std::move(root));
    else
        m_roots.insert(m_roots.begin() + static_cast<std::ptrdiff_t>(index), std::move(root));
}

// Hands the root to the caller without destroying it, or returns null when it is not a root of
// this scene. The pointer is moved out before the erase, which would otherwise delete the object.
std::unique_ptr<GameObject> Scene::Release(GameObject* root) {
    for (auto it = m_roots.begin(); it != m_roots.end(); ++it)
        if (it->get() == root) {
            std::unique_ptr<GameObject> out = std::move(*it);
            m_roots.erase(it);
            return out;
        }
    return nullptr;
}

int Scene::IndexOf(const GameObject* root) const {
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i].get() == root) return static_cast<int>(i);
    return -1;
}

void Scene::DestroyAll() {
    // Destroying a root can change m_roots or take other roots with it, so the loop walks separate
    // references and checks each one just before use.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : m_roots)
        roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* o = r.get()) DestroyImmediate(o);
    // Objects created by destroy hooks of this scene, or a destroy that had to wait: released without hooks
    // of their own only as a last resort.
    for (int round = 0; round < 4 && !m_roots.empty(); ++round) {
        roots.clear();
        for (auto& r : m_roots)
            roots.emplace_back(r.get());
        for (auto& r : roots)
            if (GameObject* o = r.get()) DestroyImmediate(o);
    }
    // Whatever is left after the first pass and up to four more rounds is freed here, which also
    // bounds hooks that keep creating objects.
    m_roots.clear();
}

// ---------------------------------------------------------------- the root level

// The members of scene objects that work on a scene's list of roots, defined here beside the list.

std::vector<std::unique_ptr<GameObject>>* GameObject::Siblings() const {
    // A child's siblings are in its parent's list, a root's in its scene's list. An object with
    // neither gets null.
    if (m_parent) return &m_parent->m_children;
    return m_scene ? &m_scene->m_roots : nullptr;
}

void GameObject::AddRoot(Scene* scene, std::unique_ptr<GameObject> root) {
    scene->Adopt(std::move(root));
}

Scene* GameObject::SceneForNewRoots(FrameLoop& loop) {
    return loop.Scenes().Target();
}

// Moves the whole tree that contains the object, not just the object. Null is ignored, and a tree
// already kept is left alone, so repeated calls do no harm.
void KeepAcrossSceneLoads(GameObject* object) {
    if (!object) return;
    GameObject* root = object->Root();
    if (!root->GetScene()) {
        log::Warning("KeepAcrossSceneLoads: '" + root->Name() + "' is not in a scene");
        return;
    }
    Scene* keep = scene::Manager().KeepAliveScene();
    if (root->GetScene() == keep) return;
    // `owned` holds the tree between the two lists. The scene pointer is changed last, since
    // Release has to be called on the scene that still owns the root.
    std::unique_ptr<GameObject> owned = root->GetScene()->Release(root);
    keep->Adopt(std::move(owned));
    root->AttachToScene(keep);
}

// ---------------------------------------------------------------- SceneManager

SceneManager::SceneManager(const FrameLoop& clock) : SceneManager() {
    m_clock = &clock;
}

// Starts with an empty loaded scene, so there is an active scene before the first load.
SceneManager::SceneManager() {
    auto first = std::make_unique<Scene>();
    first->m_name = "Untitled";
    first->m_handle = m_nextHandle++;
    first->m_loaded = true;
    m_active = first.get();
    m_loaded.push_back(std::move(first));
    // Not added to m_loaded, so ByName and LoadedCount do not see it and a Single load does not
    // destroy it.
    m_keepAlive = std::make_unique<Scene>();
    m_keepAlive->m_name = "KeepAlive";
    m_keepAlive->m_handle = m_nextHandle++;
    m_keepAlive->m_loaded = true;
    m_keepAlive->m_keepAlive = true;
}

SceneManager::~SceneManager() {
    // Run here explicitly so that destroy hooks still find the manager's members alive.
    UnloadEverything();
}

// The clock given at construction wins over the current loop. The result can be null, which
// callers check.
const FrameLoop* SceneManager::Clock() const {
    return m_clock ? m_clock : FrameLoop::Current();
}

// The build index returned is the definition's position in m_defs. Names must be unique because
// look-ups and unloads go by name.
int SceneManager::Register(std::string name, SceneBuilder builder, std::string path) {
    if (name.empty()) throw ArgumentError("a scene needs a name");
    if (BuildIndexOf(name) >= 0) throw ArgumentError("a scene named '" + name + "' is already registered");
    // Must come before the name is moved from. "Menu" without a path gets "Scenes/Menu".
    if (path.empty()) path = "Scenes/" + name;
    m_defs.push_back({std::move(name), std::move(path), std::move(builder)});
    return static_cast<int>(m_defs.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::NameOfBuildIndex(int index) const {
    return index >= 0 && index < BuildCount() ? m_defs[static_cast<size_t>(index)].name : std::string();
}

void SceneManager::Load(std::string_view name, LoadMode mode) {
    int index = BuildIndexOf(name);
    if (index < 0) throw ArgumentError("Scene '" + std::string(name) + "' is not registered");
    Load(index, mode);
}

void SceneManager::Load(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= BuildCount())
        throw ArgumentError("Scene with build index " + std::to_string(buildIndex) + " is not registered");
    const FrameLoop* clock = Clock();
    // Frame 0 makes a queued request due at the next ProcessRequests, whatever the frame.
    Request r{buildIndex, mode, false, 0, nullptr};
    if (clock && clock->Running())
        m_requests.push_back(r);
    else
        Perform(r);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(std::string_view name, LoadMode mode) {
    int index = BuildIndexOf(name);
    if (index < 0) throw ArgumentError("Scene '" + std::string(name) + "' is not registered");
    auto op = std::make_shared<SceneOperation>();
    const FrameLoop* clock = Clock();
    // With a clock at frame 7 the request is held until ProcessRequests gets 8 or more. The
    // operation is therefore not yet done when the caller receives it.
    m_requests.push_back({index, mode, false, clock ? clock->FrameCount() + 1 : 0, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadAsync(std::string_view name) {
    Scene* s = ByName(name);
    if (!s) throw ArgumentError("Scene '" + std::string(name) + "' is not loaded");
    auto op = std::make_shared<SceneOperation>();
    // Only the build index is stored, not the scene pointer, because the scene may be gone by the
    // time the request is performed. The load mode is not used for unloads.
    m_requests.push_back({s->m_buildIndex, LoadMode::Additive, true, 0, op});
    return op;
}

// Refuses null, scenes not yet loaded and the keep-alive scene. Choosing the scene that is already
// active succeeds without an event; otherwise m_active changes first, so handlers see the new
// scene.
bool SceneManager::SetActive(Scene* scene) {
    if (!scene || !scene->m_loaded || scene->m_keepAlive) return false;
    if (scene == m_active) return true;
    const Scene* old = m_active;
    m_active = scene;
    activeSceneChanged.Invoke(old, scene);
    return true;
}

size_t SceneManager::LoadedCount() const {
    return m_loaded.size();
}

Scene* SceneManager::LoadedAt(size_t index) const {
    return index < m_loaded.size() ? m_loaded[index].get() : nullptr;
}

Scene* SceneManager::ByName(std::string_view name) const {
    for (const auto& s : m_loaded)
        if (s->m_name == name) return s.get();
    return nullptr;
}

// Loaded scenes in list order, then the keep-alive scene, so on equal names a loaded scene's
// object is found first.
std::vector<Scene*> SceneManager::SearchOrder() const {
    std::vector<Scene*> out;
    out.reserve(m_loaded.size() + 1);
    for (const auto& s : m_loaded)
        out.push_back(s.get());
    out.push_back(m_keepAlive.get());
    return out;
}

void SceneManager::Perform(const Request& r) {
    const Def& def = m_defs[static_cast<size_t>(r.index)];
    if (r.unload) {
        // An earlier request may already have unloaded the scene. The operation still completes,
        // so a routine waiting on it goes on.
        Scene* s = ByName(def.name);
        if (!s) {
            if (r.op) static_cast<SceneOperation*>(r.op.get())->Complete();
            return;
        }
        // Keeps m_loaded from becoming empty, which the front() call below depends on.
        if (m_loaded.size() == 1) {
            log::Error("Unloading the last loaded scene is not supported");
            if (r.op) static_cast<SceneOperation*>(r.op.get())->Complete();
            return;
        }
        s->DestroyAll();
        s->m_loaded = false;
        // Keeps the scene alive after it leaves the list, because both events below still refer to
        // it.
        std::unique_ptr<Scene> owned;
        for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it)
            if (it->get() == s) {
                owned = std::move(*it);
                m_loaded.erase(it);
                break;
            }
        if (m_active == s) SetActive(m_loaded.front().get());
        sceneUnloaded.Invoke(*owned);
        if (r.op) static_cast<SceneOperation*>(r.op.get())->Complete();
        return;
    }

    auto scene = std::make_unique<Scene>();
    scene->m_name = def.name;
    scene->m_path = def.path;
    scene->m_buildIndex = r.index;
    scene->m_handle = m_nextHandle++;
    Scene* raw = scene.get();
    // Saved because a builder may load another scene at once while the loop is not running, which
    // enters Perform again.
    Scene* previousBuilding = m_building;
    m_building = raw;
    if (r.mode == LoadMode::Single) {
        // Everything not kept alive goes; objects that destroy hooks create land in the new scene.
        auto old = std::move(m_loaded);
        // The old scenes leave the list before their objects are destroyed, so hooks no longer
        // find them through the manager. `old` keeps them alive until the block ends, including
        // for the activeSceneChanged call.
        m_loaded.clear();
        for (auto& s : old)
            s->DestroyAll();
        // A second loop, so all the old scenes are emptied before the first unload event is
        // raised.
        for (auto& s : old) {
            s->m_loaded = false;
            sceneUnloaded.Invoke(*s);
        }
        m_loaded.push_back(std::move(scene));
        const Scene* oldActive = m_active;
        m_active = raw;
        activeSceneChanged.Invoke(oldActive, raw);
    } else {
        // An additive load leaves the active scene as it was.
        m_loaded.push_back(std::move(scene));
    }
    if (def.builder) log::Guard("building scene '" + def.name + "'", [&] { def.builder(*raw); });
    m_building = previousBuilding;
    // Set before the event so that a sceneLoaded handler can make this scene active; SetActive
    // refuses it until then.
    raw->m_loaded = true;
    sceneLoaded.Invoke(*raw, r.mode);
    if (r.op) static_cast<SceneOperation*>(r.op.get())->Complete();
}

void SceneManager::ProcessRequests(uint64_t frame) {
    if (m_requests.empty()) return;
    // Splitting the queue first means that requests made by hooks, builders or handlers during
    // Perform go into m_requests and wait for the next call, instead of changing the list being
    // walked.
    std::vector<Request> due, later;
    for (auto& r : m_requests)
        (r.notBeforeFrame <= frame ? due : later).push_back(std::move(r));
    m_requests = std::move(later);
    for (auto& r : due)
        Perform(r);
}

void SceneManager::UnloadEverything() {
    // Dropped first so that no pending load outlives the teardown. The scenes are emptied but stay
    // listed, and no unload events are raised.
    m_requests.clear();
    for (auto& s : m_loaded)
        s->DestroyAll();
    if (m_keepAlive) m_keepAlive->DestroyAll();
}

// ---------------------------------------------------------------- look-ups

SceneManager& scene::Manager() {
    return FrameLoop::Get().Scenes();
}

namespace {

// An empty rest means the root itself. The active check is made on the object found at the end of
// the path.
GameObject* FindPath(GameObject* root, std::string_view rest, bool includeInactive) {
    GameObject* o = rest.empty() ? root : root->Find(rest);
    if (!o) return nullptr;
    if (!includeInactive && !o->ActiveInHierarchy()) return nullptr;
    return o;
}

}  // namespace

GameObject* scene::Find(std::string_view nameOrPath, bool includeInactive) {
    if (nameOrPath.empty()) return nullptr;
    auto scenes = Manager().SearchOrder();
    if (nameOrPath.find('/') != std::string_view::npos) {
        // "/A/B" and "A/B" are the same path: first is "A", rest is "B". "/A" has no rest and
        // matches only a root, while "/" and "A/" find nothing.
        if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        size_t slash = nameOrPath.find('/');
        std::string_view first = nameOrPath.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
        if (first.empty() || (slash != std::string_view::npos && rest.empty())) return nullptr;
        // Several roots may share the first name, so the search goes on to the next when the rest
        // of the path fails under one.
        for (Scene* s : scenes)
            for (GameObject* root : s->Roots())
                if (root->Name() == first)
                    if (GameObject* o = FindPath(root, rest, includeInactive)) return o;
        return nullptr;
    }
    GameObject* found = nullptr;
    for (Scene* s : scenes)
        for (GameObject* root : s->Roots()) {
            // Once an object is found, further calls return false at once and cannot replace it.
            // Inactive objects are turned away before their name is compared.
            root->Visit([&](GameObject* o) {
                if (found) return false;
                if (!includeInactive && !o->ActiveInHierarchy()) return false;
                if (o->Name() == nameOrPath) found = o;
                return !found;
            });
            if (found) return found;
        }
    return nullptr;
}

}  // namespace engine
