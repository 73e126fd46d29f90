#pragma once
// The UI event system: pointer, selection and navigation events delivered to the components of UI objects.
// A pointer's screen point is hit-tested against the graphics in drawing order (RaycastAll in Canvas.h); the
// topmost hit object is the pointer's current object, and each event goes to the nearest receiver of its kind
// up the parent chain. See docs/engine.md, "UI", for the whole contract.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class EventSystem;

// The event kinds, in the slot order of the all-events receiver.
enum class EventKind {
    PointerEnter,
    PointerExit,
    Drag,
    Drop,
    PointerDown,
    PointerUp,
    PointerClick,
    Select,
    Deselect,
    Scroll,
    Move,
    UpdateSelected,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
    Submit,
    Cancel,
    Count
};
// The handler's name: "OnPointerEnter", "OnDrag", ...
std::string_view EventKindName(EventKind kind);

// ---- event records

struct BaseEventData {
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem = nullptr;
    bool used = false;
    void Use() { used = true; }
    GameObject* SelectedObject() const;
};

enum class MoveDirection { Left, Up, Right, Down, None };

struct AxisEventData : BaseEventData {
    Vec2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

struct PointerEventData : BaseEventData {
    enum class InputButton { Left, Right, Middle };

    int pointerId = -1;  // -1, -2, -3: the mouse's left, right and middle button; 0 and up: touches
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    Vec2 scrollDelta;
    InputButton button = InputButton::Left;
    int clickCount = 0;
    double clickTime = 0;  // unscaled seconds of the last press
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;     // the object the pointer is over (a hit graphic's object)
    Ref<GameObject> pointerPress;     // the receiver of the press
    Ref<GameObject> rawPointerPress;  // the object hit at the press
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;  // the receiver of the drag
    std::vector<Ref<GameObject>> hovered;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    // The camera of the canvas hit at the press (null for an overlay) and of the current hit.
    Camera* PressEventCamera() const;
    Camera* EnterEventCamera() const;
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0; }
};

// ---- receivers: a component implements the interface of each kind it handles

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect(BaseEventData& e) = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect(BaseEventData& e) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};
struct IMoveHandler : virtual IEventSystemHandler {
    virtual void OnMove(AxisEventData& e) = 0;
};
struct IUpdateSelectedHandler : virtual IEventSystemHandler {
    virtual void OnUpdateSelected(BaseEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct ISubmitHandler : virtual IEventSystemHandler {
    virtual void OnSubmit(BaseEventData& e) = 0;
};
struct ICancelHandler : virtual IEventSystemHandler {
    virtual void OnCancel(BaseEventData& e) = 0;
};

// ---- delivery

namespace events {

namespace detail {
[[gnu::cold]] void ReportHandlerException(const Component* c, std::string_view kind);
}

// Components of the object that handle H and are enabled on an active object.
template <class H>
std::vector<Ref<Component>> HandlersOf(const GameObject& o) {
    std::vector<Ref<Component>> out;
    if (!o.ActiveInHierarchy()) return out;
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (dynamic_cast<H*>(c) && c->IsActiveAndEnabled()) out.emplace_back(c);
    }
    return out;
}

template <class H>
bool CanHandle(const GameObject& o) {
    return !HandlersOf<H>(o).empty();
}

// The object itself or its nearest ancestor that handles H; null when none does.
template <class H>
GameObject* GetEventHandler(GameObject* o) {
    for (; o; o = o->Parent())
        if (CanHandle<H>(*o)) return o;
    return nullptr;
}

// Calls `call(handler)` on every component of `target` that handles H, each in a guard; false when none did.
template <class H, class F>
bool Execute(GameObject* target, std::string_view kind, F&& call) {
    if (!target) return false;
    std::vector<Ref<Component>> handlers = HandlersOf<H>(*target);
    for (const Ref<Component>& c : handlers) {
        if (!c || !c->IsActiveAndEnabled()) continue;
        try {
            call(*dynamic_cast<H*>(c.get()));
        } catch (...) {
            detail::ReportHandlerException(c.get(), kind);
        }
    }
    return !handlers.empty();
}

// Delivers to the nearest receiver up the parent chain; returns the object that received it, or null.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* root, std::string_view kind, F&& call) {
    GameObject* target = GetEventHandler<H>(root);
    if (!target) return nullptr;
    Ref<GameObject> keep(target);
    Execute<H>(target, kind, call);
    return keep.get();
}

// The same by kind; `data` must be the record the kind carries (a pointer record for pointer, drag, drop and
// scroll kinds, an axis record for Move, any record for the others), else an ArgumentError.
bool Execute(GameObject* target, EventKind kind, BaseEventData& data);
GameObject* ExecuteHierarchy(GameObject* root, EventKind kind, BaseEventData& data);
bool CanHandle(const GameObject& o, EventKind kind);
GameObject* GetEventHandler(GameObject* o, EventKind kind);

}  // namespace events

