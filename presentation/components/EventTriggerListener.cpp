/*
 * Finds or adds the listener of a scene object and turns the UI layer's deliveries into handler
 * calls. A delivered event enters at Run, goes by its kind to the operation taking a record
 * pointer, and from there to Raise with the matching handler list. Raise walks a copy of that
 * list, handing each handler the owner and the record.
 */
#include "presentation/components/EventTriggerListener.h"

#include <exception>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"

using engine::ui::AxisEventData;
using engine::ui::BaseEventData;
using engine::ui::EventKind;
using engine::ui::PointerEventData;

EventTriggerListener* EventTriggerListener::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    // GetComponent passes over a component being destroyed, so a destroyed listener is replaced.
    if (auto* existing = go->GetComponent<EventTriggerListener>()) return existing;
    return go->AddComponent<EventTriggerListener>();
}

template <class Rec>
void EventTriggerListener::Raise(const ListenerEvent<Rec>& event, Rec* e) {
    if (event.Empty()) return;
    // Taken before any handler runs: a handler may destroy the listener or its object.
    const engine::Ref<EventTriggerListener> self(this);
    const engine::Ref<engine::GameObject> owner(&Owner());
    // The copied vector shares ownership of the delegates, so a handler that removes itself is not
    // freed while it is running.
    const auto handlers = event.Snapshot();
    for (const auto& handler : handlers) {
        // Tested before each handler: if the first of three destroys the object, the other two do
        // not run. The references catch an object already gone, DestroyRequested one whose
        // destruction is still pending.
        if (!self || !owner || self->DestroyRequested() || owner->DestroyRequested()) return;
        // A standard exception ends just the handler that threw it; it is logged and the walk goes
        // on to the next one.
        try {
            (*handler)(owner.get(), e);
        } catch (const std::exception& ex) {
            engine::log::Exception(std::string("EventTriggerListener handler: ") + ex.what());
        }
    }
}

void EventTriggerListener::Run(EventKind kind, BaseEventData& e) {
    // Each cast gives null when the record is of another type, and the pointer and axis operations
    // pass that null on to their handlers. The operations taking a base record get the address of
    // e itself.
    auto* p = dynamic_cast<PointerEventData*>(&e);
    auto* a = dynamic_cast<AxisEventData*>(&e);
    switch (kind) {
        case EventKind::PointerEnter:
            return OnPointerEnter(p);
        case EventKind::PointerExit:
            return OnPointerExit(p);
        case EventKind::Drag:
            return OnDrag(p);
        case EventKind::Drop:
            return OnDrop(p);
        case EventKind::PointerDown:
            return OnPointerDown(p);
        case EventKind::PointerUp:
            return OnPointerUp(p);
        case EventKind::PointerClick:
            return OnPointerClick(p);
        case EventKind::Select:
            return OnSelect(&e);
        case EventKind::Deselect:
            return OnDeselect(&e);
        case EventKind::Scroll:
            return OnScroll(p);
        case EventKind::Move:
            return OnMove(a);
        case EventKind::UpdateSelected:
            return OnUpdateSelected(&e);
        case EventKind::InitializePotentialDrag:
            return OnInitializePotentialDrag(p);
        case EventKind::BeginDrag:
            return OnBeginDrag(p);
        case EventKind::EndDrag:
            return OnEndDrag(p);
        case EventKind::Submit:
            return OnSubmit(&e);
        case EventKind::Cancel:
            return OnCancel(&e);
        case EventKind::Count:
            return;
    }
}

// Raise is defined in this source file but called from inline functions in the header. Without an
// instantiation for each of the three record types, other sources using those functions would fail
// to link.
template void EventTriggerListener::Raise<PointerEventData>(const ListenerEvent<PointerEventData>&,
                                                            PointerEventData*);
template void EventTriggerListener::Raise<BaseEventData>(const ListenerEvent<BaseEventData>&, BaseEventData*);
template void EventTriggerListener::Raise<AxisEventData>(const ListenerEvent<AxisEventData>&, AxisEventData*);
