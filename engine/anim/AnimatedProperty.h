#pragma once
// Animatable float properties of components, by name: how curves of animation clips and tweens reach a value
// such as a layout rectangle's anchored x or a graphic's colour alpha without knowing the component's type.
//
// A component type registers each property once (`RegisterFloatProperty<T>("color.a", get, set)`); a curve
// bound to "color.a" on an object then drives the first component of that object, in component order, that
// has a property of that name (derived types included). The engine registers the Transform's
// "localPosition.x|y|z", "localScale.x|y|z" and "localEulerAngles.x|y|z", and the widgets' layout rectangle
// "anchoredPosition.x|y", graphic and sprite colour "color.r|g|b|a" and canvas group "alpha".
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Component.h"

namespace engine {

class GameObject;

struct FloatProperty {
    std::string name;
    std::function<float(Component&)> get;
    std::function<void(Component&, float)> set;
};

namespace detail {
using ComponentIsA = bool (*)(const Component*);
void RegisterFloatProperty(ComponentIsA isA, const std::type_info& type, FloatProperty property);
}  // namespace detail

// Registers (or replaces) the property `name` of component type T. Main thread only.
template <class T>
void RegisterFloatProperty(std::string name, std::function<float(T&)> get,
                           std::function<void(T&, float)> set) {
    detail::RegisterFloatProperty(
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, typeid(T),
        FloatProperty{std::move(name), [get](Component& c) { return get(static_cast<T&>(c)); },
                      [set](Component& c, float v) { set(static_cast<T&>(c), v); }});
}

// The property of that name on this component; null when its type has none.
const FloatProperty* FindFloatProperty(const Component& component, std::string_view name);

// A property bound to one component: what a curve or a tween writes through.
struct BoundFloatProperty {
    Ref<Component> component;
    const FloatProperty* property = nullptr;
    explicit operator bool() const { return property && component; }
    float Get() const { return property->get(*component); }
    void Set(float v) const { property->set(*component, v); }
};

// The first component of the object (in component order) with a property of that name; empty when none.
BoundFloatProperty BindFloatProperty(GameObject& object, std::string_view name);

}  // namespace engine
