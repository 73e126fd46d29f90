/*
 * Hands sound requests to a list of agents and routes later calls back to them by serial id.
 * PlaySound claims the first free agent and stamps it with the id, and StopSound, PauseSound and
 * ResumeSound find it again through FindAgent. Agents can be destroyed while they are listed, so
 * walks over the list tolerate null references; adding or removing an agent also erases them.
 */
#include "framework/audio/SoundGroup.h"

#include <algorithm>

#include "engine/Log.h"
#include "framework/audio/SoundAgent.h"

namespace VAvivozozo {

void SoundGroup::Mute(bool mute) {
    m_Mute = mute;
    for (const auto& a : m_SoundAgents)
        if (SoundAgent* agent = a.get()) agent->Mute(mute);
}

void SoundGroup::Volume(float volume) {
    m_Volume = volume;
    for (const auto& a : m_SoundAgents)
        if (SoundAgent* agent = a.get()) agent->Volume(volume);
}

int SoundGroup::SoundAgentCount() const {
    return static_cast<int>(
        std::count_if(m_SoundAgents.begin(), m_SoundAgents.end(), [](const auto& a) { return a.get(); }));
}

void SoundGroup::DropDestroyed() {
    std::erase_if(m_SoundAgents, [](const auto& a) { return !a; });
}

void SoundGroup::AddSoundAgent(SoundAgent* agent) {
    if (!agent) return;
    DropDestroyed();
    for (const auto& a : m_SoundAgents)
        if (a.get() == agent) return;
    agent->Mute(m_Mute);
    m_SoundAgents.emplace_back(agent);
}

void SoundGroup::RemoveSoundAgent(SoundAgent* agent) {
    std::erase_if(m_SoundAgents, [agent](const auto& a) { return !a || a.get() == agent; });
}

bool SoundGroup::IsPlaying(std::string_view fullName) const {
    for (const auto& a : m_SoundAgents)
        if (SoundAgent* agent = a.get())
            if (agent->FullName() == fullName && agent->IsPlaying()) return true;
    return false;
}

SoundAgent* SoundGroup::PlaySound(int32_t serialID, engine::AudioClip* clip, const PlaySoundParams& params) {
    SoundAgent* agent = nullptr;
    // List order decides: with the first agent playing and the second paused, the third is taken.
    for (const auto& a : m_SoundAgents)
        if (SoundAgent* candidate = a.get(); candidate && !candidate->InUse()) {
            agent = candidate;
            break;
        }
    if (!agent) {
        engine::log::Warning("Have not sound agent ");
        return nullptr;
    }
    agent->FullName(params.fullName);
    agent->SerialID(serialID);
    // A sound's factor of 0.5 in a group at volume 0.8 gives 0.4.
    agent->Volume(params.volume * m_Volume);
    agent->Loop(params.loop);
    agent->Mute(params.mute || m_Mute);
    // The clip before the position: a new clip rewinds the source.
    agent->SetSoundAsset(clip);
    agent->Time(params.time);
    // Play comes last: its fade targets the volume set above, and the source needs its clip by
    // then.
    agent->Play(params.fadeInSeconds);
    return agent;
}

SoundAgent* SoundGroup::FindAgent(int32_t serialID) const {
    // Ids outlive their sounds, so the id of a finished sound still matches until the agent is
    // reused; 0 matches agents that were never given one.
    for (const auto& a : m_SoundAgents)
        if (SoundAgent* agent = a.get(); agent && agent->SerialID() == serialID) return agent;
    return nullptr;
}

bool SoundGroup::StopSound(int32_t serialID, float fadeOutSeconds) {
    SoundAgent* agent = FindAgent(serialID);
    if (!agent) return false;
    agent->Stop(fadeOutSeconds);
    return true;
}

bool SoundGroup::PauseSound(int32_t serialID, float fadeOutSeconds) {
    SoundAgent* agent = FindAgent(serialID);
    if (!agent) return false;
    agent->Pause(fadeOutSeconds);
    return true;
}

bool SoundGroup::ResumeSound(int32_t serialID, float fadeInSeconds) {
    SoundAgent* agent = FindAgent(serialID);
    if (!agent) return false;
    agent->Resume(fadeInSeconds);
    return true;
}

void SoundGroup::StopAllSounds(float fadeOutSeconds) {
    // Paused agents count as in use, so they are stopped too and give back their clips.
    for (size_t i = 0; i < m_SoundAgents.size(); ++i)
        if (SoundAgent* agent = m_SoundAgents[i].get(); agent && agent->InUse()) agent->Stop(fadeOutSeconds);
}

}  // namespace VAvivozozo
