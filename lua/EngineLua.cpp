// The engine's types in Lua: one binding list per type, in base-first order.
#include "lua/EngineLua.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"
#include "engine/nav/NavMesh.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace lua {
namespace {

// Types without a C++ object of their own: the frame time and the application's facts.
struct TimeFacts {};
// Both structs are empty tags. Class is keyed by C++ type, so each Lua name needs a type of its
// own, and BindTimeAndFacts gives the two static members only, so no instance is needed.
struct ApplicationFacts {};

using engine::Component;
using engine::GameObject;
using engine::Object;
using engine::Transform;
using engine::Vec3;

// Renames through the most derived setter: an object renames its components, a component its object.
void Rename(Object& o, std::string name) {
    // The casts test the runtime type, so a script that reaches a component through the "name"
    // property of engine.Object still gets the Component setter. Anything that is neither a game
    // object nor a component falls through to the plain Object setter. Only one branch runs, so
    // the string is moved once.
    if (auto* go = dynamic_cast<GameObject*>(&o))
        go->Name(std::move(name));
    else if (auto* c = dynamic_cast<Component*>(&o))
        c->Name(std::move(name));
    else
        o.Name(std::move(name));
}

// The object's first component whose type is named `type` (its dotted or its simple name).
Component* ComponentNamed(const GameObject& go, std::string_view type) {
    // Components are tried in index order and the first match wins, so of two types that share a
    // simple name the one at the lower index is returned. Only the component's own two names are
    // compared: asking for a base type's name does not find a component derived from it.
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        if (c && (c->TypeName() == type || c->SimpleName() == type)) return c;
    }
    return nullptr;
}

// Null passes through, so the parent of an object without one, or a path that Find does not
// resolve to an object, reaches Lua as a null Transform instead of being dereferenced.
Transform* TransformOf(GameObject* go) {
    return go ? &go->GetTransform() : nullptr;
}
// The reverse of TransformOf, for setters: a null parent from a script is handed on to SetParent
// as a null GameObject.
GameObject* ObjectOf(Transform* t) {
    return t ? &t->Owner() : nullptr;
}

