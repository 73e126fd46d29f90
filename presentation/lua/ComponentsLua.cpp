/*
 * Registers the presentation components with a Lua state and gives the listener's events an add
 * and remove syntax. Reading an event property pushes a userdata that names a listener and an
 * entry of kSlots; its + and - metamethods go through that entry to the typed event and change it
 * at once. The assignment that follows only checks that the same event came back. Guide masks,
 * hyperlink text and the shadow component are bound directly, with small adapters where Lua's
 * values differ from the C++ members. Base and helper types are registered before the classes that
 * use them.
 */
#include "presentation/lua/ComponentsLua.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "lua/EngineLua.h"
#include "presentation/components/CircleAreaGuideMask.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/components/GuideUIEventTrigger.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/components/MultiRectAreaGuideMask.h"
#include "presentation/components/ProShadow.h"
#include "presentation/components/RectAreaGuideMask.h"
#include "presentation/lua/LuaAction.h"

namespace {

using engine::ui::AxisEventData;
using engine::ui::BaseEventData;
using engine::ui::PointerEventData;

// ---- the listener's events in Lua
//
// Reading `listener.onX` gives an event value: a userdata naming the listener and the event. `ev + h` adds
// the handler h (a Lua function or a delegate made by the constructors) and gives the event back, `ev - h`
// removes the most recently added equal handler; so `listener.onX = listener.onX + fn` adds fn and the
// assignment of the event to itself is accepted. Any other assignment is the error the scripts know from the
// binding layer.

constexpr const char* kEventMeta = "EventTriggerListener.event";

// One of the seventeen events: its name and how to add or remove a handler read from the Lua stack.
struct EventSlot {
    // Serves as the Lua property name and as the name shown in error texts and by tostring.
    const char* name;
    // False with the reason when the value at idx is not a handler of this event.
    bool (*apply)(lua_State* L, EventTriggerListener& l, int idx, bool add, std::string& why);
};

// The payload of the event userdata. The owner is an engine::Ref that is tested before each use,
// since a script may keep the event value longer than the listener lives; slot points into the
// static kSlots and stays valid.
struct EventValue {
    engine::Ref<EventTriggerListener> owner;
    const EventSlot* slot;
};

// Turns the Lua value at idx into a delegate of the event's record type, then adds or removes it.
// A removal builds a fresh delegate too, so it relies on delegates comparing by what they hold and
// not by identity.
template <class Rec>
bool Apply(lua_State* L, ListenerEvent<Rec>& event, int idx, bool add, std::string& why) {
    // The delegate is completed before the event is touched, so a value that is refused or fails
    // to convert leaves the handlers as they were.
    ListenerDelegate<Rec> d;
    try {
        if (lua_type(L, idx) == LUA_TFUNCTION) {
            d = ListenerDelegate<Rec>(lua::detail::Delegate(L, idx));
        } else if (lua::Value<ListenerDelegate<Rec>>::Is(L, idx)) {
            d = lua::Value<ListenerDelegate<Rec>>::Get(L, idx);
        } else {
            why = "a function or a delegate of the event expected, got " + lua::detail::KindName(L, idx);
            return false;
        }
    } catch (const std::exception& e) {
        // A failed conversion becomes a reason text here, because the caller reports failures as
        // Lua errors and has no handler for exceptions.
        why = e.what();
        return false;
    }
    if (add)
        event.Add(std::move(d));
    else
        event.Remove(d);
    return true;
}

// The event member is a template argument, so each event gets a plain function of its own. That
// lets events with different record types share the one function pointer type in EventSlot.
template <class Rec, ListenerEvent<Rec> EventTriggerListener::*Member>
bool ApplyTo(lua_State* L, EventTriggerListener& l, int idx, bool add, std::string& why) {
    return Apply(L, l.*Member, idx, add, why);
}

// Name and member pointer come from the same token and cannot drift apart:
// GH_EVENT_SLOT(PointerEventData, onDrag) gives "onDrag" with ApplyTo for
// &EventTriggerListener::onDrag. A record type that does not match the member fails to compile.
#define GH_EVENT_SLOT(Rec, field)                             \
    EventSlot {                                               \
#field, &ApplyTo < Rec, &EventTriggerListener::field> \
    }

// Event values and property closures keep addresses of these entries, so the table must stay
// static and in place. A new event needs a line here to be readable from Lua; BindComponents makes
// the properties by walking the table.
const EventSlot kSlots[] = {
    GH_EVENT_SLOT(PointerEventData, onPointerEnter),
    GH_EVENT_SLOT(PointerEventData, onPointerExit),
    GH_EVENT_SLOT(PointerEventData, onPointerDown),
    GH_EVENT_SLOT(PointerEventData, onPointerUp),
    GH_EVENT_SLOT(PointerEventData, onPointerClick),
    GH_EVENT_SLOT(PointerEventData, onInitializePotentialDrag),
    GH_EVENT_SLOT(PointerEventData, onBeginDrag),
    GH_EVENT_SLOT(PointerEventData, onDrag),
    GH_EVENT_SLOT(PointerEventData, onEndDrag),
    GH_EVENT_SLOT(PointerEventData, onDrop),
    GH_EVENT_SLOT(PointerEventData, onScroll),
    GH_EVENT_SLOT(BaseEventData, onUpdateSelected),
    GH_EVENT_SLOT(BaseEventData, onSelect),
    GH_EVENT_SLOT(BaseEventData, onDeselect),
    GH_EVENT_SLOT(AxisEventData, onMove),
    GH_EVENT_SLOT(BaseEventData, onSubmit),
    GH_EVENT_SLOT(BaseEventData, onCancel),
};
#undef GH_EVENT_SLOT

// Gives null for anything but a userdata carrying the event metatable. That identity check is what
// makes the cast valid, as other bound types are userdata too. Both metatables are popped again,
// so the stack is left as it was found.
EventValue* ToEvent(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || !lua_getmetatable(L, idx)) return nullptr;
    luaL_getmetatable(L, kEventMeta);
    bool ours = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return ours ? static_cast<EventValue*>(p) : nullptr;
}

