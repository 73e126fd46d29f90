#pragma once
// Test components shared by the presentation tests: a gauge whose floats are animatable properties, and a
// recorder of engine messages (animation events) with their text arguments.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/anim/AnimatedProperty.h"

namespace presentationtest {

class Gauge : public engine::Component {
public:
    float value = 0;
    float alpha = 1;
    engine::Color color = engine::Color::White();
    static void Register() {
        engine::RegisterFloatProperty<Gauge>(
            "value", [](Gauge& g) { return g.value; }, [](Gauge& g, float v) { g.value = v; });
        engine::RegisterFloatProperty<Gauge>(
            "color.a", [](Gauge& g) { return g.color.a; }, [](Gauge& g, float v) { g.color.a = v; });
        engine::RegisterFloatProperty<Gauge>(
            "color.r", [](Gauge& g) { return g.color.r; }, [](Gauge& g, float v) { g.color.r = v; });
        engine::RegisterFloatProperty<Gauge>(
            "color.g", [](Gauge& g) { return g.color.g; }, [](Gauge& g, float v) { g.color.g = v; });
        engine::RegisterFloatProperty<Gauge>(
            "color.b", [](Gauge& g) { return g.color.b; }, [](Gauge& g, float v) { g.color.b = v; });
    }
};

// A component with only an "alpha" property, like a canvas group.
class Group : public engine::Component {
public:
    float alpha = 1;
    static void Register() {
        engine::RegisterFloatProperty<Group>(
            "alpha", [](Group& g) { return g.alpha; }, [](Group& g, float v) { g.alpha = v; });
    }
};

class Recorder : public engine::Component {
public:
    std::vector<std::string> calls;  // "Method(argument)"
    void Listen(const std::string& method) {
        OnMessage(method,
                  [this, method](const std::string& arg) { calls.push_back(method + "(" + arg + ")"); });
    }
};

}  // namespace presentationtest