// The hierarchy belongs to GameObject, not Transform. The parent, child and sibling members of
// engine.Transform therefore go through t.Owner() and convert between the two types with
// TransformOf and ObjectOf.
void BindObjects(State& state) {
    // Defaults supply the trailing parameters a script leaves out: Destroy(o) runs with a delay of
    // 0.
    Class<Object>(state, "engine.Object")
        .Property(
            "name", [](Object& o) { return o.Name(); }, &Rename)
        .Static(
            "Destroy", [](Object* o, float delay) { engine::Destroy(o, delay); }, Defaults{0.0f})
        .Static("DestroyImmediate", [](Object* o) { engine::DestroyImmediate(o); });

    // Both parameters of Create have defaults, so Create() makes an object named "GameObject" with
    // a null parent. The defaults are spelled as std::string and GameObject* because a bare
    // literal and nullptr would have the types of a char array and nullptr_t, not those of the
    // parameters.
    Class<GameObject, Object>(state, "engine.GameObject")
        .Static(
            "Create",
            [](std::string name, GameObject* parent) { return GameObject::Create(std::move(name), parent); },
            Defaults{std::string("GameObject"), static_cast<GameObject*>(nullptr)})
        .Static("Find", [](std::string_view nameOrPath) { return engine::scene::Find(nameOrPath); })
        .Property("activeSelf", [](GameObject& go) { return go.ActiveSelf(); })
        .Property("activeInHierarchy", [](GameObject& go) { return go.ActiveInHierarchy(); })
        .Method("SetActive", [](GameObject& go, bool active) { go.SetActive(active); })
        .Property("transform", [](GameObject& go) -> Transform& { return go.GetTransform(); })
        .Method("GetComponent",
                [](GameObject& go, std::string_view type) { return ComponentNamed(go, type); })
        .Method("AddComponent", [](GameObject& go, std::string_view type) {
            Component* c = go.AddComponent(type);
            // An unknown type name becomes an error here, whereas GetComponent answers null when
            // nothing matches. The name is copied into a std::string because the message is built
            // with string concatenation, which a string_view does not take part in directly.
            if (!c)
                throw engine::ArgumentError("no component type named '" + std::string(type) +
                                            "' is registered");
            return c;
        });

    // The lambdas for gameObject and transform spell out a reference as return type. Without it
    // the return type would be deduced as a plain value, and the lambda would try to copy the
    // object instead of naming the live one.
    Class<Component, Object>(state, "engine.Component")
        .Property("gameObject", [](Component& c) -> GameObject& { return c.Owner(); })
        .Property("transform", [](Component& c) -> Transform& { return c.GetTransform(); })
        .Property(
            "enabled", [](Component& c) { return c.Enabled(); },
            [](Component& c, bool enabled) { c.Enabled(enabled); });

    // The vector getters return values, so changing x in a table read from position does not move
    // the transform; a script has to assign the whole vector back. Assigning parent always passes
    // true for worldPositionStays, while the SetParent method lets the script choose.
    Class<Transform, Component>(state, "engine.Transform")
        .Property(
            "position", [](Transform& t) { return t.Position(); },
            [](Transform& t, Vec3 p) { t.Position(p); })
        .Property(
            "localPosition", [](Transform& t) { return t.LocalPosition(); },
            [](Transform& t, Vec3 p) { t.LocalPosition(p); })
        .Property(
            "eulerAngles", [](Transform& t) { return t.EulerAngles(); },
            [](Transform& t, Vec3 e) { t.EulerAngles(e); })
        .Property(
            "localEulerAngles", [](Transform& t) { return t.LocalEulerAngles(); },
            [](Transform& t, Vec3 e) { t.LocalEulerAngles(e); })
        .Property(
            "localScale", [](Transform& t) { return t.LocalScale(); },
            [](Transform& t, Vec3 s) { t.LocalScale(s); })
        .Property(
            "parent", [](Transform& t) { return TransformOf(t.Owner().Parent()); },
            [](Transform& t, Transform* parent) { t.Owner().SetParent(ObjectOf(parent), true); })
        .Method(
            "SetParent",
            [](Transform& t, Transform* parent, bool worldPositionStays) {
                // With the flag left out this does the same as assigning the parent property,
                // since its default is true.
                t.Owner().SetParent(ObjectOf(parent), worldPositionStays);
            },
            Defaults{true})
        .Property("childCount", [](Transform& t) { return static_cast<int>(t.Owner().ChildCount()); })
        .Method("GetChild",
                [](Transform& t, int index) -> Transform& {
                    GameObject& go = t.Owner();
                    // Indices are 0-based: with three children, 0 to 2 pass, while 3 and -1 throw.
                    // The negative test comes first so that the cast to size_t only sees values it
                    // can represent, and the check as a whole protects the dereference of Child
                    // below.
                    if (index < 0 || static_cast<size_t>(index) >= go.ChildCount())
                        throw engine::ArgumentError("Transform child out of bounds: index " +
                                                    std::to_string(index) + ", child count " +
                                                    std::to_string(go.ChildCount()));
                    return go.Child(static_cast<size_t>(index))->GetTransform();
                })
        .Method("Find", [](Transform& t, std::string_view path) { return TransformOf(t.Owner().Find(path)); })
        .Method("SetAsFirstSibling", [](Transform& t) { t.Owner().SetAsFirstSibling(); })
        .Method("SetAsLastSibling", [](Transform& t) { t.Owner().SetAsLastSibling(); })
        .Method("SetSiblingIndex", [](Transform& t, int index) { t.Owner().SiblingIndex(index); })
        .Method("GetSiblingIndex", [](Transform& t) { return t.Owner().SiblingIndex(); });

    // Cameras and layout rectangles are opaque: scripts pass them to the host (screen capture, point
    // conversions).
    Class<engine::Camera, Component>(state, "engine.Camera");
    // Bound with Component as its base, so scripts see the component members on it and reach
    // position or scale through its transform property.
    Class<engine::ui::RectTransform, Component>(state, "engine.ui.RectTransform");
}