// The C++ work of `ev + h` and `ev - h`: false with the reason when it cannot be done. Returns the stack
// index of the event operand in *evIdx.
bool AddOrRemove(lua_State* L, bool add, int* evIdx, std::string& why) {
    // Lua calls the metamethod when either operand has it, so the event may be on the right: for
    // `fn + ev` the event is at index 2 and the handler at 1. If both are events, the left one is
    // the target and the right one is refused as a handler.
    int at = ToEvent(L, 1) ? 1 : 2;
    *evIdx = at;
    EventValue* ev = ToEvent(L, at);
    if (!ev) {
        why = "an event of EventTriggerListener expected";
        return false;
    }
    // Must come before the owner is dereferenced below. The slot is static, so the event can still
    // be named when its listener is gone.
    if (!ev->owner) {
        why = std::string("the EventTriggerListener of the event '") + ev->slot->name + "' is destroyed";
        return false;
    }
    return ev->slot->apply(L, *ev->owner, at == 1 ? 2 : 1, add, why);
}

// The metamethods raise their Lua error only after every C++ object of the work has gone.
int Operate(lua_State* L, bool add) {
    int evIdx = 1;
    {
        std::string why;
        if (!AddOrRemove(L, add, &evIdx, why)) {
            // Lua copies the text, so the message outlives `why`. The goto then leaves the block
            // and runs the string's destructor, which a lua_error that jumps out with longjmp
            // would skip.
            lua_pushlstring(L, why.data(), why.size());
            goto fail;
        }
    }
    // The result is the operand itself, not a new event value, so it still names the same listener
    // and slot when the property setter compares them.
    lua_pushvalue(L, evIdx);
    return 1;
fail:
    return lua_error(L);
}
int EventAdd(lua_State* L) {
    return Operate(L, true);
}
int EventSub(lua_State* L) {
    return Operate(L, false);
}
// Ends the C++ object only, releasing its Ref; the memory of the block belongs to Lua, which frees
// it afterwards.
int EventGc(lua_State* L) {
    if (auto* ev = static_cast<EventValue*>(lua_touserdata(L, 1))) ev->~EventValue();
    return 0;
}
int EventToString(lua_State* L) {
    auto* ev = static_cast<EventValue*>(lua_touserdata(L, 1));
    lua_pushfstring(L, "EventTriggerListener.%s", ev ? ev->slot->name : "?");
    return 1;
}

