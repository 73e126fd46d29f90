#pragma once
// Widgets a user operates: the selectable base (interactable flag, state transitions), buttons, toggles and
// toggle groups. Setting a value notifies only when it changes; each value has a silent setter.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    enum class Navigation { None, Horizontal, Vertical, Automatic, Explicit };

    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
        Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
        Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
        Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
        float colorMultiplier = 1;
        float fadeDuration = 0.1f;
        void Reflect(FieldVisitor& v);
    };
    struct SpriteState {
        Ref<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
        void Reflect(FieldVisitor& v);
    };
    // Trigger names sent to an animator on the object (engine message "SetTrigger" with the name).
    struct AnimationTriggers {
        std::string normalTrigger = "Normal";
        std::string highlightedTrigger = "Highlighted";
        std::string pressedTrigger = "Pressed";
        std::string selectedTrigger = "Selected";
        std::string disabledTrigger = "Disabled";
        void Reflect(FieldVisitor& v);
    };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    AnimationTriggers animationTriggers;
    Navigation navigation = Navigation::Automatic;
    // The graphic the transition acts on; the object's own graphic when none is set at creation.
    Ref<Graphic> targetGraphic;

    bool Interactable() const { return m_interactable; }
    void Interactable(bool on);
    // The own flag and the interactable flag of every canvas group above (up to one that ignores its
    // parents).
    bool IsInteractable() const;
    // Enabled and on an active object.
    bool IsActive() const { return IsActiveAndEnabled(); }
    // The target graphic (the object's own graphic while none is set), and that graphic when it is an image.
    Graphic* Target() const;
    Image* GetImage() const;
    SelectionState CurrentSelectionState() const;
    // Every animation trigger the transitions fired, oldest first (record for tests).
    const std::vector<std::string>& TriggersFired() const { return m_triggers; }
    // Makes this the current event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData&) override {}

    void Reflect(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void Evaluate(bool instant = false);
    virtual void DoStateTransition(SelectionState state, bool instant);

    bool m_pointerInside = false;
    bool m_pointerDown = false;
    bool m_hasSelection = false;

private:
    bool m_interactable = true;
    std::vector<std::string> m_triggers;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    UiEvent<> onClick;

    // What a click does: the handlers run (over a snapshot) unless the button is inactive in the tree,
    // disabled or not interactable.
    void Press();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void Reflect(FieldVisitor& v) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    enum class ToggleTransition { None, Fade };
    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // Shown while on (its alpha follows the value).
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return m_isOn; }
    // Notifies (after the group has turned the others off) only when the value changes. In a group that does
    // not allow switching off, the last toggle that is on stays on.
    void IsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* Group() const { return m_group.get(); }
    void Group(ToggleGroup* group);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Set(bool on, bool notify);
    void InternalToggle();
    void PlayEffect();
    Ref<ToggleGroup> m_group;
    bool m_isOn = false;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Turns every other toggle of the group off (notifying them when `notify`).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    void Reflect(FieldVisitor& v) override;

protected:
    // A group that does not allow switching off starts with its first toggle on when none is.
    void OnFirstFrame() override;

private:
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine::ui
