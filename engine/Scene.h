#pragma once
// Scenes: named sets of root objects with a build index. Scenes are registered by name (the build index is
// the order of registration) with a builder that creates their objects. A single load replaces every loaded
// scene (objects kept across scene loads survive in the keep-alive scene); an additive load adds one.
//
// Scenes sit above scene objects and below the player in the engine core. The player makes its scene manager
// and hands it the clock it reads (whether frames run, the frame count); the scene-wide look-ups reach the
// current player's scenes through engine/FrameLoop.h. The members of GameObject that work on a scene's list
// of roots are defined in Scene.cpp, beside that list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

namespace engine {

class FrameLoop;

enum class LoadMode { Single = 0, Additive = 1 };

class Scene {
public:
    const std::string& Name() const { return m_name; }
    const std::string& Path() const { return m_path; }
    int BuildIndex() const { return m_buildIndex; }
    bool IsLoaded() const { return m_loaded; }
    bool IsKeepAlive() const { return m_keepAlive; }
    uint64_t Handle() const { return m_handle; }

    size_t RootCount() const { return m_roots.size(); }
    GameObject* Root(size_t i) const { return i < m_roots.size() ? m_roots[i].get() : nullptr; }
    std::vector<GameObject*> Roots() const;

private:
    friend class GameObject;
    friend class TreeBuilder;
    friend void KeepAcrossSceneLoads(GameObject*);
    friend class SceneManager;
    friend class Player;

    void Adopt(std::unique_ptr<GameObject> root, size_t index = SIZE_MAX);
    std::unique_ptr<GameObject> Release(GameObject* root);
    int IndexOf(const GameObject* root) const;
    void DestroyAll();

    std::string m_name;
    std::string m_path;
    int m_buildIndex = -1;
    uint64_t m_handle = 0;
    bool m_loaded = false;
    bool m_keepAlive = false;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    // `clock` is the frame loop that owns the manager (the player hands itself to the manager it makes):
    // while it runs, loads wait for the end of its frame. A manager made on its own (to read a scene list,
    // say) follows the current loop, if any.
    explicit SceneManager(const FrameLoop& clock);
    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Registers a scene; its build index is the number of scenes registered before it.
    int Register(std::string name, SceneBuilder builder, std::string path = {});
    int BuildCount() const { return static_cast<int>(m_defs.size()); }
    // -1 when unknown.
    int BuildIndexOf(std::string_view name) const;
    std::string NameOfBuildIndex(int index) const;

    // Loads at the end of the current frame while the player runs, at once otherwise. Unknown names are an
    // ArgumentError.
    void Load(std::string_view name, LoadMode mode = LoadMode::Single);
    void Load(int buildIndex, LoadMode mode = LoadMode::Single);
    // Loads at the end of the next frame; the operation is done once the scene is loaded.
    std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name, LoadMode mode = LoadMode::Single);
    // Unloads a loaded scene (not the last one) at the end of the frame.
    std::shared_ptr<AsyncOperation> UnloadAsync(std::string_view name);

    Scene* Active() const { return m_active; }
    bool SetActive(Scene* scene);
    // Loaded scenes, the keep-alive scene not counted.
    size_t LoadedCount() const;
    Scene* LoadedAt(size_t index) const;
    Scene* ByName(std::string_view name) const;
    Scene* KeepAliveScene() const { return m_keepAlive.get(); }
    // Loaded scenes in load order, then the keep-alive scene: the order of every scene-wide search.
    std::vector<Scene*> SearchOrder() const;

    // The scene that new root objects go to: the one being built, else the active one.
    Scene* Target() const { return m_building ? m_building : m_active; }

    Event<const Scene&, LoadMode> sceneLoaded;
    Event<const Scene&> sceneUnloaded;
    Event<const Scene*, const Scene*> activeSceneChanged;

private:
    friend class Player;
    struct Def {
        std::string name, path;
        SceneBuilder builder;
    };
    struct Request {
        int index;
        LoadMode mode;
        bool unload;
        uint64_t notBeforeFrame;
        std::shared_ptr<AsyncOperation> op;
    };

    const FrameLoop* Clock() const;
    void Perform(const Request& r);
    void ProcessRequests(uint64_t frame);  // end-of-frame step
    void UnloadEverything();               // quit

    const FrameLoop* m_clock = nullptr;
    std::vector<Def> m_defs;
    std::vector<std::unique_ptr<Scene>> m_loaded;
    std::unique_ptr<Scene> m_keepAlive;
    std::vector<Request> m_requests;
    Scene* m_active = nullptr;
    Scene* m_building = nullptr;
    uint64_t m_nextHandle = 1;
};

// Scene-wide look-ups over the search order (loaded scenes, then the keep-alive scene). Main thread only.
namespace scene {
SceneManager& Manager();
// By name, or by slash path whose first segment is a root object ("Root/EventSystem"; a leading "/" is
// allowed). Active objects only unless asked; first match in scene and sibling order.
GameObject* Find(std::string_view nameOrPath, bool includeInactive = false);
template <class T>
T* FindFirst(bool includeInactive = false);
template <class T>
std::vector<T*> FindAll(bool includeInactive = false);
}  // namespace scene

template <class T>
T* scene::FindFirst(bool includeInactive) {
    for (Scene* s : Manager().SearchOrder())
        for (GameObject* root : s->Roots())
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> scene::FindAll(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* s : Manager().SearchOrder())
        for (GameObject* root : s->Roots())
            for (T* t : root->GetComponentsInChildren<T>(includeInactive))
                out.push_back(t);
    return out;
}

}  // namespace engine
