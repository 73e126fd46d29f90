#pragma once
// The legacy animation player: clips added by name (often built at run time, with curves on properties such
// as a layout rectangle's anchored position or a graphic's alpha) and played by name. Each playing clip
// drives its curves and calls its events on the object's components; a clip that does not loop stops at its
// end after writing its last values and calling the events at its end.
//
// Advances in the Animation phase of the frame, on scaled time (see docs/engine.md, "Presentation").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/assets/AnimationClip.h"

namespace engine {

// One clip of the player, under its name.
struct AnimationState {
    std::string name;
    Ref<AnimationClip> clip;
    double time = 0;  // unwrapped seconds since it started
    float speed = 1;
    float weight = 1;  // recorded; clips playing together each write their own curves, the later added last
    bool playing = false;
    float Length() const { return clip ? clip->length : 0; }
    float NormalizedTime() const { return Length() > 0 ? static_cast<float>(time / Length()) : 0; }
};

class Animation : public Component {
public:
    ~Animation() override;

    // The clip played on enable when `playAutomatically` is set.
    Ref<AnimationClip> clip;
    bool playAutomatically = true;

    // Adds a clip under a name; an existing state of that name takes the new clip and stops. The owned form
    // keeps the clip (clips built at run time) and deletes it with the player or the next clip of that name.
    void AddClip(AnimationClip* clip, std::string name);
    void AddClip(std::unique_ptr<AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    AnimationClip* GetClip(std::string_view name) const;
    size_t GetClipCount() const { return m_states.size(); }
    AnimationState* State(std::string_view name);

    // Plays the named clip from its start and stops every other one; false (with a warning line) when there
    // is no clip of that name. Play() plays `clip`.
    bool Play();
    bool Play(std::string_view name);
    // Plays the named clip at the given weight without stopping the others; a clip already playing keeps its
    // time. The fade is not simulated: the weight applies at once.
    void Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct LegacyAnimationSystem;
    struct Entry {
        AnimationState state;
        std::unique_ptr<AnimationClip> owned;
        bool fresh = true;
        uint64_t startFrame = 0;
        uint64_t generation = 0;
    };
    Entry* Find(std::string_view name);
    const Entry* Find(std::string_view name) const;
    void Start(Entry& e);
    void FrameTick();

    std::vector<std::unique_ptr<Entry>> m_states;
    // Clips and states replaced or removed while their events may be running; freed after the frame's pass.
    std::vector<std::unique_ptr<Entry>> m_retired;
    uint64_t m_generation = 0;
};

}  // namespace engine
