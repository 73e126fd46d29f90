/*
 * Builds the configured sound groups, routes each play request to one of them and passes later
 * control calls on by serial id or group name. OnCreate makes the groups before OnFirstFrame adds
 * the agents already placed in the scene, because those are matched to a group by name. PlaySound
 * makes its refusals before it loads a clip, then hands clip and parameters to the group. Volume,
 * mute and stop calls leave no state here; they go straight to the groups.
 */
#include "framework/audio/AudioMgr.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "framework/audio/PlacedSoundAgent.h"
#include "framework/audio/PlaySoundParams.h"
#include "framework/audio/SoundAgent.h"
#include "framework/audio/SoundGroup.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

AudioMgr::AudioMgr() = default;
// Defined here because the header only forward-declares SoundGroup, and destroying the list of
// unique_ptrs needs the complete type.
AudioMgr::~AudioMgr() = default;

void AudioMgr::OnCreate() {
    MonoSingleton<AudioMgr>::OnCreate();
    if (!m_IsFirstSingleton) return;  // a duplicate: its object goes at the end of the frame, agents unmade
    m_SerialID = 0;
    // Emptied before the loop because AddSoundGroup refuses a name already in the list. A refused
    // entry only logs and the loop goes on, so of two entries with one name the first wins: agent
    // counts 2 and 5 leave a single group with 2.
    m_SoundGroups.clear();
    for (const SoundGroupConfig& config : m_SoundGroupConfigs)
        if (!AddSoundGroup(config.name, config.soundAgentCount, config.mute, config.volume))
            engine::log::Warning("Add sound group " + config.name + " failure");
}

// The result is ignored, so a placed agent naming an unknown group is passed over without a
// warning. An agent created after this step has to be added through AddSoundAgent.
void AudioMgr::OnFirstFrame() {
    for (PlacedSoundAgent* agent : engine::scene::FindAll<PlacedSoundAgent>())
        AddSoundAgent(agent->SoundGroupName(), agent);
}

void AudioMgr::OnFrame() {
    if (engine::input::GetKeyDown(engine::input::Key::P)) MuteAll(true);
    if (engine::input::GetKeyDown(engine::input::Key::O)) MuteAll(false);
}

// The pointer is borrowed. It survives the addition of other groups, since a growing vector moves
// the unique_ptrs and not the groups they own.
SoundGroup* AudioMgr::GetSoundGroup(std::string_view name) const {
    for (const auto& g : m_SoundGroups)
        if (g->Name() == name) return g.get();
    return nullptr;
}

bool AudioMgr::HasSoundGroup(std::string_view soundGroupName) const {
    return GetSoundGroup(soundGroupName) != nullptr;
}

std::vector<SoundGroup*> AudioMgr::SoundGroups() const {
    std::vector<SoundGroup*> out;
    out.reserve(m_SoundGroups.size());
    for (const auto& g : m_SoundGroups)
        out.push_back(g.get());
    return out;
}

bool AudioMgr::AddSoundGroup(std::string_view soundGroupName, int agentCount, bool soundGroupMute,
                             float soundGroupVolume) {
    if (soundGroupName.empty()) {
        // No group is keyed by the empty name: no request could name it on purpose.
        engine::log::Warning("Sound group name is invalid");
        return false;
    }
    if (HasSoundGroup(soundGroupName)) return false;
    auto group = std::make_unique<SoundGroup>(std::string(soundGroupName));
    group->Mute(soundGroupMute);
    group->Volume(soundGroupVolume);
    // The group is not in m_SoundGroups yet, so the overload taking a reference is used; the one
    // that looks up a name would not find it.
    for (int i = 0; i < agentCount; ++i)
        AddSoundAgent(*group);
    m_SoundGroups.push_back(std::move(group));
    return true;
}

void AudioMgr::AddSoundAgent(SoundGroup& group) {
    engine::GameObject* go = engine::GameObject::Create(group.Name() + "-SoundAgent", &Owner());
    group.AddSoundAgent(go->AddComponent<SoundAgent>());
}

bool AudioMgr::AddSoundAgent(std::string_view groupName, SoundAgent* agent) {
    SoundGroup* group = GetSoundGroup(groupName);
    if (!group || !agent) return false;
    group->AddSoundAgent(agent);
    return true;
}

bool AudioMgr::RemoveSoundAgent(std::string_view groupName, SoundAgent* agent) {
    SoundGroup* group = GetSoundGroup(groupName);
    if (!group) return false;
    group->RemoveSoundAgent(agent);
    return true;
}

