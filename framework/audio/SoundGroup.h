#pragma once
// VAvivozozo::SoundGroup: a named pool of sound agents with a mute flag and a volume that apply to all of
// them. A sound request takes the first agent not in use (its source not playing, and not paused); agents
// are addressed afterwards by the serial id of their sound. The agents are scene objects the group does not
// own: one destroyed elsewhere drops out of the group (it counts no more and is never handed out).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/assets/AudioClip.h"
#include "framework/audio/PlaySoundParams.h"

namespace VAvivozozo {

class SoundAgent;

class SoundGroup {
public:
    explicit SoundGroup(std::string name) : m_Name(std::move(name)) {}
    SoundGroup(const SoundGroup&) = delete;
    SoundGroup& operator=(const SoundGroup&) = delete;

    const std::string& Name() const { return m_Name; }

    bool Mute() const { return m_Mute; }
    // Stores the flag and sets the mute flag of every agent's source to it.
    void Mute(bool mute);
    float Volume() const { return m_Volume; }
    // Stores the volume and sets every agent's Volume to that same value (replacing the per-sound factor).
    void Volume(float volume);

    // The live agents.
    int SoundAgentCount() const;
    // Appends the agent, its source's mute flag set to the group's (the group's volume is not applied);
    // nothing for null or an agent already listed.
    void AddSoundAgent(SoundAgent* agent);
    void RemoveSoundAgent(SoundAgent* agent);

    // Some agent has that full name and its source plays.
    bool IsPlaying(std::string_view fullName) const;
    // The first agent not in use gets the sound and plays it; null (with the engine warning "Have not sound
    // agent ") when every agent is in use.
    SoundAgent* PlaySound(int32_t serialID, engine::AudioClip* clip, const PlaySoundParams& params);
    // The first agent with that serial id gets Stop / Pause / Resume; false when none has it.
    bool StopSound(int32_t serialID, float fadeOutSeconds);
    bool PauseSound(int32_t serialID, float fadeOutSeconds);
    bool ResumeSound(int32_t serialID, float fadeInSeconds);
    // Stop on every agent in use; the others are left as they are.
    void StopAllSounds(float fadeOutSeconds);
    // The first live agent with that serial id, or null.
    SoundAgent* FindAgent(int32_t serialID) const;

    // The agents in the order they were added (destroyed ones compare as null).
    const std::vector<engine::Ref<SoundAgent>>& SoundAgents() const { return m_SoundAgents; }

private:
    void DropDestroyed();

    std::string m_Name;
    std::vector<engine::Ref<SoundAgent>> m_SoundAgents;
    bool m_Mute = false;
    float m_Volume = 1;
};

}  // namespace VAvivozozo
