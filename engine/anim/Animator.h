#pragma once
// The animator: runs the state machine of an animator controller on its object. Each layer plays one state
// (a clip) and, during a cross-fade, the next one beside it; their curves drive properties below the object
// and their events call named message handlers of the object's components. Parameters are stored by name and
// hash; with no transitions in the controller data they are read back by the code that set them.
//
// Advances in the Animation phase of the frame (see docs/engine.md, "Presentation").
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/assets/AnimationClip.h"

namespace engine {

// What a layer is playing.
struct AnimatorStateInfo {
    int shortNameHash = 0;  // hash of the state's name
    int fullPathHash = 0;   // hash of "<layer name>.<state name>"
    // Seconds played divided by the clip's length; grows past 1 (the integer part counts the passes). A state
    // whose clip has length 0, or that has no clip, reads 1 once it has been evaluated after starting.
    float normalizedTime = 0;
    float length = 0;  // clip length in seconds
    float speed = 1;
    bool loop = false;
    // True when `name` is the state's name or its "<layer name>.<state name>".
    bool IsName(std::string_view name) const;
};

// A controller built on another in which clips can be replaced: every clip is looked up by name, so a
// replacement of the same name takes its place in every state that played the original.
class AnimatorOverrideController : public AnimatorController {
public:
    explicit AnimatorOverrideController(AnimatorController* base);
    const char* KindName() const override { return "AnimatorOverrideController"; }
    AnimatorController* BaseController() const { return m_base.get(); }

    // Replaces the clip named `originalName` by `replacement` (kept by this controller); false when the base
    // has no clip of that name.
    bool OverrideClip(const std::string& originalName, std::unique_ptr<AnimationClip> replacement);
    // Replaces every clip by a clone of itself with the same name, so events added to the clips change only
    // the users of this controller.
    void CloneEveryClip();

private:
    Ref<AnimatorController> m_base;
    std::vector<std::unique_ptr<AnimationClip>> m_owned;
};

class Animator : public Component {
public:
    enum class UpdateMode { Normal, UnscaledTime };
    // "Start from the state's current time when it already plays, else from its beginning".
    static constexpr float kDefaultTime = -std::numeric_limits<float>::infinity();

    Animator();
    ~Animator() override;

    // The hash of a state or parameter name: CRC-32 (the polynomial of zlib and PNG) of the UTF-8 bytes, as a
    // signed 32-bit number. "Base Layer.Idle" and "Idle" hash differently.
    static int StringToHash(std::string_view name);

    AnimatorController* Controller() const { return m_controller.get(); }
    // A controller owned elsewhere (a bundle's); every layer restarts at its default state.
    void Controller(AnimatorController* controller);
    // A controller this animator keeps and deletes (an override controller made for it).
    void Controller(std::unique_ptr<AnimatorController> controller);
    void Controller(std::nullptr_t) { Controller(static_cast<AnimatorController*>(nullptr)); }

    float Speed() const { return m_speed; }
    void Speed(float speed) { m_speed = speed; }
    UpdateMode GetUpdateMode() const { return m_updateMode; }
    void SetUpdateMode(UpdateMode m) { m_updateMode = m; }

    int LayerCount() const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being faded to; all zero when the layer is not in a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateHash) const;

    // Switches to a state at once. `layer` -1 takes the first layer that has the state. `normalizedTime` is
    // where the state starts (a fraction of its clip); kDefaultTime keeps the time of a state that already
    // plays on that layer and starts any other from 0. A missing state is a warning line and changes nothing.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kDefaultTime);
    void Play(int stateHash, int layer = -1, float normalizedTime = kDefaultTime);
    // Fades from the current state to `state` over `normalizedDuration` times the current state's length
    // (0: at once, like Play). `normalizedTimeOffset` as Play's `normalizedTime`.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = kDefaultTime);
    void CrossFade(int stateHash, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = kDefaultTime);

    // ---- parameters: a missing parameter, or one of another kind, is a warning line; reads then give
    // 0/false.
    bool HasParameter(std::string_view name) const;
    bool HasParameter(int hash) const;
    size_t ParameterCount() const { return m_params.size(); }
    void SetBool(std::string_view name, bool v);
    void SetBool(int hash, bool v);
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    void SetFloat(std::string_view name, float v);
    void SetFloat(int hash, float v);
    float GetFloat(std::string_view name) const;
    float GetFloat(int hash) const;
    void SetInteger(std::string_view name, int v);
    void SetInteger(int hash, int v);
    int GetInteger(std::string_view name) const;
    int GetInteger(int hash) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);

    // Advances every layer by `seconds` now (already scaled), as the frame does.
    void Update(float seconds);

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    using Kind = AnimatorController::ParameterKind;
    struct Param {
        std::string name;
        int hash;
        Kind kind;
        float value;
    };
    struct StatePlay {
        int state = -1;     // index in the layer's states
        double time = 0;    // unwrapped seconds of the clip
        bool fresh = true;  // not evaluated since it started
        uint64_t startFrame = 0;
    };
    struct LayerRun {
        StatePlay current;
        StatePlay next;
        bool inTransition = false;
        double transitionDuration = 0;
        double transitionElapsed = 0;
    };

    void Restart();
    void FrameTick();
    void Advance(double seconds, bool frame);
    void AdvancePlay(int layer, StatePlay& p, double seconds, bool frame);
    const AnimatorController::State* StateOf(int layer, int index) const;
    AnimationClip* ClipOf(int layer, int index) const;
    AnimatorStateInfo Info(int layer, const StatePlay& p) const;
    bool Find(int stateHash, int& layer, int& index) const;
    void Switch(int stateHash, const std::string& label, float duration, int layer, float offset);
    Param* ParamFor(int hash, std::string_view label, Kind kind, bool warn) const;
    void Set(int hash, std::string_view label, Kind kind, float v);
    float Get(int hash, std::string_view label, Kind kind) const;
    friend struct AnimatorSystem;

    Ref<AnimatorController> m_controller;
    std::unique_ptr<AnimatorController> m_ownedController;
    std::vector<LayerRun> m_layers;
    mutable std::vector<Param> m_params;
    float m_speed = 1;
    UpdateMode m_updateMode = UpdateMode::Normal;
    uint64_t m_generation = 0;  // changes whenever a play is replaced, so events stop firing for the old one
};

}  // namespace engine
