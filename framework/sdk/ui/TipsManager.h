#pragma once
// KVPublic::UI::TipsManager: the SDK's short toast messages. Toasts are clones of the template
// "tips_item.prefab" of the SDK package "com.kovalt.baseui", shown on the overlay canvas of the keep-alive
// object "TipsManager" (or under a given parent); at most tipsLimit are visible at once, the newest at the
// bottom of a small stack. An SDK singleton; main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/assets/Template.h"
#include "engine/ui/Canvas.h"
#include "framework/sdk/Singleton.h"

namespace KVPublic::UI {

class TipsManager : public Singleton<TipsManager> {
public:
    std::string packageName = "com.kovalt.baseui";
    std::string prefabName = "tips_item.prefab";
    // The overlay that carries the toasts; none until first use.
    engine::Ref<engine::GameObject> tipsManager;
    engine::Ref<engine::ui::Canvas> tipsCanvas;
    // The number in the next toast's object name ("tips_item_<n>"), 1 again after 100000.
    int tipsCount = 1;
    // The most toasts visible at once.
    int tipsLimit = 2;
    // When set, receives every message in place of the built-in toast.
    static inline std::function<void(std::string_view message)> ActShowPrompt;
    // The loaded template; none until first use (and again once its package is unloaded).
    engine::Ref<engine::Template> tipsPrefab;
    // The live toasts, oldest first.
    std::vector<engine::Ref<engine::GameObject>> tipsObjects;

    // Registers the toast's component types (the toast component and the legacy animation player) so that a
    // template may name them.
    void Init() override;

    // The overlay canvas's sorting order; writing it also applies it to the canvas when it exists.
    int DefaultLayerOrder() const { return _defaultLayerOrder; }
    void DefaultLayerOrder(int order);

    // Shows a toast of the message under `parent`, or on the overlay canvas when parent is none; nothing for
    // an empty message or when the template cannot be had ("not find tips prefab!").
    void ShowPrompt(std::string_view message, engine::GameObject* parent = nullptr);
    // ActShowPrompt when set, else ShowPrompt without a parent.
    void EasyShowPrompt(std::string_view message);
    // Prepares the overlay when needed and moves the object under its canvas, keeping its world position.
    void SetTipsCanvasAsParent(engine::GameObject* tipsTrans);

    // Prepares the overlay: the object "TipsManager" (made and kept alive when there is none, with an overlay
    // canvas at DefaultLayerOrder, a canvas scaler and a graphic raycaster) and the template, loaded when
    // none is held. A template without its root image, layout rectangle, content-size fitter and animation
    // player, or without the text widget of "TextTips", counts as missing.
    void InitTipsManager();
    // Stacks a toast that is ready to show: the oldest goes at once when tipsLimit are showing; then from the
    // newest to the oldest each slides to finalPos raised by the heights and intervals of the newer ones.
    void ShowTips(engine::GameObject* tipsObject);
    // Forgets the toast (its component destroys the object).
    void DestroyTips(engine::GameObject* tipsObject);

private:
    int _defaultLayerOrder = 10000;
};

}  // namespace KVPublic::UI
