#pragma once
// Animation clips and controllers as data: float curves on properties of objects below the animated one,
// animation events (a method name, a time and a text argument), and state machines of clips.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
};

// A float curve with linear interpolation between keys, clamped outside them; no keys evaluates to 0.
struct FloatCurve {
    std::vector<Keyframe> keys;
    float Evaluate(float time) const;
    // A straight line from (t0, v0) to (t1, v1).
    static FloatCurve Linear(float t0, float v0, float t1, float v1) { return {{{t0, v0}, {t1, v1}}}; }
    // Inserts the key in time order (after keys of the same time).
    void AddKey(float time, float value);
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
};

class AnimationClip : public Asset {
public:
    using Asset::Asset;
    const char* KindName() const override { return "AnimationClip"; }

    struct Binding {
        std::string path;      // object below the animated one ("" for itself)
        std::string property;  // e.g. "anchoredPosition.x", "color.a"
        FloatCurve curve;
    };
    float length = 0;
    float frameRate = 60;
    bool loop = false;
    bool legacy = false;
    std::vector<Binding> curves;
    std::vector<AnimationEvent> events;

    void AddEvent(AnimationEvent e) { events.push_back(std::move(e)); }
    // Binds a curve to a property of the object at `path` (replacing an earlier curve of the same binding).
    void SetCurve(const std::string& path, const std::string& property, FloatCurve curve);
    // A separate clip with the same name, length, curves and events.
    std::unique_ptr<AnimationClip> Clone() const;
};

// A state machine of clips, as the animator runs it.
class AnimatorController : public Asset {
public:
    using Asset::Asset;
    const char* KindName() const override { return "AnimatorController"; }

    enum class ParameterKind { Float, Int, Bool, Trigger };
    struct Parameter {
        std::string name;
        ParameterKind kind = ParameterKind::Bool;
        float defaultValue = 0;
    };
    struct State {
        std::string name;
        std::string clip;  // name of a clip in `clips`
        float speed = 1;
    };
    struct Layer {
        std::string name = "Base Layer";
        std::vector<State> states;
        std::string defaultState;
    };
    std::vector<Ref<AnimationClip>> clips;
    std::vector<Parameter> parameters;
    std::vector<Layer> layers;

    AnimationClip* FindClip(const std::string& name) const {
        for (const auto& c : clips)
            if (c && c->Name() == name) return c.get();
        return nullptr;
    }
};

}  // namespace engine
