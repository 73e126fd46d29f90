#pragma once
// KVPublic::UI::PanelManger: creates and shows the SDK's own UI panels. A panel is registered by its
// controller type with the name of a UI template and the SDK package that holds it; the first open clones the
// template under the UI root, adds the controller component to the clone and initialises it; later opens and
// closes reuse that clone until it is destroyed from outside. An SDK singleton; main thread only.
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "framework/sdk/Singleton.h"
#include "framework/sdk/ui/PanelController.h"

namespace KVPublic::UI {

class PanelManger : public Singleton<PanelManger> {
public:
    struct PanelInfo {
        std::string AssetName;                    // the template's name
        std::string PackageName;                  // the SDK package; "" means the built-in resources alone
        engine::Ref<PanelController> Controller;  // the created controller; a destroyed one counts as none
    };

    std::unordered_map<std::type_index, PanelInfo> type2PanelInfo;
    // The parent of created panels; none until Initialize or the first creation finds a canvas.
    engine::Ref<engine::GameObject> uiRoot;

    void Init() override { InitArg(); }
    // Installs a new, empty registration table.
    void InitArg();
    // Sets the UI root and forgets every registration made before.
    void Initialize(engine::GameObject* rt);
    // Forgets every registration and unloads every cached SDK package (PubABManager::Clean).
    void UnInit() override;

    // Registers the controller type with its template and package; a type already registered keeps its first
    // registration.
    void AddPanelPrefab(std::type_index tp, std::string assetName, std::string packageName);

    // None when T is not registered or its panel cannot be created; otherwise activates the panel's object,
    // runs its Open and returns it. A panel whose object other code deactivated no longer counts as open, so
    // its open hook runs again.
    template <class T>
    T* OpenPanel() {
        return static_cast<T*>(OpenPanel(typeid(T), &Add<T>));
    }
    // AddPanelPrefab for T, then OpenPanel<T>.
    template <class T>
    T* OpenPanel(std::string assetName, std::string packageName) {
        AddPanelPrefab(typeid(T), std::move(assetName), std::move(packageName));
        return OpenPanel<T>();
    }
    // Runs Close and deactivates the panel's object when T is registered and its panel exists.
    template <class T>
    void ClosePanel() {
        ClosePanel(typeid(T));
    }
    // The created controller of T, or none.
    template <class T>
    T* GetPanel() {
        return static_cast<T*>(GetPanel(typeid(T)));
    }
    // The live panel of T, else a new one cloned from the registered template (see the .cpp); none when T is
    // not registered or no template is found ("NotFind Panel AssetName : <name>", a warning).
    template <class T>
    T* CreatePanel() {
        return static_cast<T*>(CreatePanel(typeid(T), &Add<T>));
    }

private:
    using AddController = PanelController* (*)(engine::GameObject&);
    template <class T>
    static PanelController* Add(engine::GameObject& object) {
        static_assert(std::is_base_of_v<PanelController, T>,
                      "a panel's controller derives from PanelController");
        return object.AddComponent<T>();
    }

    PanelController* OpenPanel(std::type_index tp, AddController add);
    void ClosePanel(std::type_index tp);
    PanelController* GetPanel(std::type_index tp);
    PanelController* CreatePanel(std::type_index tp, AddController add);
};

}  // namespace KVPublic::UI
