/*
 * Drives the look and behaviour of selectable controls. Pointer and selection events set flags,
 * Evaluate reduces them to one state, and DoStateTransition shows that state as a tint, a sprite
 * or an animation trigger. Button and Toggle add click and submit handling on top, and their
 * activation is refused while the control is inactive or not interactable. Toggles register with
 * their group while enabled, and the group's list is what keeps at most one of them on when a
 * value is set; Toggle and ToggleGroup call each other to do so.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// ---------------------------------------------------------------- Selectable

void Selectable::ColorBlock::Reflect(FieldVisitor& v) {
    v.Field("normalColor", normalColor);
    v.Field("highlightedColor", highlightedColor);
    v.Field("pressedColor", pressedColor);
    v.Field("selectedColor", selectedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("colorMultiplier", colorMultiplier);
    v.Field("fadeDuration", fadeDuration);
}

void Selectable::SpriteState::Reflect(FieldVisitor& v) {
    v.Field("highlightedSprite", highlightedSprite);
    v.Field("pressedSprite", pressedSprite);
    v.Field("selectedSprite", selectedSprite);
    v.Field("disabledSprite", disabledSprite);
}

void Selectable::AnimationTriggers::Reflect(FieldVisitor& v) {
    v.Field("normalTrigger", normalTrigger);
    v.Field("highlightedTrigger", highlightedTrigger);
    v.Field("pressedTrigger", pressedTrigger);
    v.Field("selectedTrigger", selectedTrigger);
    v.Field("disabledTrigger", disabledTrigger);
}

// The flag is stored before the selection is dropped, so the transition run by the deselect
// already sees the control as disabled.
void Selectable::Interactable(bool on) {
    if (m_interactable == on) return;
    m_interactable = on;
    // A control that stops being interactable loses the selection (the deselect runs the transition).
    if (!on && m_hasSelection)
        if (EventSystem* es = EventSystem::Current();
            es && es->CurrentSelectedGameObject() == &Owner() && !es->AlreadySelecting()) {
            es->SetSelectedGameObject(nullptr);
            // OnDeselect cleared the flag and has already evaluated, so a second pass would fire
            // the disabled trigger twice. If the flag is still set, the evaluation below is still
            // needed.
            if (!m_hasSelection) return;
        }
    Evaluate();
}

// The walk starts at the control's own object and goes up. Disabled groups are skipped.
bool Selectable::IsInteractable() const {
    if (!m_interactable) return false;
    for (const GameObject* o = &Owner(); o; o = o->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            if (!g->interactable) return false;
            // Takes effect after the inner loop, so the other groups on the same object still
            // count, and a group that is itself not interactable blocks the control even if it
            // ignores its parents.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

Graphic* Selectable::Target() const {
    return targetGraphic ? targetGraphic.get() : GetComponent<Graphic>();
}

// Null when there is no target or the target is some other kind of graphic.
Image* Selectable::GetImage() const {
    return dynamic_cast<Image*>(Target());
}

// The order of the tests is the priority. A held control stays pressed when the pointer leaves it,
// and a selected one does not turn highlighted when the pointer enters.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_pointerDown) return SelectionState::Pressed;
    if (m_hasSelection) return SelectionState::Selected;
    if (m_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// Does nothing without an event system or while a selection change is under way. The selection
// flag is not set here but in OnSelect.
void Selectable::Select() {
    if (EventSystem* es = EventSystem::Current(); es && !es->AlreadySelecting())
        es->SetSelectedGameObject(&Owner());
}

// An inactive control is left alone; OnEnabled evaluates again. There is no comparison with the
// previous state, so evaluating the same state twice sends its animation trigger twice.
void Selectable::Evaluate(bool instant) {
    if (!IsActive()) return;
    DoStateTransition(CurrentSelectionState(), instant);
}

// Works in two steps: the state picks a tint, a sprite and a trigger, then the transition kind
// uses one of them. The state is a parameter so that a caller can show one the flags do not
// describe, as Button::OnSubmit does.
void Selectable::DoStateTransition(SelectionState state, bool instant) {
    Color tint = colors.normalColor;
    // Stays null for the normal state, so a sprite swap then clears the override left by an
    // earlier state.
    Sprite* sprite = nullptr;
    const std::string* trigger = &animationTriggers.normalTrigger;
    switch (state) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            sprite = spriteState.highlightedSprite.get();
            trigger = &animationTriggers.highlightedTrigger;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            sprite = spriteState.pressedSprite.get();
            trigger = &animationTriggers.pressedTrigger;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            sprite = spriteState.selectedSprite.get();
            trigger = &animationTriggers.selectedTrigger;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            sprite = spriteState.disabledSprite.get();
            trigger = &animationTriggers.disabledTrigger;
            break;
    }
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint:
            if (Graphic* g = Target()) {
                // Scales alpha as well as colour: a disabled alpha of 0.5 with a multiplier of 2
                // becomes 1.
                float m = colors.colorMultiplier;
                g->CrossFadeColor({tint.r * m, tint.g * m, tint.b * m, tint.a * m},
                                  instant ? 0 : colors.fadeDuration, true, true);
            }
            break;
        case Transition::SpriteSwap:
            if (Image* img = GetImage()) img->overrideSprite = sprite;
            break;
        case Transition::Animation:
            // An empty name means no trigger for this state; nothing is recorded or sent.
            if (!trigger->empty()) {
                m_triggers.push_back(*trigger);
                Owner().SendMessage("SetTrigger", *trigger);
            }
            break;
    }
}

void Selectable::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// The selection may already point at this object, and OnDisabled cleared the flag, so it is read
// back from the event system. The instant transition avoids a fade from an outdated look.
void Selectable::OnEnabled() {
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelectedGameObject() == &Owner())
        m_hasSelection = true;
    Evaluate(true);
}

// A disabled control may miss the matching release, exit or deselect, so no flag is carried over
// to the next enable.
void Selectable::OnDisabled() {
    m_pointerDown = m_pointerInside = m_hasSelection = false;
}

// Selection comes before the pressed flag, so a transition run by OnSelect shows the selected
// state and the last one shows the pressed state. The flag is set even when the control is not
// interactable; the state is then still disabled.
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable() && navigation != Navigation::None)
        if (EventSystem* es = EventSystem::Current(); es && !es->AlreadySelecting())
            es->SetSelectedGameObject(&Owner(), &e);
    m_pointerDown = true;
    Evaluate();
}

// The state falls back to whatever remains: selected, else highlighted if the pointer is inside,
// else normal.
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    m_pointerDown = false;
    Evaluate();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    Evaluate();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_pointerInside = false;
    Evaluate();
}

void Selectable::OnSelect(BaseEventData&) {
    m_hasSelection = true;
    Evaluate();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_hasSelection = false;
    Evaluate();
}

// Reads and writes the interactable flag directly, without the setter's deselect or transition.
// Pointer and selection flags are runtime state and are left out.
void Selectable::Reflect(FieldVisitor& v) {
    v.Field("interactable", m_interactable);
    v.Field("transition", transition);
    v.Field("colors", colors);
    v.Field("spriteState", spriteState);
    v.Field("animationTriggers", animationTriggers);
    v.Field("navigation", navigation);
    v.Field("targetGraphic", targetGraphic);
}

// ---------------------------------------------------------------- Button

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

// A submit has no pointer press or release, so the pressed look is requested directly and Evaluate
// afterwards returns to the real state, including any change the click handlers made. The check
// comes first so that a blocked button never looks pressed.
void Button::OnSubmit(BaseEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(SelectionState::Pressed, false);
    Press();
    Evaluate();
}

void Button::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("onClick", onClick.persistent);
}

// ---------------------------------------------------------------- Toggle

void Toggle::Group(ToggleGroup* group) {
    // Returning early also avoids turning the other toggles off again. While the toggle is
    // inactive just the reference changes, and OnEnabled does the registering.
    if (m_group.get() == group) return;
    if (m_group && IsActive()) m_group->UnregisterToggle(this);
    m_group = group;
    if (group && IsActive()) {
        group->RegisterToggle(this);
        // A toggle that joins while on wins over the group's current one.
        if (m_isOn) group->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    bool old = m_isOn;
    if (old == on) return;
    // Stored before the group is consulted: the toggles being turned off must find this one on, or
    // the group would switch them back on.
    m_isOn = on;
    if (m_group && m_group->IsActiveAndEnabled() && IsActive()) {
        // Example: A is the last one on and is set to off. No toggle in the group is on and
        // switching off is not allowed, so A goes back to on. If B is turned on instead, A is
        // turned off and stays off because B already counts as on.
        if (m_isOn || (!m_group->AnyTogglesOn() && !m_group->allowSwitchOff)) {
            m_isOn = true;
            m_group->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect();
    // Compares with the old value because the group may have restored it; in that case no event is
    // sent.
    if (notify && m_isOn != old) onValueChanged.Invoke(m_isOn);
}

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    IsOn(!m_isOn);
}

// The fade takes 0.1, or no time when the toggle transition is None.
void Toggle::PlayEffect() {
    if (!graphic) return;
    graphic->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, toggleTransition == ToggleTransition::None ? 0 : 0.1f,
                            true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

void Toggle::OnEnabled() {
    Selectable::OnEnabled();
    if (m_group) m_group->RegisterToggle(this);
    // Brings the graphic in line with a value that Reflect may have stored without going through
    // Set.
    PlayEffect();
}

// Leaving the group first means a disabled toggle no longer counts in AnyTogglesOn.
void Toggle::OnDisabled() {
    if (m_group) m_group->UnregisterToggle(this);
    Selectable::OnDisabled();
}

// The value and the group are stored directly, bypassing Set and Group, so no event is sent and no
// registration happens here.
void Toggle::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("isOn", m_isOn);
    v.Field("toggleTransition", toggleTransition);
    v.Field("graphic", graphic);
    v.Field("group", m_group);
    v.Field("onValueChanged", onValueChanged.persistent);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Iterates over a copy, because value handlers may enable, disable or regroup toggles and so
    // change the list.
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(m_toggles)) {
        if (!t || t.get() == toggle) continue;
        if (notify)
            t->IsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

// Safe to repeat for the same toggle; the list holds no duplicates, and its order is the order of
// registration.
void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (const auto& t : m_toggles)
        if (t.get() == toggle) return;
    m_toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also drops entries whose reference has become empty.
    std::erase_if(m_toggles, [&](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& t : m_toggles)
        if (t && t->IsOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : m_toggles)
        if (t && t->IsOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Without this, Set would put the last toggle back on. The handlers called in the loop see the
    // group in this temporary state, and the earlier value is restored at the end.
    allowSwitchOff = true;
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(m_toggles)) {
        if (!t) continue;
        if (notify)
            t->IsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = old;
}

// Picks the first active toggle in registration order.
void ToggleGroup::OnFirstFrame() {
    if (allowSwitchOff || AnyTogglesOn()) return;
    for (const auto& t : m_toggles)
        if (t && t->IsActive()) {
            // Notifies like any other change. The return straight after keeps the loop from going
            // on over a list that the handlers may have altered.
            t->IsOn(true);
            return;
        }
}

// The members are not part of the fields; the toggles hold the group reference and fill the list
// when they are enabled.
void ToggleGroup::Reflect(FieldVisitor& v) {
    v.Field("allowSwitchOff", allowSwitchOff);
}

}  // namespace engine::ui