int32_t AudioMgr::PlaySound(std::string_view abName, std::string_view assetName, std::string_view groupName,
                            float volume, bool loop, float fadeInSeconds, bool isUnique) {
    // Wraps as a 32-bit counter would, without signed overflow.
    m_SerialID = static_cast<int32_t>(static_cast<uint32_t>(m_SerialID) + 1u);
    SoundGroup* group = GetSoundGroup(groupName);
    if (!group) {
        engine::log::Warning("Sound group " + std::string(groupName) + " is not exist.");
        return -1;
    }
    if (group->SoundAgentCount() == 0) {
        engine::log::Warning("Sound group " + std::string(groupName) + " is have no sound agent.");
        return -1;
    }
    PlaySoundParams params;
    params.fullName.reserve(abName.size() + assetName.size());
    params.fullName.append(abName).append(assetName);
    // Tested before the load, so a refused repeat takes no clip reference. The key is bundle and
    // asset name joined, "ui" and "click" giving "uiclick", and only this group is asked: the same
    // sound in another group does not block it.
    if (isUnique && group->IsPlaying(params.fullName)) return -1;

    engine::AudioClip* clip = ResourceMgr::Instance().LoadAudio(abName, assetName);
    params.loop = loop;
    params.volume = volume;
    params.fadeInSeconds = fadeInSeconds;
    // No free agent: the clip's reference goes back at once, so that its bundle can still be unloaded.
    if (!group->PlaySound(m_SerialID, clip, params) && clip) ResourceMgr::Instance().FreeObj(clip, false);
    return m_SerialID;
}

int32_t AudioMgr::PlaySoundUnique(std::string_view abName, std::string_view assetName,
                                  std::string_view groupName) {
    return PlaySound(abName, assetName, groupName, 1, false, 0, true);
}

bool AudioMgr::StopSound(int32_t serialID, float fadeOutSeconds) {
    for (const auto& g : m_SoundGroups)
        if (g->StopSound(serialID, fadeOutSeconds)) return true;
    return false;
}

bool AudioMgr::PauseSound(int32_t serialID, float fadeOutSeconds) {
    for (const auto& g : m_SoundGroups)
        if (g->PauseSound(serialID, fadeOutSeconds)) return true;
    return false;
}

bool AudioMgr::ResumeSound(int32_t serialID, float fadeInSeconds) {
    for (const auto& g : m_SoundGroups)
        if (g->ResumeSound(serialID, fadeInSeconds)) return true;
    return false;
}

void AudioMgr::StopSoundGroup(std::string_view soundGroup, float fadeOutSeconds) {
    if (SoundGroup* g = GetSoundGroup(soundGroup)) g->StopAllSounds(fadeOutSeconds);
}

void AudioMgr::StopAllSound(float fadeOutSeconds) {
    for (const auto& g : m_SoundGroups)
        g->StopAllSounds(fadeOutSeconds);
}

// Overwrites rather than scales: groups at 0.2 and 1 both get 0.5 from a call with 0.5, and their
// former proportion is lost.
void AudioMgr::ChangeVolumeAll(float volume) {
    for (const auto& g : m_SoundGroups)
        g->Volume(volume);
}

void AudioMgr::ChangeVolume(std::string_view soundGroupName, float volume) {
    if (SoundGroup* g = GetSoundGroup(soundGroupName)) g->Volume(volume);
}

// Uses the same per-group switch as Mute, so MuteAll(false) also unmutes a group that was muted by
// name.
void AudioMgr::MuteAll(bool isMute) {
    for (const auto& g : m_SoundGroups)
        g->Mute(isMute);
}

void AudioMgr::Mute(std::string_view soundGroupName, bool isMute) {
    if (SoundGroup* g = GetSoundGroup(soundGroupName)) g->Mute(isMute);
}

void AudioMgr::SetSoundAgentRate(int32_t serialID, float rate, std::string_view soundGroupName) {
    SoundAgent* agent = nullptr;
    // With a name, only that group is searched, even if the id belongs to another one; an unknown
    // name or id leaves agent null and the call does nothing.
    if (soundGroupName.empty()) {
        for (const auto& g : m_SoundGroups)
            if ((agent = g->FindAgent(serialID))) break;
    } else if (SoundGroup* g = GetSoundGroup(soundGroupName)) {
        agent = g->FindAgent(serialID);
    }
    if (agent) agent->VolumeRate(rate);
}

void AudioMgr::Reflect(engine::FieldVisitor& v) {
    v.Field("m_SoundGroupConfigs", m_SoundGroupConfigs);
}

}  // namespace VAvivozozo