// What the scripts hand to the host's animation and navigation helpers, with the values they read back.
void BindAnimationAndNavigation(State& state) {
    using engine::Animator;
    using engine::NavMeshAgent;
    using engine::NavMeshPath;
    // StringToHash is static, so a script can hash a name without holding an animator.
    Class<Animator, Component>(state, "engine.Animator")
        .Static("StringToHash", [](std::string_view name) { return Animator::StringToHash(name); })
        .Property(
            "speed", [](Animator& a) { return a.Speed(); }, [](Animator& a, float speed) { a.Speed(speed); });
    Class<NavMeshAgent, Component>(state, "engine.NavMeshAgent")
        .Property(
            "velocity", [](NavMeshAgent& a) { return a.Velocity(); },
            [](NavMeshAgent& a, Vec3 v) { a.Velocity(v); });
    // A path filled by the host: status 0 complete, 1 partial, 2 invalid; its corners.
    Class<NavMeshPath>(state, "engine.NavMeshPath")
        .Constructor<>()
        .Property("status", [](NavMeshPath& p) { return static_cast<int>(p.status); })
        .Property("corners", [](NavMeshPath& p) -> const std::vector<Vec3>& { return p.corners; });
}

// Properties given only a getter are read-only to scripts, which is the case for all the asset
// properties here.
void BindAssets(State& state) {
    Class<engine::Texture, Object>(state, "engine.Texture")
        .Property("width", [](engine::Texture& t) { return t.Width(); })
        .Property("height", [](engine::Texture& t) { return t.Height(); });
    // Adds no members of its own: width and height come from the engine.Texture base, which is why
    // that class is bound first.
    Class<engine::Texture2D, engine::Texture>(state, "engine.Texture2D");
    Class<engine::Sprite, Object>(state, "engine.Sprite");
    // The bytes reach Lua as a host object that holds a copy (lua/Containers.h), so a script that
    // edits them changes its own array and not the asset. The reference return type avoids a
    // further copy inside the lambda.
    Class<engine::TextAsset, Object>(state, "engine.TextAsset")
        .Property("text", [](engine::TextAsset& a) { return a.Text(); })
        .Property("bytes", [](engine::TextAsset& a) -> const engine::Bytes& { return a.GetBytes(); });
    Class<engine::AudioClip, Object>(state, "engine.AudioClip").Property("length", [](engine::AudioClip& a) {
        return a.Length();
    });

    // Float curves are values: a curve read from the host is a copy owned by Lua, and a curve handed to the
    // host is copied there.
    using engine::FloatCurve;
    // Here length is the number of keys, not a time span, unlike the property of the same name on
    // engine.AudioClip.
    Class<FloatCurve>(state, "engine.FloatCurve")
        .Constructor<>()
        .Static("Linear",
                [](float t0, float v0, float t1, float v1) { return FloatCurve::Linear(t0, v0, t1, v1); })
        .Method("AddKey", [](FloatCurve& c, float time, float value) { c.AddKey(time, value); })
        .Method("Evaluate", [](FloatCurve& c, float time) { return c.Evaluate(time); })
        .Property("length", [](FloatCurve& c) { return static_cast<int>(c.keys.size()); });
}

// The UI layer's event records, as handed to the scripts' event handlers; a script makes one to raise an
// event by hand.
void BindUiEventRecords(State& state) {
    using engine::ui::AxisEventData;
    using engine::ui::BaseEventData;
    using engine::ui::PointerEventData;
    Class<BaseEventData>(state, "engine.ui.BaseEventData")
        .Constructor<>()
        .Field("used", &BaseEventData::used)
        .Method("Use", [](BaseEventData& e) { e.Use(); })
        .Property("selectedObject", [](BaseEventData& e) { return e.SelectedObject(); });
    // The used flag, Use and selectedObject come from the BaseEventData base. The members
    // pointerEnter and pointerPress are held in wrappers, so their getters hand Lua the plain
    // pointer from get(), and neither has a setter.
    Class<PointerEventData, BaseEventData>(state, "engine.ui.PointerEventData")
        .Constructor<>()
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Property(
            "button", [](PointerEventData& e) { return static_cast<int>(e.button); },
            [](PointerEventData& e, int b) {
                // The cast below accepts any int, so without this test a 3 would be stored as a
                // button that has no meaning. Throwing before the assignment leaves the old button
                // in place.
                if (b < 0 || b > 2) throw engine::ArgumentError("button: 0, 1 or 2 expected");
                e.button = static_cast<PointerEventData::InputButton>(b);
            })
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("dragging", &PointerEventData::dragging)
        .Property("pointerEnter", [](PointerEventData& e) { return e.pointerEnter.get(); })
        .Property("pointerPress", [](PointerEventData& e) { return e.pointerPress.get(); })
        .Property("pressEventCamera", [](PointerEventData& e) { return e.PressEventCamera(); })
        .Property("enterEventCamera", [](PointerEventData& e) { return e.EnterEventCamera(); });
    Class<AxisEventData, BaseEventData>(state, "engine.ui.AxisEventData")
        .Constructor<>()
        .Field("moveVector", &AxisEventData::moveVector)
        .Property(
            "moveDir", [](AxisEventData& e) { return static_cast<int>(e.moveDir); },
            [](AxisEventData& e, int d) {
                // Five values are valid, 0 to 4; -1 or 5 throws and leaves moveDir as it was. The
                // getter casts the other way, so a 3 written by a script reads back as 3.
                if (d < 0 || d > 4) throw engine::ArgumentError("moveDir: 0 to 4 expected");
                e.moveDir = static_cast<engine::ui::MoveDirection>(d);
            });
}