// Leaves one new event userdata on the stack. The value is constructed before the metatable is
// attached, so __gc cannot run on raw memory.
void PushEvent(lua_State* L, EventTriggerListener& l, const EventSlot& slot) {
    void* p = lua_newuserdata(L, sizeof(EventValue));
    new (p) EventValue{engine::Ref<EventTriggerListener>(&l), &slot};
    // The metatable is filled only the first time in a Lua state. On later calls luaL_newmetatable
    // returns 0 but still pushes the existing table, so lua_setmetatable finds it on top in both
    // cases.
    if (luaL_newmetatable(L, kEventMeta)) {
        const luaL_Reg fns[] = {{"__add", &EventAdd},
                                {"__sub", &EventSub},
                                {"__gc", &EventGc},
                                {"__tostring", &EventToString},
                                {nullptr, nullptr}};
        luaL_register(L, nullptr, fns);
        // With __metatable set to false, getmetatable gives scripts false and setmetatable raises
        // an error, so the metamethods that cast their argument without a check, such as __gc, are
        // not handed out that way.
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
}

// What Lua reads from an event member, and what it assigns to one.
struct EventRead {
    EventTriggerListener* owner;
    const EventSlot* slot;
};
struct EventAssignment {
    EventTriggerListener* owner = nullptr;  // the listener of the assigned event value, if it is one
    const EventSlot* slot = nullptr;
};

}  // namespace

namespace lua {

// The raw owner pointer of EventRead is used up here at once; what Lua keeps is the Ref made by
// PushEvent.
template <>
struct Value<EventRead> {
    static void Push(lua_State* L, const EventRead& v) { PushEvent(L, *v.owner, *v.slot); }
};
template <>
struct Value<EventAssignment> {
    static constexpr bool kNilable = true;
    // Accepts any value on purpose, so a wrong assignment reaches the property's setter and gets
    // its message there. Get leaves both pointers null for a value that is not an event, which
    // cannot match a real listener.
    static bool Is(lua_State*, int) { return true; }
    static EventAssignment Get(lua_State* L, int idx) {
        EventAssignment a;
        if (EventValue* ev = ToEvent(L, idx)) {
            a.owner = ev->owner.get();
            a.slot = ev->slot;
        }
        return a;
    }
};
namespace detail {
template <>
struct LuaTypeName<EventRead> {
    static std::string Of(const State&) { return "event"; }
};
template <>
struct LuaTypeName<EventAssignment> {
    static std::string Of(const State&) { return "event"; }
};
}  // namespace detail

}  // namespace lua

