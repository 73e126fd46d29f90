#pragma once
// EventTriggerListener: the way the game's Lua screens hear their widgets. A script asks for the listener of
// a widget's scene object (Get adds one when there is none) and attaches handlers to any of seventeen UI
// events; every event the UI layer delivers to the widget then reaches each handler, in the order added, as
// (the listener's own scene object, the event record unchanged). The listener is an all-events receiver, so
// a widget carrying one swallows drag and scroll even without handlers for them; the base receiver's
// configured entries never run.
//
//   auto* l = EventTriggerListener::Get(button);
//   l->onPointerClick.Add(EventTriggerListener::PointerEventDelegate(
//       [](engine::GameObject* go, engine::ui::PointerEventData* e) { ... }));
//
// An event is raised over a snapshot of its list: a handler added while it runs first runs at the next event,
// one removed while it runs still runs this time, and the walk stops once a handler has destroyed the
// listener or its object. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "lua/Reference.h"

namespace engine {
class GameObject;
}

// One handler of a listener event: a host callable, or a Lua function (with the table it is bound to, which
// it then receives first). Two Lua handlers are equal when they hold the same function and the same table; a
// host handler equals only its own copies. A Lua error in the function is logged and does not escape.
template <class Rec>
class ListenerDelegate {
public:
    using Fn = std::function<void(engine::GameObject*, Rec*)>;

    ListenerDelegate() = default;
    explicit ListenerDelegate(Fn fn) : m_fn(std::make_shared<Fn>(std::move(fn))) {}
    explicit ListenerDelegate(lua::Function fn, lua::Table self = {})
        : m_lua(std::move(fn)), m_self(std::move(self)) {}

    void operator()(engine::GameObject* go, Rec* e) const {
        if (m_fn) {
            if (*m_fn) (*m_fn)(go, e);
        } else if (!m_lua.Empty()) {
            lua::Function fn = m_lua;
            if (m_self.Empty())
                fn.Call(go, e);
            else
                fn.Call(m_self, go, e);
        }
    }
    bool operator==(const ListenerDelegate& o) const {
        if (m_fn || o.m_fn) return m_fn == o.m_fn;
        return m_lua == o.m_lua && m_self.Empty() == o.m_self.Empty() &&
               (m_self.Empty() || m_self == o.m_self);
    }
    bool Empty() const { return !m_fn && m_lua.Empty(); }
    const lua::Function& LuaFunction() const { return m_lua; }
    const lua::Table& LuaSelf() const { return m_self; }

private:
    std::shared_ptr<Fn> m_fn;
    lua::Function m_lua;
    lua::Table m_self;
};

// An ordered list of handlers. Adding appends; removing takes out the most recently added equal handler; a
// handler added twice runs twice.
template <class Rec>
class ListenerEvent {
public:
    using Delegate = ListenerDelegate<Rec>;

    void Add(Delegate d) {
        if (!d.Empty()) m_handlers.push_back(std::make_shared<Delegate>(std::move(d)));
    }
    bool Remove(const Delegate& d) {
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
            if (**it == d) {
                m_handlers.erase(std::next(it).base());
                return true;
            }
        return false;
    }
    size_t Count() const { return m_handlers.size(); }
    bool Empty() const { return m_handlers.empty(); }
    // The handlers as they stand, for one raise.
    std::vector<std::shared_ptr<Delegate>> Snapshot() const { return m_handlers; }

private:
    std::vector<std::shared_ptr<Delegate>> m_handlers;
};

class EventTriggerListener : public engine::ui::EventTrigger {
public:
    using PointerEventDelegate = ListenerDelegate<engine::ui::PointerEventData>;
    using BaseEventDelegate = ListenerDelegate<engine::ui::BaseEventData>;
    using AxisEventDelegate = ListenerDelegate<engine::ui::AxisEventData>;

    // The listener of go, added when go has none (or only a destroyed one). Null for a null go.
    static EventTriggerListener* Get(engine::GameObject* go);

    ListenerEvent<engine::ui::PointerEventData> onPointerEnter, onPointerExit, onPointerDown, onPointerUp,
        onPointerClick, onInitializePotentialDrag, onBeginDrag, onDrag, onEndDrag, onDrop, onScroll;
    ListenerEvent<engine::ui::BaseEventData> onUpdateSelected, onSelect, onDeselect, onSubmit, onCancel;
    ListenerEvent<engine::ui::AxisEventData> onMove;

    // The receiver's forms (by reference), through which the UI layer delivers.
    using EventTrigger::OnBeginDrag;
    using EventTrigger::OnCancel;
    using EventTrigger::OnDeselect;
    using EventTrigger::OnDrag;
    using EventTrigger::OnDrop;
    using EventTrigger::OnEndDrag;
    using EventTrigger::OnInitializePotentialDrag;
    using EventTrigger::OnMove;
    using EventTrigger::OnPointerClick;
    using EventTrigger::OnPointerDown;
    using EventTrigger::OnPointerEnter;
    using EventTrigger::OnPointerExit;
    using EventTrigger::OnPointerUp;
    using EventTrigger::OnScroll;
    using EventTrigger::OnSelect;
    using EventTrigger::OnSubmit;
    using EventTrigger::OnUpdateSelected;

    // The seventeen handler operations, in slot order; each raises its event. The pointer forms also take a
    // null record (raised by hand from a script), which the handlers receive as it is.
    void OnPointerEnter(engine::ui::PointerEventData* e) { Raise(onPointerEnter, e); }
    void OnPointerExit(engine::ui::PointerEventData* e) { Raise(onPointerExit, e); }
    void OnDrag(engine::ui::PointerEventData* e) { Raise(onDrag, e); }
    void OnDrop(engine::ui::PointerEventData* e) { Raise(onDrop, e); }
    void OnPointerDown(engine::ui::PointerEventData* e) { Raise(onPointerDown, e); }
    void OnPointerUp(engine::ui::PointerEventData* e) { Raise(onPointerUp, e); }
    void OnPointerClick(engine::ui::PointerEventData* e) { Raise(onPointerClick, e); }
    void OnSelect(engine::ui::BaseEventData* e) { Raise(onSelect, e); }
    void OnDeselect(engine::ui::BaseEventData* e) { Raise(onDeselect, e); }
    void OnScroll(engine::ui::PointerEventData* e) { Raise(onScroll, e); }
    void OnMove(engine::ui::AxisEventData* e) { Raise(onMove, e); }
    void OnUpdateSelected(engine::ui::BaseEventData* e) { Raise(onUpdateSelected, e); }
    void OnInitializePotentialDrag(engine::ui::PointerEventData* e) { Raise(onInitializePotentialDrag, e); }
    void OnBeginDrag(engine::ui::PointerEventData* e) { Raise(onBeginDrag, e); }
    void OnEndDrag(engine::ui::PointerEventData* e) { Raise(onEndDrag, e); }
    void OnSubmit(engine::ui::BaseEventData* e) { Raise(onSubmit, e); }
    void OnCancel(engine::ui::BaseEventData* e) { Raise(onCancel, e); }

protected:
    // Every kind the UI layer delivers comes here; the base receiver's configured entries are not run.
    void Run(engine::ui::EventKind kind, engine::ui::BaseEventData& e) override;

private:
    template <class Rec>
    void Raise(const ListenerEvent<Rec>& event, Rec* e);
};
