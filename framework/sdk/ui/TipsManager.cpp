/*
 * Creates toasts from a template and keeps the live ones stacked. ShowPrompt prepares the overlay
 * and template when either is absent, clones the template and passes the message to the clone's
 * Tips component. One frame later that component calls ShowTips here, which makes room, appends
 * the toast and repositions the whole stack; DestroyTips takes it out of the list again. The list
 * holds engine references that can become empty, so ShowTips prunes it before using it.
 */
#include "framework/sdk/ui/TipsManager.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/sdk/PubABManager.h"
#include "framework/sdk/ui/Tips.h"

namespace KVPublic::UI {
namespace {

constexpr int kMaxTipsCount = 100000;

// ShowPrompt and the Tips component rely on these parts, so a template is checked once here,
// before it is stored.
bool UsableTemplate(const engine::Template& tmpl) {
    const engine::GameObject& root = tmpl.Root();
    const engine::GameObject* text = root.Find("TextTips");
    return root.GetComponent<engine::ui::Image>() && root.GetComponent<engine::ui::RectTransform>() &&
           root.GetComponent<engine::ui::ContentSizeFitter>() && root.GetComponent<engine::Animation>() &&
           text && text->GetComponent<engine::ui::Text>();
}

}  // namespace

void TipsManager::Init() {
    engine::RegisterComponent<Tips>();
    engine::RegisterComponent<engine::Animation>();
}

void TipsManager::DefaultLayerOrder(int order) {
    // The value is stored even without a canvas, and InitTipsManager applies it when it sets one
    // up.
    _defaultLayerOrder = order;
    if (engine::ui::Canvas* canvas = tipsCanvas.get()) canvas->sortingOrder = order;
}

void TipsManager::InitTipsManager() {
    engine::GameObject* overlay = engine::scene::Find("TipsManager");
    engine::ui::Canvas* canvas = overlay ? overlay->GetComponent<engine::ui::Canvas>() : nullptr;
    // An object that already has a canvas is used as it stands: its render mode and sorting order
    // are not touched.
    if (!canvas) {
        if (!overlay) {
            overlay = engine::GameObject::Create("TipsManager");
            engine::KeepAcrossSceneLoads(overlay);
        }
        canvas = overlay->GetOrAddComponent<engine::ui::Canvas>();
        canvas->renderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
        canvas->sortingOrder = DefaultLayerOrder();
        overlay->GetOrAddComponent<engine::ui::CanvasScaler>();
        overlay->GetOrAddComponent<engine::ui::GraphicRaycaster>();
    }
    // Both references are set before the template is loaded, so a failed load still leaves a
    // usable canvas, and the next ShowPrompt tries the load again.
    tipsManager = overlay;
    tipsCanvas = canvas;

    if (!tipsPrefab) {
        engine::Template* tmpl = PubABManager::Load<engine::Template>(packageName, prefabName);
        if (!tmpl || !UsableTemplate(*tmpl)) {
            engine::log::Error("not find tips prefab!");
            return;
        }
        tipsPrefab = tmpl;
    }
    engine::GameObject& root = tipsPrefab->Root();
    // The template root is switched off, which is why ShowPrompt activates each clone. Adding Tips
    // to the template gives every clone the component that ShowPrompt uses without a check.
    root.SetActive(false);
    if (!root.GetComponent<Tips>()) root.AddComponent<Tips>();
}

void TipsManager::ShowPrompt(std::string_view message, engine::GameObject* parent) {
    // The hook comes before the empty check, so it receives empty messages too, and it is not told
    // the parent.
    if (ActShowPrompt) {
        ActShowPrompt(message);
        return;
    }
    if (message.empty()) return;
    if (!tipsCanvas || !tipsPrefab) InitTipsManager();
    if (!tipsPrefab || !tipsCanvas) return;

    engine::GameObject* tips = tipsPrefab->Instantiate();
    tips->SetActive(true);
    tips->Name("tips_item_" + std::to_string(tipsCount));
    tips->SetParent(parent ? parent : &tipsCanvas->Owner(), false);
    tips->GetComponent<Tips>()->ShowPrompt(message);
    // The toast named tips_item_100000 raises the counter to 100001, which is over the limit, so
    // the next one is tips_item_1.
    if (++tipsCount > kMaxTipsCount) tipsCount = 1;
}

void TipsManager::EasyShowPrompt(std::string_view message) {
    if (ActShowPrompt)
        ActShowPrompt(message);
    else
        ShowPrompt(message);
}

void TipsManager::SetTipsCanvasAsParent(engine::GameObject* tipsTrans) {
    if (!tipsCanvas) InitTipsManager();
    if (tipsTrans && tipsCanvas) tipsTrans->SetParent(&tipsCanvas->Owner(), true);
}

void TipsManager::ShowTips(engine::GameObject* tipsObject) {
    // Toasts destroyed from outside (with their parent, by a scene change) no longer count.
    std::erase_if(tipsObjects, [](const engine::Ref<engine::GameObject>& t) { return !t; });
    // The oldest toast leaves the list through DestroyTips before the new one is added. The empty
    // check protects front() when tipsLimit is 0 or less.
    if (static_cast<int>(tipsObjects.size()) >= tipsLimit && !tipsObjects.empty()) {
        engine::GameObject* oldest = tipsObjects.front().get();
        if (Tips* tips = oldest->GetComponent<Tips>())
            tips->DestroyTips();
        else
            DestroyTips(oldest);
    }
    tipsObjects.emplace_back(tipsObject);
    float offset = 0;
    // Walks from newest to oldest, adding up the space already taken. With the default finalPos
    // and interval and a newest toast 40 high, that toast goes to y = -90 and the next older one
    // to -90 + 45 = -45.
    for (auto it = tipsObjects.rbegin(); it != tipsObjects.rend(); ++it) {
        engine::GameObject* object = it->get();
        Tips* tips = object->GetComponent<Tips>();
        if (!tips) continue;
        tips->MoveTo(tips->finalPos.x, tips->finalPos.y + offset);
        float height = 0;
        if (auto* rect = object->GetComponent<engine::ui::RectTransform>()) {
            // The toast's size follows its text; bring its layout up to date before it is measured.
            engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
            height = rect->GetRect().height;
        }
        offset += height + tips->interval;
    }
}

void TipsManager::DestroyTips(engine::GameObject* tipsObject) {
    std::erase_if(tipsObjects,
                  [tipsObject](const engine::Ref<engine::GameObject>& t) { return t.get() == tipsObject; });
}

}  // namespace KVPublic::UI
