/*
 * Delivers a UI event's template-authored calls to their targets and hooks the UI into the engine.
 * UiEvent::Invoke turns a single argument into text and hands it to RunPersistent, which looks up
 * each target at that moment and sends it the named message. Install adds the UI's two per-frame
 * Draw steps and registers the component types, so it has to run before templates that name those
 * types are used.
 */
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImGui.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {

void detail::RunPersistent(const std::vector<PersistentCall>& calls, const std::string* value) {
    // A called method may change the event it came from, for example through RemoveAllListeners,
    // which clears this very list; looping over a copy keeps the iteration valid.
    std::vector<PersistentCall> snapshot = calls;
    for (const PersistentCall& c : snapshot) {
        if (c.method.empty()) continue;
        GameObject* target = c.target.get();
        if (!target) {
            log::Warning("UI event: the target of the call " + c.method + " is missing");
            continue;
        }
        // `value` is null for events that do not carry exactly one argument, and the authored
        // argument is then sent even with passValue set. A bool event raised with true sends
        // "true" when passValue is set.
        const std::string& arg = c.passValue && value ? *value : c.argument;
        log::Guard("UI event " + c.method, [&] {
            if (!target->SendMessage(c.method, arg))
                log::Warning("UI event: " + target->Path() + " has no method " + c.method);
        });
    }
}

void Install() {
    AddStandingSystem("ui canvases", SystemPhase::Draw, SystemOrder::kCanvases, [] { UpdateCanvases(); });
    AddStandingSystem("immediate-mode pass", SystemPhase::Draw, SystemOrder::kImmediateMode,
                      [] { imgui::RunPass(); });
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<CanvasScaler>();
    RegisterComponent<CanvasGroup>();
    RegisterComponent<CanvasRenderer>();
    RegisterComponent<GraphicRaycaster>();
    RegisterComponent<Image>();
    RegisterComponent<RawImage>();
    RegisterComponent<Text>();
    RegisterComponent<Mask>();
    RegisterComponent<RectMask2D>();
    RegisterComponent<SpriteRenderer>();
    RegisterComponent<Selectable>();
    RegisterComponent<Button>();
    RegisterComponent<Toggle>();
    RegisterComponent<ToggleGroup>();
    RegisterComponent<InputField>();
    RegisterComponent<Dropdown>();
    RegisterComponent<Slider>();
    RegisterComponent<ScrollRect>();
    RegisterComponent<LayoutElement>();
    RegisterComponent<HorizontalLayoutGroup>();
    RegisterComponent<VerticalLayoutGroup>();
    RegisterComponent<ContentSizeFitter>();
    RegisterComponent<EventSystem>();
    RegisterComponent<EventTrigger>();
}

}  // namespace engine::ui