// The platform's HTTP requests: a form a script fills for a POST, and a request it can start and poll.
void BindWeb(State& state) {
    using engine::WebForm;
    using engine::WebRequest;
    Class<WebForm>(state, "engine.WebForm")
        .Constructor<>()
        .Method("AddField", [](WebForm& f, std::string name,
                               std::string value) { f.AddField(std::move(name), std::move(value)); })
        .Method(
            "AddBinary",
            [](WebForm& f, std::string name, engine::Bytes data, std::string fileName, std::string mimeType) {
                // The parameters arrive by value and are moved on, which spares a second copy of a
                // large byte array. A call with only name, data and file name gets
                // "application/octet-stream" as its type.
                f.AddBinary(std::move(name), std::move(data), std::move(fileName), std::move(mimeType));
            },
            Defaults{std::string("application/octet-stream")})
        .Property("isMultipart", [](WebForm& f) { return f.IsMultipart(); });
    // No constructor is bound, so a script obtains a request from Get or Post. The Send wrapper
    // returns nothing to wait on: the script calls Send, polls isDone, and then looks at the error
    // flags before using text or responseCode.
    Class<WebRequest>(state, "engine.WebRequest")
        .Static("Get", [](std::string url) { return WebRequest::Get(std::move(url)); })
        .Static("Post",
                [](std::string url, const WebForm& form) { return WebRequest::Post(std::move(url), form); })
        .Method("Send", [](WebRequest& r) { r.Send(); })
        .Method("Abort", [](WebRequest& r) { r.Abort(); })
        .Property(
            "timeout", [](WebRequest& r) { return r.Timeout(); },
            [](WebRequest& r, int seconds) { r.Timeout(seconds); })
        .Property("url", [](WebRequest& r) { return r.Url(); })
        .Property("method", [](WebRequest& r) { return r.Method(); })
        .Property("isDone", [](WebRequest& r) { return r.IsDone(); })
        .Property("isNetworkError", [](WebRequest& r) { return r.IsNetworkError(); })
        .Property("isHttpError", [](WebRequest& r) { return r.IsHttpError(); })
        .Property("error", [](WebRequest& r) { return r.Error(); })
        .Property("responseCode", [](WebRequest& r) { return static_cast<int>(r.ResponseCode()); })
        .Property("text", [](WebRequest& r) { return r.Text(); });
}

// What a timeline hands to the behaviours of its clips, passed on to the scripts' callbacks: the handle of a
// clip's running playable and the per-frame record (a script makes one to raise a notification by hand).
void BindTimelineRecords(State& state) {
    using engine::timeline::FrameData;
    using engine::timeline::Playable;
    // There is no constructor and no setter, so a script can only inspect a playable that the host
    // gave it.
    Class<Playable>(state, "engine.timeline.Playable")
        .Method("IsValid", [](Playable& p) { return p.IsValid(); })
        .Property("time", [](Playable& p) { return p.Time(); })
        .Property("duration", [](Playable& p) { return p.Duration(); })
        .Property("id", [](Playable& p) { return p.Id(); });
    // Each field is bound by its member pointer, so a field added to the C++ record stays
    // invisible to scripts until it gets a line here.
    Class<FrameData>(state, "engine.timeline.FrameData")
        .Constructor<>()
        .Field("frameId", &FrameData::frameId)
        .Field("deltaTime", &FrameData::deltaTime)
        .Field("weight", &FrameData::weight)
        .Field("effectiveWeight", &FrameData::effectiveWeight)
        .Field("effectiveParentDelay", &FrameData::effectiveParentDelay)
        .Field("effectiveParentSpeed", &FrameData::effectiveParentSpeed)
        .Field("effectiveSpeed", &FrameData::effectiveSpeed)
        .Field("flags", &FrameData::flags);
}

