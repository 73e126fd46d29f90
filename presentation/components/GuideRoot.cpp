/*
 * Looks up the canvas and the root rectangle by scene path and uses them to convert screen points
 * into the root's local space. ToRoot depends on what Find stored, so Find has to succeed first.
 */
#include "presentation/components/GuideRoot.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Guide {

bool GuideRoot::Find(std::string& why) {
    engine::GameObject* canvasObject = engine::scene::Find("UI/UICanvas");
    canvas = canvasObject ? canvasObject->GetComponent<engine::ui::Canvas>() : nullptr;
    engine::GameObject* rootObject = engine::scene::Find("UI/UICanvas/UIRoot");
    root = rootObject ? engine::ui::RectTransform::Of(*rootObject) : nullptr;
    // Tested from the canvas object inwards, so `why` names the first thing missing: with both
    // objects absent it mentions just the canvas. On success `why` is left as it was.
    if (!canvasObject)
        why = "\"UI/UICanvas\" not found";
    else if (!canvas)
        why = "\"UI/UICanvas\" has no canvas";
    else if (!rootObject)
        why = "\"UI/UICanvas/UIRoot\" not found";
    else if (!root)
        why = "\"UI/UICanvas/UIRoot\" has no layout rectangle";
    else
        return true;
    return false;
}

bool GuideRoot::ToRoot(engine::Vec2 screen, engine::Vec2& local) const {
    if (!canvas || !root) return false;
    return engine::ui::ScreenPointToLocalPointInRectangle(*root, screen, canvas->worldCamera.get(), local);
}

}  // namespace Guide
