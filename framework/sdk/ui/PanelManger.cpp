/*
 * Keeps one table from controller type to template names and live controller, and drives panels
 * through it. A type must be registered before OpenPanel can show it; CreatePanel then returns the
 * live controller or clones the template, and the controller's own Open and Close run the hooks.
 * Initialize empties the table, so registrations have to follow it.
 */
#include "framework/sdk/ui/PanelManger.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/ui/Canvas.h"
#include "framework/sdk/PubABManager.h"

namespace KVPublic::UI {

void PanelManger::InitArg() {
    type2PanelInfo = {};
}

void PanelManger::Initialize(engine::GameObject* rt) {
    uiRoot = rt;
    type2PanelInfo = {};
}

void PanelManger::UnInit() {
    type2PanelInfo.clear();
    PubABManager::Clean();
}

void PanelManger::AddPanelPrefab(std::type_index tp, std::string assetName, std::string packageName) {
    type2PanelInfo.try_emplace(tp, PanelInfo{std::move(assetName), std::move(packageName), {}});
}

PanelController* PanelManger::OpenPanel(std::type_index tp, AddController add) {
    if (!type2PanelInfo.contains(tp)) return nullptr;
    PanelController* panel = CreatePanel(tp, add);
    if (!panel) return nullptr;
    engine::GameObject& object = panel->Owner();
    // Has to precede SetActive(true): afterwards Open would find an active object with the old
    // opened flag and skip OnOpen.
    if (!object.ActiveSelf()) panel->IsOpened(false);  // hidden by other code since it was opened
    object.SetActive(true);
    panel->Open();
    return panel;
}

void PanelManger::ClosePanel(std::type_index tp) {
    PanelController* panel = GetPanel(tp);
    if (!panel) return;
    // Closing first lets OnClose run before this call deactivates the object.
    panel->Close();
    panel->Owner().SetActive(false);
}

PanelController* PanelManger::GetPanel(std::type_index tp) {
    auto it = type2PanelInfo.find(tp);
    return it == type2PanelInfo.end() ? nullptr : it->second.Controller.get();
}

PanelController* PanelManger::CreatePanel(std::type_index tp, AddController add) {
    auto it = type2PanelInfo.find(tp);
    if (it == type2PanelInfo.end()) return nullptr;
    // Later insertions leave this reference valid, so an initialisation hook may register further
    // panels; emptying the table there would not.
    PanelInfo& info = it->second;
    if (PanelController* live = info.Controller.get()) return live;

    engine::Template* tmpl = nullptr;
    if (!info.PackageName.empty())
        tmpl = PubABManager::Load<engine::Template>(info.PackageName, info.AssetName);
    // The built-in resources serve both panels without a package and those whose package did not
    // yield the template.
    if (!tmpl) tmpl = engine::resources::Load<engine::Template>(info.AssetName);
    if (!tmpl) {
        engine::log::Warning("NotFind Panel AssetName : " + info.AssetName);
        return nullptr;
    }
    engine::GameObject* clone = tmpl->Instantiate();
    // A canvas found here is kept as the root for later panels. Without one the error is logged
    // and the panel is still created, with no parent set.
    if (!uiRoot) {
        if (engine::ui::Canvas* canvas = engine::scene::FindFirst<engine::ui::Canvas>())
            uiRoot = &canvas->Owner();
        else
            engine::log::Error("Not find ui root canvas, please check!");
    }
    if (engine::GameObject* root = uiRoot.get()) clone->SetParent(root, false);
    clone->GetTransform().LocalPosition(engine::Vec3{0, 0, 0});
    clone->GetTransform().LocalScale(engine::Vec3::One());

    PanelController* controller = add(*clone);
    controller->InitComponet();
    // Recorded only after initialisation, so GetPanel still returns none while OnInitComponent
    // runs for a new panel.
    info.Controller = controller;
    return controller;
}

}  // namespace KVPublic::UI