void BindTimeAndFacts(State& state) {
    // The layer binds asynchronous operations for itself (isDone, progress, priority); here they get their
    // name.
    Class<engine::AsyncOperation>(state, "engine.AsyncOperation");

    // The getters call GetTime() on every read, so scripts see the current frame's values and not
    // those at binding time. Writing timeScale goes through the player rather than into the time
    // record; the other properties have no setter.
    Class<TimeFacts>(state, "engine.Time")
        .StaticProperty("deltaTime", [] { return engine::GetTime().deltaTime; })
        .StaticProperty("unscaledDeltaTime", [] { return engine::GetTime().unscaledDeltaTime; })
        .StaticProperty("time", [] { return engine::GetTime().time; })
        .StaticProperty("frameCount", [] { return engine::GetTime().frameCount; })
        .StaticProperty(
            "timeScale", [] { return engine::GetTime().timeScale; },
            [](float scale) { engine::Player::Get().TimeScale(scale); });

    Class<ApplicationFacts>(state, "engine.Application")
        .StaticProperty("platform", [] { return std::string(engine::Device().PlatformName()); })
        .StaticProperty("dataPath", [] { return engine::Device().dataPath; })
        .StaticProperty("persistentDataPath", [] { return engine::Device().persistentDataPath; })
        .StaticProperty("streamingAssetsPath", [] { return engine::Device().streamingAssetsPath; })
        .StaticProperty("version", [] { return engine::Device().version; })
        // Asks the player to quit: it stops at the start of its next frame, running the quit hooks.
        .Static("Quit", [] { engine::Player::Get().Quit(); });

    // Value records are plain tables ({x, y, z}, {r, g, b, a}); these make them.
    GlobalFunction(
        state, "engine.Vector2.New",
        [](float x, float y) {
            // Omitted trailing components become 0: New(3) gives {3, 0}.
            return engine::Vec2{x, y};
        },
        Defaults{0.0f, 0.0f});
    GlobalFunction(
        state, "engine.Vector3.New",
        [](float x, float y, float z) {
            return Vec3{x, y, z};
        },
        Defaults{0.0f, 0.0f, 0.0f});
    GlobalFunction(
        state, "engine.Color.New",
        [](float r, float g, float b, float a) {
            // Alpha defaults to 1 and the other channels to 0, so New() is opaque black and New(1)
            // is opaque red, {1, 0, 0, 1}.
            return engine::Color{r, g, b, a};
        },
        Defaults{0.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace

// The guard is a flag in the Lua registry, so it belongs to one state and goes away with it. A
// static C++ flag would leave a second state in the same process without its bindings.
void BindEngine(State& state) {
    // Once per state. Another binding list may have declared some engine classes for its own fields already;
    // binding them again here publishes them with their members.
    lua_State* L = state.L();
    lua_getfield(L, LUA_REGISTRYINDEX, "engine.bound");
    // A state not yet bound has no such key; lua_getfield then pushes nil, which converts to
    // false. The pop removes the pushed value in either case and keeps the stack balanced.
    bool bound = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (bound) return;
    // Set before the lists run, so a call to BindEngine made during binding returns at once
    // instead of starting over.
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, "engine.bound");
    // Must come first: it binds Object and Component, which the animation, navigation and asset
    // classes name as their bases. The last four lists use no base from another list, so their
    // order among themselves does not matter for that.
    BindObjects(state);
    BindAnimationAndNavigation(state);
    BindAssets(state);
    BindTimeAndFacts(state);
    BindUiEventRecords(state);
    BindWeb(state);
    BindTimelineRecords(state);
}

}  // namespace lua
