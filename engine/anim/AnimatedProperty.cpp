/*
 * Keeps one process-wide table of named float accessors, each tied to a component type, and
 * resolves a name to the accessor that fits a given component. Registration and look-up both enter
 * the engine's own properties first, so these sit at the front of the table, and look-ups walk it
 * from the back. Binding tries an object's components in turn and pairs the first fit with a
 * pointer to its accessor. That pointer stays good because entries are overwritten in place and
 * never removed.
 */
#include "engine/anim/AnimatedProperty.h"

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// `type` identifies the exact type an entry was registered for, so that it can be replaced; `isA`
// decides which components it serves, derived types included.
struct Entry {
    detail::ComponentIsA isA;
    const std::type_info* type;
    std::unique_ptr<FloatProperty> property;  // stable address for bound properties
};

// Allocated once and never deleted, so accessors bound by objects with static lifetime outlast
// static destruction.
std::vector<Entry>& Entries() {
    static auto* entries = new std::vector<Entry>();
    return *entries;
}

void RegisterTransformProperties() {
    using V = Vec3;
    struct Axis {
        const char* suffix;
        float V::*member;
    };
    static const Axis axes[] = {{"x", &V::x}, {"y", &V::y}, {"z", &V::z}};
    for (const Axis& a : axes) {
        float V::*m = a.member;
        RegisterFloatProperty<Transform>(
            std::string("localPosition.") + a.suffix, [m](Transform& t) { return t.LocalPosition().*m; },
            [m](Transform& t, float v) {
                // One axis is changed by reading the whole vector and writing it back: with a
                // position of (1, 2, 3), setting "localPosition.y" to 5 writes (1, 5, 3).
                V p = t.LocalPosition();
                p.*m = v;
                t.LocalPosition(p);
            });
        RegisterFloatProperty<Transform>(
            std::string("localScale.") + a.suffix, [m](Transform& t) { return t.LocalScale().*m; },
            [m](Transform& t, float v) {
                V s = t.LocalScale();
                s.*m = v;
                t.LocalScale(s);
            });
        RegisterFloatProperty<Transform>(
            std::string("localEulerAngles.") + a.suffix,
            [m](Transform& t) { return t.LocalEulerAngles().*m; },
            [m](Transform& t, float v) {
                V e = t.LocalEulerAngles();
                e.*m = v;
                t.LocalEulerAngles(e);
            });
    }
}

// The widget properties that fades, colour tweens and clips built at run time drive.
void RegisterUiProperties() {
    RegisterFloatProperty<ui::RectTransform>(
        "anchoredPosition.x", [](ui::RectTransform& r) { return r.AnchoredPosition().x; },
        [](ui::RectTransform& r, float v) {
            r.AnchoredPosition({v, r.AnchoredPosition().y});
        });
    RegisterFloatProperty<ui::RectTransform>(
        "anchoredPosition.y", [](ui::RectTransform& r) { return r.AnchoredPosition().y; },
        [](ui::RectTransform& r, float v) {
            r.AnchoredPosition({r.AnchoredPosition().x, v});
        });
    struct Channel {
        const char* name;
        float Color::*member;
    } channels[] = {
        {"color.r", &Color::r}, {"color.g", &Color::g}, {"color.b", &Color::b}, {"color.a", &Color::a}};
    for (const Channel& ch : channels) {
        // The lambdas outlive the local `channels` array, so they capture a copy of the member
        // pointer instead of the row.
        float Color::*m = ch.member;
        RegisterFloatProperty<ui::Graphic>(
            ch.name, [m](ui::Graphic& g) { return g.color.*m; },
            [m](ui::Graphic& g, float v) { g.color.*m = v; });
        RegisterFloatProperty<ui::SpriteRenderer>(
            ch.name, [m](ui::SpriteRenderer& g) { return g.color.*m; },
            [m](ui::SpriteRenderer& g, float v) { g.color.*m = v; });
    }
    RegisterFloatProperty<ui::CanvasGroup>(
        "alpha", [](ui::CanvasGroup& g) { return g.alpha; },
        [](ui::CanvasGroup& g, float v) { g.alpha = v; });
}

void EnsureBuiltIns() {
    static bool done = false;
    if (done) return;
    // Set before registering, because each registration below calls back into this function and
    // would otherwise recurse without end.
    done = true;
    RegisterTransformProperties();
    RegisterUiProperties();
}

}  // namespace

// The same type and name overwrites the accessor object itself, so properties already bound use
// the new functions. The entry also keeps its place in the table: registering a base type's
// property again does not move it ahead of a derived type's later one.
void detail::RegisterFloatProperty(ComponentIsA isA, const std::type_info& type, FloatProperty property) {
    EnsureBuiltIns();
    for (Entry& e : Entries())
        if (*e.type == type && e.property->name == property.name) {
            *e.property = std::move(property);
            return;
        }
    Entries().push_back({isA, &type, std::make_unique<FloatProperty>(std::move(property))});
}

const FloatProperty* FindFloatProperty(const Component& component, std::string_view name) {
    EnsureBuiltIns();
    // The most recently registered match wins, so a derived type can replace a property of its base.
    const auto& entries = Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->property->name == name && it->isA(&component)) return it->property.get();
    return nullptr;
}

// Components already marked for destruction are passed over, so a later component with the same
// property can be bound in their place.
BoundFloatProperty BindFloatProperty(GameObject& object, std::string_view name) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c->DestroyRequested()) continue;
        if (const FloatProperty* p = FindFloatProperty(*c, name)) return {Ref<Component>(c), p};
    }
    return {};
}

}  // namespace engine
