#include "engine/anim/AnimatedProperty.h"

#include <memory>
#include <vector>

#include "engine/GameObject.h"

namespace engine {
namespace {

struct Entry {
    detail::ComponentIsA isA;
    const std::type_info* type;
    std::unique_ptr<FloatProperty> property;  // stable address for bound properties
};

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

void EnsureBuiltIns() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterTransformProperties();
}

}  // namespace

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

BoundFloatProperty BindFloatProperty(GameObject& object, std::string_view name) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c->DestroyRequested()) continue;
        if (const FloatProperty* p = FindFloatProperty(*c, name)) return {Ref<Component>(c), p};
    }
    return {};
}

}  // namespace engine