namespace {

template <class Rec>
void BindDelegate(lua::State& state, std::string_view name) {
    using D = ListenerDelegate<Rec>;
    // Hidden, so no global name is made for the type; scripts get delegates from the constructors
    // of the same name on EventTriggerListener.
    lua::Class<D>(state, "EventTriggerListener." + std::string(name), lua::Publish::Hidden);
}

// The constructors: (fn), (fn, table) or (table, fn); the table is handed to fn first.
template <class Rec, class C>
void DelegateConstructors(C& cls, std::string_view name) {
    using D = ListenerDelegate<Rec>;
    // Each constructor captures its own copy of this check, since they are called long after this
    // function has returned.
    auto need = [](const lua::Function& fn) {
        if (fn.Empty()) throw engine::ArgumentError("a function expected");
    };
    cls.Static(name,
               [need](lua::Function fn) {
                   need(fn);
                   return D(std::move(fn));
               })
        .Static(name,
                [need](lua::Function fn, lua::Table self) {
                    need(fn);
                    return D(std::move(fn), std::move(self));
                })
        .Static(name, [need](lua::Table self, lua::Function fn) {
            need(fn);
            return D(std::move(fn), std::move(self));
        });
}

// What the circle and the rectangle masks share in Lua.
template <class M, class C>
void AreaMaskMembers(C& cls) {
    // The camera may be left out and is then null. The onComplete getter returns a view holding
    // the field's address, which is meant to be pushed at once and not stored.
    cls.Method(
           "IsRaycastLocationValid",
           [](M& m, engine::Vec2 screen, engine::Camera* camera) {
               return m.IsRaycastLocationValid(screen, camera);
           },
           lua::Defaults{static_cast<engine::Camera*>(nullptr)})
        .Property(
            "onComplete", [](M& m) { return ActionView{&m.onComplete}; },
            [](M& m, lua::Function fn) { SetAction(m.onComplete, std::move(fn)); })
        .Property(
            "MaskColor", [](M& m) { return m.MaskColor(); }, [](M& m, engine::Color c) { m.MaskColor(c); });
}

void BindGuide(lua::State& state) {
    using Circle = Guide::CircleAreaGuideMask;
    lua::Class<Circle, engine::Component> circle(state, "Guide.CircleAreaGuideMask");
    circle.Function("Play", &Circle::Play);
    AreaMaskMembers<Circle>(circle);

    using Rectangle = Guide::RectAreaGuideMask;
    lua::Class<Rectangle, engine::Component> rectangle(state, "Guide.RectAreaGuideMask");
    rectangle.Function("Play", &Rectangle::Play);
    AreaMaskMembers<Rectangle>(rectangle);

    using Multi = Guide::MultiRectAreaGuideMask;
    lua::Class<Multi, engine::Component>(state, "Guide.MultiRectAreaGuideMask")
        .Method("Draw", [](Multi& m, std::vector<engine::Vec4> rects) { m.Draw(rects); })
        .Method("SetInteractiveArea",
                [](Multi& m, std::vector<engine::Rect> blocks) { m.SetInteractiveArea(std::move(blocks)); })
        .Method(
            "IsRaycastLocationValid",
            [](Multi& m, engine::Vec2 screen, engine::Camera* camera) {
                return m.IsRaycastLocationValid(screen, camera);
            },
            lua::Defaults{static_cast<engine::Camera*>(nullptr)});

    using Trigger = Guide::GuideUIEventTrigger;
    lua::Class<Trigger, engine::Component>(state, "Guide.GuideUIEventTrigger")
        .Method("OnPointerClick",
                [](Trigger& t, PointerEventData* e) {
                    // The handler takes a reference, so a nil event is replaced by a default one
                    // and the click still goes through. HyperlinkText below ignores a nil event
                    // instead.
                    PointerEventData none;
                    t.OnPointerClick(e ? *e : none);
                })
        .Property(
            "onClick", [](Trigger& t) { return ActionView{&t.onClick}; },
            [](Trigger& t, lua::Function fn) { SetAction(t.onClick, std::move(fn)); });
}

void BindHyperlinkText(lua::State& state) {
    // Text is bound first as the base HyperlinkText names, and HrefClickEvent because the
    // OnHrefClick property hands it to Lua.
    lua::Class<engine::ui::Text, engine::Component>(state, "engine.ui.Text", lua::Publish::Hidden);
    lua::Class<HrefClickEvent>(state, "HyperlinkText.HrefClickEvent", lua::Publish::Hidden)
        .Method("AddListener", [](HrefClickEvent& e, lua::Function fn) { e.AddLuaListener(std::move(fn)); })
        .Method("RemoveListener", [](HrefClickEvent& e, lua::Function fn) { e.RemoveLuaListener(fn); })
        .Method("RemoveAllListeners", [](HrefClickEvent& e) { e.RemoveAllListeners(); })
        .Method("Invoke", [](HrefClickEvent& e, std::string target) { e.Invoke(std::move(target)); });
    lua::Class<HyperlinkText, engine::ui::Text>(state, "HyperlinkText")
        .Method("SetVerticesDirty", [](HyperlinkText& t) { t.SetVerticesDirty(); })
        .Method("OnPointerClick",
                [](HyperlinkText& t, PointerEventData* e) {
                    if (e) t.OnPointerClick(*e);
                })
        .Property(
            "OnHrefClick", [](HyperlinkText& t) { return t.onHrefClick; },
            [](HyperlinkText& t, std::shared_ptr<HrefClickEvent> e) { t.onHrefClick = std::move(e); });
}

// Gives one pointer for each reference in the same order, without filtering, so an empty reference
// keeps its place as null. The result is a copy: a script that changes the list it read must
// assign it back to change the component.
std::vector<engine::Renderer*> RenderersOf(const std::vector<engine::Ref<engine::Renderer>>& refs) {
    std::vector<engine::Renderer*> out;
    out.reserve(refs.size());
    for (const auto& r : refs)
        out.push_back(r.get());
    return out;
}
std::vector<engine::Ref<engine::Renderer>> RefsOf(const std::vector<engine::Renderer*>& renderers) {
    return {renderers.begin(), renderers.end()};
}

void BindProShadow(lua::State& state) {
    lua::Class<engine::Renderer, engine::Component>(state, "engine.Renderer", lua::Publish::Hidden);
    lua::Class<ProShadow, engine::Component>(state, "ProShadow")
        .Function("AddMeshRender", &ProShadow::AddMeshRender)
        .Function("PopMeshRender", &ProShadow::PopMeshRender)
        .Property(
            "proRenderers", [](ProShadow& p) { return RenderersOf(p.proRenderers); },
            [](ProShadow& p, std::vector<engine::Renderer*> v) { p.proRenderers = RefsOf(v); })
        .Property(
            "recRenderers", [](ProShadow& p) { return RenderersOf(p.recRenderers); },
            [](ProShadow& p, std::vector<engine::Renderer*> v) { p.recRenderers = RefsOf(v); })
        .Field("orthographicSize", &ProShadow::orthographicSize)
        .Field("nearClipPlane", &ProShadow::nearClipPlane)
        .Field("farClipPlane", &ProShadow::farClipPlane)
        .Field("intensity", &ProShadow::intensity)
        .Field("blurSpread", &ProShadow::blurSpread);
}

}  // namespace