// ---- the event system

class EventSystem : public Component {
public:
    // The first event system enabled on an active object (in the order they were enabled); null when none is.
    static EventSystem* Current();

    Ref<GameObject> firstSelectedGameObject;
    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;

    GameObject* CurrentSelectedGameObject() const { return m_selected.get(); }
    // Deselects the old object (OnDeselect) and selects the new one (OnSelect); a selection made from inside
    // a select or deselect handler is refused with an error line.
    void SetSelectedGameObject(GameObject* object, BaseEventData* data = nullptr);
    bool AlreadySelecting() const { return m_selecting; }

    // Whether the pointer (the mouse by default) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every hit at the point, topmost first.
    std::vector<RaycastResult> RaycastAll(Vec2 screen) const { return ui::RaycastAll(screen); }

    // One step of a pointer, as the input module makes it for the mouse and for each touch: the position,
    // whether it went down and/or up in this step, and the wheel. Press and release in one step is a click.
    // Nothing happens while the event system is not active and enabled.
    struct PointerInput {
        int pointerId = -1;
        Vec2 position;
        bool pressed = false;
        bool released = false;
        Vec2 scroll;
        PointerEventData::InputButton button = PointerEventData::InputButton::Left;
    };
    void ProcessPointer(const PointerInput& input);
    // The state of a pointer that has been processed; null when unknown.
    const PointerEventData* GetPointerData(int pointerId) const;
    // Forgets a pointer (a touch that ended), sending exits to what it was over.
    void RemovePointer(int pointerId);

    // Navigation to the selected object; false when nothing is selected or the system is not active.
    bool SendSubmit();
    bool SendCancel();
    bool SendMove(Vec2 vector);

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    // The input module: the frame's touches (or the mouse when there are none and it changed), navigation
    // keys to the selected object, and the update-selected event.
    void OnFrame() override;

private:
    void Press(PointerEventData& d, GameObject* current);
    void Release(PointerEventData& d, GameObject* current);
    void Drag(PointerEventData& d);
    void EnterExit(PointerEventData& d, GameObject* current);
    void DeselectIfChanged(GameObject* current, BaseEventData& d);

    // Shared so that a pointer's record outlives a handler that deactivates the event system mid-step.
    std::map<int, std::shared_ptr<PointerEventData>> m_pointers;
    Ref<GameObject> m_selected;
    bool m_selecting = false;
};

// The current event system's mouse pointer is over a UI object.
bool PointerOverUi();

// The all-events receiver: handles all seventeen kinds. Its handlers (overridable, in slot order) run the
// entries configured for their kind; a derived receiver replaces them.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IDragHandler,
                     public IDropHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IScrollHandler,
                     public IMoveHandler,
                     public IUpdateSelectedHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IEndDragHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    struct Entry {
        EventKind eventID = EventKind::PointerClick;
        UiEvent<BaseEventData&> callback;
        void Reflect(FieldVisitor& v);
    };
    std::vector<Entry> triggers;

    void OnPointerEnter(PointerEventData& e) override { Run(EventKind::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventKind::PointerExit, e); }
    void OnDrag(PointerEventData& e) override { Run(EventKind::Drag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventKind::Drop, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventKind::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventKind::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventKind::PointerClick, e); }
    void OnSelect(BaseEventData& e) override { Run(EventKind::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventKind::Deselect, e); }
    void OnScroll(PointerEventData& e) override { Run(EventKind::Scroll, e); }
    void OnMove(AxisEventData& e) override { Run(EventKind::Move, e); }
    void OnUpdateSelected(BaseEventData& e) override { Run(EventKind::UpdateSelected, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Run(EventKind::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Run(EventKind::BeginDrag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventKind::EndDrag, e); }
    void OnSubmit(BaseEventData& e) override { Run(EventKind::Submit, e); }
    void OnCancel(BaseEventData& e) override { Run(EventKind::Cancel, e); }

    void Reflect(FieldVisitor& v) override;

protected:
    // Every handler comes here with its kind; the base runs the configured entries of that kind.
    virtual void Run(EventKind kind, BaseEventData& e);
};

}  // namespace engine::ui
