/*
 * Turns touches, mouse and keys into handler calls on UI objects. The frame step first updates the
 * selected object, then feeds pointers through ProcessPointer, which finds the object hit and runs
 * press, release, hover, drag and scroll in that order, and last sends submit, cancel and move to
 * the selection. Each pointer id keeps one record in m_pointers, through which these steps hand
 * state to one another. Handlers may disable or destroy the event system, so it is checked again
 * between steps. A second part maps an EventKind chosen at run time to the matching handler
 * interface.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/Player.h"
#include "engine/gfx/Camera.h"
#include "engine/input/Input.h"

namespace engine::ui {

namespace {

// Indexed by the numeric value of EventKind, so the names must stand in the order of the enum. The
// assertion below compares the counts and would not notice two swapped names.
constexpr std::string_view kKindNames[] = {"OnPointerEnter",
                                           "OnPointerExit",
                                           "OnDrag",
                                           "OnDrop",
                                           "OnPointerDown",
                                           "OnPointerUp",
                                           "OnPointerClick",
                                           "OnSelect",
                                           "OnDeselect",
                                           "OnScroll",
                                           "OnMove",
                                           "OnUpdateSelected",
                                           "OnInitializePotentialDrag",
                                           "OnBeginDrag",
                                           "OnEndDrag",
                                           "OnSubmit",
                                           "OnCancel"};
static_assert(std::size(kKindNames) == static_cast<size_t>(EventKind::Count));

// Event systems enabled on active objects, in the order they were enabled.
std::vector<EventSystem*>& Systems() {
    // The vector is allocated and not freed, so it outlives objects with static lifetime that may
    // still unregister at exit.
    static std::vector<EventSystem*>* s = new std::vector<EventSystem*>();
    return *s;
}

// Unscaled time keeps the double-click interval independent of the game's time scale. Without a
// player the clock stands at 0.
double Now() {
    Player* p = Player::Current();
    return p ? p->GetTime().unscaledTime : 0.0;
}

// The objects of a chain, from `o` up to the root.
bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* o) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

// Returns the nearest object that holds both, which may be a or b itself. Null for separate trees
// or a missing object, and EnterExit then treats the whole chain as left or entered.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (GameObject* x = a; x; x = x->Parent())
        if (IsAncestorOrSelf(x, b)) return x;
    return nullptr;
}

PointerEventData& AsPointer(BaseEventData& d, EventKind kind) {
    auto* p = dynamic_cast<PointerEventData*>(&d);
    if (!p) throw ArgumentError(std::string(EventKindName(kind)) + " needs a pointer event record");
    return *p;
}

AxisEventData& AsAxis(BaseEventData& d) {
    auto* p = dynamic_cast<AxisEventData*>(&d);
    if (!p) throw ArgumentError("OnMove needs an axis event record");
    return *p;
}

}  // namespace

std::string_view EventKindName(EventKind kind) {
    auto i = static_cast<size_t>(kind);
    return i < std::size(kKindNames) ? kKindNames[i] : std::string_view("?");
}

GameObject* BaseEventData::SelectedObject() const {
    return eventSystem ? eventSystem->CurrentSelectedGameObject() : nullptr;
}

Camera* PointerEventData::PressEventCamera() const {
    return pointerPressRaycast.canvas ? pointerPressRaycast.canvas->EventCamera() : nullptr;
}

Camera* PointerEventData::EnterEventCamera() const {
    return pointerCurrentRaycast.canvas ? pointerCurrentRaycast.canvas->EventCamera() : nullptr;
}

// ---------------------------------------------------------------- delivery by kind

void events::detail::ReportHandlerException(const Component* c, std::string_view kind) {
    std::string where = (c ? c->SimpleName() : std::string("?")) + "." + std::string(kind) + ": ";
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // inside a catch block; elsewhere a bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        log::Exception(where + e.what());
    } catch (...) {
        log::Exception(where + "unknown exception");
    }
}

namespace {

// Calls `fn` with the handler type of the kind.
template <class F>
decltype(auto) WithKind(EventKind kind, F&& fn) {
    // The null pointer carries a type and is not dereferenced. The return type is deduced, so fn
    // must return the same type for each interface.
    switch (kind) {
        case EventKind::PointerEnter:
            return fn(static_cast<IPointerEnterHandler*>(nullptr));
        case EventKind::PointerExit:
            return fn(static_cast<IPointerExitHandler*>(nullptr));
        case EventKind::Drag:
            return fn(static_cast<IDragHandler*>(nullptr));
        case EventKind::Drop:
            return fn(static_cast<IDropHandler*>(nullptr));
        case EventKind::PointerDown:
            return fn(static_cast<IPointerDownHandler*>(nullptr));
        case EventKind::PointerUp:
            return fn(static_cast<IPointerUpHandler*>(nullptr));
        case EventKind::PointerClick:
            return fn(static_cast<IPointerClickHandler*>(nullptr));
        case EventKind::Select:
            return fn(static_cast<ISelectHandler*>(nullptr));
        case EventKind::Deselect:
            return fn(static_cast<IDeselectHandler*>(nullptr));
        case EventKind::Scroll:
            return fn(static_cast<IScrollHandler*>(nullptr));
        case EventKind::Move:
            return fn(static_cast<IMoveHandler*>(nullptr));
        case EventKind::UpdateSelected:
            return fn(static_cast<IUpdateSelectedHandler*>(nullptr));
        case EventKind::InitializePotentialDrag:
            return fn(static_cast<IInitializePotentialDragHandler*>(nullptr));
        case EventKind::BeginDrag:
            return fn(static_cast<IBeginDragHandler*>(nullptr));
        case EventKind::EndDrag:
            return fn(static_cast<IEndDragHandler*>(nullptr));
        case EventKind::Submit:
            return fn(static_cast<ISubmitHandler*>(nullptr));
        case EventKind::Cancel:
            return fn(static_cast<ICancelHandler*>(nullptr));
        case EventKind::Count:
            break;
    }
    throw ArgumentError("not an event kind");
}

// The call of the kind's handler with the record.
void Call(IPointerEnterHandler& h, BaseEventData& d) {
    // These overloads let the generic lambdas below pick the method from the handler type; pointer
    // and axis kinds also narrow the record.
    h.OnPointerEnter(AsPointer(d, EventKind::PointerEnter));
}
void Call(IPointerExitHandler& h, BaseEventData& d) {
    h.OnPointerExit(AsPointer(d, EventKind::PointerExit));
}
void Call(IDragHandler& h, BaseEventData& d) {
    h.OnDrag(AsPointer(d, EventKind::Drag));
}
void Call(IDropHandler& h, BaseEventData& d) {
    h.OnDrop(AsPointer(d, EventKind::Drop));
}
void Call(IPointerDownHandler& h, BaseEventData& d) {
    h.OnPointerDown(AsPointer(d, EventKind::PointerDown));
}
void Call(IPointerUpHandler& h, BaseEventData& d) {
    h.OnPointerUp(AsPointer(d, EventKind::PointerUp));
}
void Call(IPointerClickHandler& h, BaseEventData& d) {
    h.OnPointerClick(AsPointer(d, EventKind::PointerClick));
}
void Call(ISelectHandler& h, BaseEventData& d) {
    h.OnSelect(d);
}
void Call(IDeselectHandler& h, BaseEventData& d) {
    h.OnDeselect(d);
}
void Call(IScrollHandler& h, BaseEventData& d) {
    h.OnScroll(AsPointer(d, EventKind::Scroll));
}
void Call(IMoveHandler& h, BaseEventData& d) {
    h.OnMove(AsAxis(d));
}
void Call(IUpdateSelectedHandler& h, BaseEventData& d) {
    h.OnUpdateSelected(d);
}
void Call(IInitializePotentialDragHandler& h, BaseEventData& d) {
    h.OnInitializePotentialDrag(AsPointer(d, EventKind::InitializePotentialDrag));
}
void Call(IBeginDragHandler& h, BaseEventData& d) {
    h.OnBeginDrag(AsPointer(d, EventKind::BeginDrag));
}
void Call(IEndDragHandler& h, BaseEventData& d) {
    h.OnEndDrag(AsPointer(d, EventKind::EndDrag));
}
void Call(ISubmitHandler& h, BaseEventData& d) {
    h.OnSubmit(d);
}
void Call(ICancelHandler& h, BaseEventData& d) {
    h.OnCancel(d);
}

// Runs before delivery, so a wrong record throws even when the target has no handler of that kind.
void CheckRecord(EventKind kind, BaseEventData& d) {
    switch (kind) {
        case EventKind::Move:
            AsAxis(d);
            break;
        case EventKind::Select:
        case EventKind::Deselect:
        case EventKind::UpdateSelected:
        case EventKind::Submit:
        case EventKind::Cancel:
            break;
        // Kinds not listed above need a pointer record, and so would a newly added kind until it
        // gets a case.
        default:
            AsPointer(d, kind);
            break;
    }
}

}  // namespace

bool events::Execute(GameObject* target, EventKind kind, BaseEventData& data) {
    CheckRecord(kind, data);
    return WithKind(kind, [&](auto* tag) {
        using H = std::remove_pointer_t<decltype(tag)>;
        return events::Execute<H>(target, EventKindName(kind), [&](H& h) { Call(h, data); });
    });
}

GameObject* events::ExecuteHierarchy(GameObject* root, EventKind kind, BaseEventData& data) {
    CheckRecord(kind, data);
    return WithKind(kind, [&](auto* tag) {
        using H = std::remove_pointer_t<decltype(tag)>;
        return events::ExecuteHierarchy<H>(root, EventKindName(kind), [&](H& h) { Call(h, data); });
    });
}

bool events::CanHandle(const GameObject& o, EventKind kind) {
    return WithKind(kind,
                    [&](auto* tag) { return events::CanHandle<std::remove_pointer_t<decltype(tag)>>(o); });
}

GameObject* events::GetEventHandler(GameObject* o, EventKind kind) {
    return WithKind(
        kind, [&](auto* tag) { return events::GetEventHandler<std::remove_pointer_t<decltype(tag)>>(o); });
}

// ---------------------------------------------------------------- EventSystem

EventSystem* EventSystem::Current() {
    // The earliest enabled system wins; when it is disabled, the next one in line takes over.
    for (EventSystem* s : Systems())
        if (s->IsActiveAndEnabled()) return s;
    return nullptr;
}

void EventSystem::OnEnabled() {
    auto& s = Systems();
    if (std::find(s.begin(), s.end(), this) == s.end()) s.push_back(this);
}

void EventSystem::OnDisabled() {
    std::erase(Systems(), this);
    // A pointer's press or hover does not survive a deactivation; nothing is sent.
    m_pointers.clear();
}

void EventSystem::OnFirstFrame() {
    if (firstSelectedGameObject && !m_selected) SetSelectedGameObject(firstSelectedGameObject.get());
}

void EventSystem::SetSelectedGameObject(GameObject* object, BaseEventData* data) {
    // OnDeselect and OnSelect handlers run with m_selecting set, so a selection change from inside
    // them is refused instead of nesting.
    if (m_selecting) {
        log::Error("Attempting to select " + (object ? object->Name() : std::string("nothing")) +
                   " while already selecting an object.");
        return;
    }
    if (object == m_selected.get()) return;
    BaseEventData own;
    own.eventSystem = this;
    BaseEventData& d = data ? *data : own;
    m_selecting = true;
    // The old object gets OnDeselect while m_selected still names it, and the new one gets
    // OnSelect once m_selected has moved on.
    GameObject* old = m_selected.get();
    events::Execute<IDeselectHandler>(old, "OnDeselect", [&](IDeselectHandler& h) { h.OnDeselect(d); });
    m_selected = object;
    events::Execute<ISelectHandler>(object, "OnSelect", [&](ISelectHandler& h) { h.OnSelect(d); });
    m_selecting = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it != m_pointers.end() && it->second->pointerEnter.get() != nullptr;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : it->second.get();
}

void EventSystem::DeselectIfChanged(GameObject* current, BaseEventData& d) {
    // Pressing a label inside the selected button finds the button as handler and keeps the
    // selection; pressing elsewhere clears it. The new object is not selected here; that is left
    // to its handlers.
    GameObject* handler = events::GetEventHandler<ISelectHandler>(current);
    if (handler != m_selected.get()) SetSelectedGameObject(nullptr, &d);
}

void EventSystem::EnterExit(PointerEventData& d, GameObject* current) {
    if (!current || !d.pointerEnter) {
        // The list is moved out before the calls, so handlers that cause another hover change
        // cannot disturb the loop.
        std::vector<Ref<GameObject>> hovered = std::move(d.hovered);
        d.hovered.clear();
        for (const auto& h : hovered)
            events::Execute<IPointerExitHandler>(h.get(), "OnPointerExit",
                                                 [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        if (!current) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.get() == current) return;
    Ref<GameObject> keep(current);
    // Shared ancestors stay hovered: moving from Panel/A to Panel/B sends an exit to A and an
    // enter to B, and nothing to Panel.
    GameObject* common = CommonRoot(d.pointerEnter.get(), current);
    if (GameObject* old = d.pointerEnter.get()) {
        // The chain is collected first, since a handler may move or destroy objects and so change
        // the parents.
        std::vector<Ref<GameObject>> chain;
        for (GameObject* t = old; t && t != common; t = t->Parent())
            chain.emplace_back(t);
        for (const auto& t : chain) {
            events::Execute<IPointerExitHandler>(t.get(), "OnPointerExit",
                                                 [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
            std::erase(d.hovered, t);
        }
    }
    if (!keep) {
        d.pointerEnter = nullptr;
        return;
    }
    d.pointerEnter = keep;
    std::vector<Ref<GameObject>> chain;
    for (GameObject* t = keep.get(); t && t != common; t = t->Parent())
        chain.emplace_back(t);
    for (const auto& t : chain) {
        events::Execute<IPointerEnterHandler>(t.get(), "OnPointerEnter",
                                              [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
        if (t) d.hovered.push_back(t);
    }
}

void EventSystem::Press(PointerEventData& d, GameObject* current) {
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    Ref<GameObject> hit(current);
    // Runs before OnPointerDown, so that a handler can select its own object without the press
    // clearing it again.
    DeselectIfChanged(current, d);
    if (d.pointerEnter.get() != hit.get()) EnterExit(d, hit.get());
    GameObject* pressed = events::ExecuteHierarchy<IPointerDownHandler>(
        hit.get(), "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles clicks but not presses still has to become pointerPress, or Release
    // could not match the click to it.
    if (!pressed) pressed = events::GetEventHandler<IPointerClickHandler>(hit.get());
    double now = Now();
    if (pressed && pressed == d.lastPress.get()) {
        // Presses of the same object at 1.0, 1.2 and 1.6 seconds count 1, 2 and then 1, as the
        // last gap is 0.4. lastPress is set when the earlier press ends.
        d.clickCount = now - d.clickTime < 0.3 ? d.clickCount + 1 : 1;
    } else {
        d.clickCount = 1;
    }
    d.clickTime = now;
    d.pointerPress = pressed;
    d.rawPointerPress = hit;
    // The drag target may be a different object from the pressed one, such as a scrolling panel
    // around a button.
    d.pointerDrag = events::GetEventHandler<IDragHandler>(hit.get());
    // Sent at press time, before dragging, which lets the handler switch off useDragThreshold and
    // have the drag start on the first movement.
    if (d.pointerDrag)
        events::Execute<IInitializePotentialDragHandler>(
            d.pointerDrag.get(), "OnInitializePotentialDrag",
            [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Release(PointerEventData& d, GameObject* current) {
    Ref<GameObject> hit(current);
    events::Execute<IPointerUpHandler>(d.pointerPress.get(), "OnPointerUp",
                                       [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickHandler = events::GetEventHandler<IPointerClickHandler>(hit.get());
    // A click needs the release to reach the same object as the press, so sliding off a button
    // cancels it. During a drag without a due click, a drop is sent to what lies under the
    // pointer, not to the dragged object.
    if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick) {
        events::Execute<IPointerClickHandler>(d.pointerPress.get(), "OnPointerClick",
                                              [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    } else if (d.pointerDrag && d.dragging) {
        events::ExecuteHierarchy<IDropHandler>(hit.get(), "OnDrop", [&](IDropHandler& h) { h.OnDrop(d); });
    }
    d.eligibleForClick = false;
    // Kept for the click count of the next press; a press on nothing leaves the earlier object in
    // place.
    if (d.pointerPress) d.lastPress = d.pointerPress;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    if (d.pointerDrag && d.dragging)
        events::Execute<IEndDragHandler>(d.pointerDrag.get(), "OnEndDrag",
                                         [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag = nullptr;
    if (hit.get() != d.pointerEnter.get()) {
        // Going through null first sends exits to the whole old chain, shared ancestors included,
        // before the new chain is entered.
        EnterExit(d, nullptr);
        EnterExit(d, hit.get());
    }
}

void EventSystem::Drag(PointerEventData& d) {
    if (!d.pointerDrag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, a total move of (6, 8) gives
        // 100 against 100 and starts the drag.
        if (!d.useDragThreshold || (d.pressPosition - d.position).SqrMagnitude() >= threshold * threshold) {
            events::Execute<IBeginDragHandler>(d.pointerDrag.get(), "OnBeginDrag",
                                               [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // When a panel is dragged by a button inside it, the button gets its OnPointerUp now and loses
    // its click. If both are one object, the press stays and a release over it still counts as a
    // click.
    if (d.pointerPress.get() != d.pointerDrag.get()) {
        events::Execute<IPointerUpHandler>(d.pointerPress.get(), "OnPointerUp",
                                           [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        if (d.pointerPress) d.lastPress = d.pointerPress;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    events::Execute<IDragHandler>(d.pointerDrag.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::ProcessPointer(const PointerInput& in) {
    if (!IsActiveAndEnabled()) return;
    Ref<EventSystem> self(this);
    std::shared_ptr<PointerEventData>& slot = m_pointers[in.pointerId];
    bool fresh = !slot;
    if (fresh) slot = std::make_shared<PointerEventData>();
    // A handler may clear or erase the map entry, by disabling the system for example; this copy
    // keeps the record alive until the end of the call.
    std::shared_ptr<PointerEventData> keep = slot;
    PointerEventData& d = *keep;
    if (fresh) {
        d.pointerId = in.pointerId;
        // A new pointer starts at its own position, so its first delta is zero instead of a jump
        // from the origin.
        d.position = in.position;
    }
    d.eventSystem = this;
    d.used = false;
    d.button = in.button;
    d.delta = in.position - d.position;
    d.position = in.position;
    d.scrollDelta = in.scroll;
    std::vector<RaycastResult> hits = ui::RaycastAll(d.position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    Ref<GameObject> current = d.pointerCurrentRaycast.gameObject;

    // A handler may disable the event system or destroy it; stop as soon as it is gone.
    auto alive = [&] { return self && self->IsActiveAndEnabled(); };
    // Press comes before release, so a tap that begins and ends in one input still gives a full
    // click.
    if (in.pressed) Press(d, current.get());
    if (!alive()) return;
    if (in.released) Release(d, current.get());
    if (!alive()) return;
    EnterExit(d, current.get());
    if (!alive()) return;
    Drag(d);
    if (!alive()) return;
    if (d.IsScrolling()) {
        GameObject* handler = events::GetEventHandler<IScrollHandler>(current.get());
        events::ExecuteHierarchy<IScrollHandler>(handler, "OnScroll",
                                                 [&](IScrollHandler& h) { h.OnScroll(d); });
    }
}

void EventSystem::RemovePointer(int pointerId) {
    auto it = m_pointers.find(pointerId);
    if (it == m_pointers.end()) return;
    // The record is held here and leaves the map first, so exit handlers already find the pointer
    // gone. No OnPointerUp is sent.
    std::shared_ptr<PointerEventData> d = it->second;
    m_pointers.erase(it);
    EnterExit(*d, nullptr);
}

bool EventSystem::SendSubmit() {
    if (!IsActiveAndEnabled() || !m_selected) return false;
    BaseEventData d;
    d.eventSystem = this;
    // The true returned below means that there was a selection to send to, not that a handler took
    // it.
    events::Execute<ISubmitHandler>(m_selected.get(), "OnSubmit", [&](ISubmitHandler& h) { h.OnSubmit(d); });
    return true;
}

bool EventSystem::SendCancel() {
    if (!IsActiveAndEnabled() || !m_selected) return false;
    BaseEventData d;
    d.eventSystem = this;
    events::Execute<ICancelHandler>(m_selected.get(), "OnCancel", [&](ICancelHandler& h) { h.OnCancel(d); });
    return true;
}

bool EventSystem::SendMove(Vec2 v) {
    if (!IsActiveAndEnabled() || !m_selected) return false;
    AxisEventData d;
    d.eventSystem = this;
    d.moveVector = v;
    // The larger axis decides: (0.5, -0.8) is Down, and a tie such as (1, 1) goes to the vertical
    // one, here Up. A zero vector keeps the record's default direction.
    if (v.SqrMagnitude() > 0)
        d.moveDir = std::abs(v.x) > std::abs(v.y) ? (v.x > 0 ? MoveDirection::Right : MoveDirection::Left)
                                                  : (v.y > 0 ? MoveDirection::Up : MoveDirection::Down);
    events::Execute<IMoveHandler>(m_selected.get(), "OnMove", [&](IMoveHandler& h) { h.OnMove(d); });
    return true;
}

void EventSystem::OnFrame() {
    Ref<EventSystem> self(this);
    bool used = false;  // a selected object that took this frame's keys (a focused input field)
    // Comes before the key handling so that a focused field can mark the record used and keep
    // Return, Escape and arrows from navigating.
    if (m_selected) {
        BaseEventData d;
        d.eventSystem = this;
        events::Execute<IUpdateSelectedHandler>(m_selected.get(), "OnUpdateSelected",
                                                [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(d); });
        used = d.used;
    }
    if (!self || !IsActiveAndEnabled()) return;

    using input::TouchPhase;
    const auto& touches = input::Touches();
    if (!touches.empty()) {
        for (const input::Touch& t : std::vector<input::Touch>(touches)) {
            bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer({t.fingerId, t.position, t.phase == TouchPhase::Began, released, {}, {}});
            if (!self || !IsActiveAndEnabled()) return;
            // A lifted finger no longer hovers, so its record goes and a later touch with this id
            // starts afresh.
            if (released) RemovePointer(t.fingerId);
        }
    } else if (input::MousePresent() && input::MouseChangedThisFrame()) {
        Vec3 m = input::MousePosition();
        Vec2 pos{m.x, m.y};
        using B = PointerEventData::InputButton;
        // The left button owns id -1, which also carries hover and scrolling.
        ProcessPointer({-1, pos, input::GetMouseButtonDown(0), input::GetMouseButtonUp(0),
                        input::MouseScrollDelta(), B::Left});
        const std::pair<int, B> others[] = {{1, B::Right}, {2, B::Middle}};
        for (auto [button, which] : others) {
            if (!self || !IsActiveAndEnabled()) return;
            bool down = input::GetMouseButtonDown(button), up = input::GetMouseButtonUp(button);
            // The right button gets id -2 and the middle one -3, each with its own press and drag
            // state. They are processed while in use, and scrolling is left out so that it is not
            // sent twice.
            if (down || up || input::GetMouseButton(button))
                ProcessPointer({-1 - button, pos, down, up, {}, which});
        }
    }
    if (!self || !IsActiveAndEnabled() || !sendNavigationEvents || !m_selected || used) return;
    using input::Key;
    if (input::GetKeyDown(Key::Return)) SendSubmit();
    if (input::GetKeyDown(Key::Escape)) SendCancel();
    // Key-down steps give one move per press. If opposite keys go down together, right wins over
    // left and up over down.
    Vec2 move{input::GetKeyDown(Key::RightArrow)  ? 1.0f
              : input::GetKeyDown(Key::LeftArrow) ? -1.0f
                                                  : 0.0f,
              input::GetKeyDown(Key::UpArrow)     ? 1.0f
              : input::GetKeyDown(Key::DownArrow) ? -1.0f
                                                  : 0.0f};
    if (move.SqrMagnitude() > 0) SendMove(move);
}

void EventSystem::Reflect(FieldVisitor& v) {
    v.Field("firstSelectedGameObject", firstSelectedGameObject);
    v.Field("sendNavigationEvents", sendNavigationEvents);
    v.Field("pixelDragThreshold", pixelDragThreshold);
}

bool PointerOverUi() {
    EventSystem* s = EventSystem::Current();
    // Asks for the mouse pointer, id -1; touches are recorded under their finger ids and are not
    // considered.
    return s && s->IsPointerOverGameObject(-1);
}

// ---------------------------------------------------------------- EventTrigger

void EventTrigger::Entry::Reflect(FieldVisitor& v) {
    v.Field("eventID", eventID);
    v.Field("callback", callback.persistent);
}

void EventTrigger::Run(EventKind kind, BaseEventData& e) {
    // Iterates over a copy because a callback may change the triggers. Entries of one kind run in
    // list order.
    for (const Entry& entry : std::vector<Entry>(triggers))
        if (entry.eventID == kind) entry.callback.Invoke(e);
}

void EventTrigger::Reflect(FieldVisitor& v) {
    v.Field("triggers", triggers);
}

}  // namespace engine::ui