void BindComponents(lua::State& state) {
    // The listener's registration stands for the whole set: if that class is already known to the
    // state, the guide, hyperlink and shadow bindings are skipped too.
    if (state.FindClass(lua::detail::TypeId<EventTriggerListener>())) return;
    // Comes first because the classes below derive from engine::Component and take engine objects
    // as arguments.
    lua::BindEngine(state);

    BindDelegate<PointerEventData>(state, "PointerEventDelegate");
    BindDelegate<BaseEventData>(state, "BaseEventDelegate");
    BindDelegate<AxisEventData>(state, "AxisEventDelegate");

    using L = EventTriggerListener;
    lua::Class<L, engine::Component> cls(state, "EventTriggerListener");
    cls.Static("Get", [](engine::GameObject* go) {
        // A nil object is refused here with a message naming the Lua call, before the listener
        // lookup gets a null pointer.
        if (!go) throw engine::ArgumentError("EventTriggerListener.Get: the scene object is nil");
        return L::Get(go);
    });
    // Select spells out the signature to bind, so the member is chosen by its event type.
    cls.Function("OnPointerEnter", lua::Select<void(PointerEventData*)>(&L::OnPointerEnter))
        .Function("OnPointerExit", lua::Select<void(PointerEventData*)>(&L::OnPointerExit))
        .Function("OnDrag", lua::Select<void(PointerEventData*)>(&L::OnDrag))
        .Function("OnDrop", lua::Select<void(PointerEventData*)>(&L::OnDrop))
        .Function("OnPointerDown", lua::Select<void(PointerEventData*)>(&L::OnPointerDown))
        .Function("OnPointerUp", lua::Select<void(PointerEventData*)>(&L::OnPointerUp))
        .Function("OnPointerClick", lua::Select<void(PointerEventData*)>(&L::OnPointerClick))
        .Function("OnSelect", lua::Select<void(BaseEventData*)>(&L::OnSelect))
        .Function("OnDeselect", lua::Select<void(BaseEventData*)>(&L::OnDeselect))
        .Function("OnScroll", lua::Select<void(PointerEventData*)>(&L::OnScroll))
        .Function("OnMove", lua::Select<void(AxisEventData*)>(&L::OnMove))
        .Function("OnUpdateSelected", lua::Select<void(BaseEventData*)>(&L::OnUpdateSelected))
        .Function("OnInitializePotentialDrag",
                  lua::Select<void(PointerEventData*)>(&L::OnInitializePotentialDrag))
        .Function("OnBeginDrag", lua::Select<void(PointerEventData*)>(&L::OnBeginDrag))
        .Function("OnEndDrag", lua::Select<void(PointerEventData*)>(&L::OnEndDrag))
        .Function("OnSubmit", lua::Select<void(BaseEventData*)>(&L::OnSubmit))
        .Function("OnCancel", lua::Select<void(BaseEventData*)>(&L::OnCancel));
    for (const EventSlot& slot : kSlots) {
        // The closures outlive the loop and keep this pointer into kSlots.
        const EventSlot* s = &slot;
        cls.Property(
            slot.name,
            [s](L& l) {
                return EventRead{&l, s};
            },
            [s](L& l, EventAssignment a) {
                // With `a.onDrag = a.onDrag + fn` owner and slot both match and nothing is left to
                // do. With `a.onDrag = b.onDrag + fn` the owners differ and the error is raised,
                // though fn has by then been added to b.
                if (a.owner == &l && a.slot == s) return;  // `l.onX = l.onX + fn`: already done by the +
                throw engine::InvalidOperation(std::string("The event 'EventTriggerListener.") + s->name +
                                               "' can only appear on the left hand side of += or -= when "
                                               "used outside of the type 'EventTriggerListener'");
            });
    }
    DelegateConstructors<PointerEventData>(cls, "PointerEventDelegate");
    DelegateConstructors<BaseEventData>(cls, "BaseEventDelegate");
    DelegateConstructors<AxisEventData>(cls, "AxisEventDelegate");

    BindGuide(state);
    BindHyperlinkText(state);
    BindProShadow(state);
}
