#pragma once
// VAvivozozo::AudioMgr: the scene component that holds the sound groups. Each configured group gets its pool
// of sound agents (children "<group>-SoundAgent" of the manager's object) in the manager's creation step, so
// that playing never creates scene objects. A sound request takes a free agent of its group, loads the clip
// through the resource manager (bundle "<abName>__<assetName>") and answers a serial id by which the caller
// later stops, pauses, resumes or changes the loudness of that one sound.
//
// - Serial ids: m_SerialID is increased first on every PlaySound, so a refused request uses one up; the
//   first sound after the creation step gets 1. A busy group (no free agent) still answers the new id, which
//   then addresses no agent; the clip loaded for it is given back at once.
// - Groups are kept in the order they were added; Stop/Pause/ResumeSound ask them in that order and stop at
//   the first that knows the serial id. Agents that have never played hold the serial id 0.
// - Keys: the key P going down mutes every group, O unmutes them (every build).
// - Failures are engine warnings and the answer -1 or false; nothing fails outward.
//
// A MonoSingleton (framework/MonoSingleton.h), not kept alive across scene loads by itself. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/MonoSingleton.h"
#include "framework/audio/SoundGroupConfig.h"

namespace VAvivozozo {

class SoundAgent;
class SoundGroup;

class AudioMgr : public MonoSingleton<AudioMgr> {
public:
    AudioMgr();
    ~AudioMgr() override;

    // The groups to create, in order (editor data).
    std::vector<SoundGroupConfig> m_SoundGroupConfigs;

    // The serial id of the new sound, or -1 for an unknown group, a group without agents or a unique
    // request whose sound still plays in the group.
    int32_t PlaySound(std::string_view abName, std::string_view assetName, std::string_view groupName,
                      float volume, bool loop, float fadeInSeconds, bool isUnique);
    // PlaySound with volume 1, no loop, no fade, unique.
    int32_t PlaySoundUnique(std::string_view abName, std::string_view assetName, std::string_view groupName);

    bool StopSound(int32_t serialID, float fadeOutSeconds);
    bool PauseSound(int32_t serialID, float fadeOutSeconds);
    bool ResumeSound(int32_t serialID, float fadeInSeconds);
    // The named group's StopAllSounds; nothing for an unknown group.
    void StopSoundGroup(std::string_view soundGroup, float fadeOutSeconds);
    void StopAllSound(float fadeOutSeconds);

    // False for an existing name, and (with the engine warning "Sound group name is invalid") for an empty
    // one. A count below 1 makes a group without agents.
    bool AddSoundGroup(std::string_view soundGroupName, int agentCount, bool soundGroupMute,
                       float soundGroupVolume);
    bool HasSoundGroup(std::string_view soundGroupName) const;
    SoundGroup* GetSoundGroup(std::string_view name) const;

    // Adds an agent made elsewhere to the named group; false when the group does not exist (or no agent is
    // given).
    bool AddSoundAgent(std::string_view groupName, SoundAgent* agent);
    // Makes a new agent for the group: scene object "<group>-SoundAgent" under the manager's object.
    void AddSoundAgent(SoundGroup& group);
    // False when the group does not exist; otherwise the agent leaves it when listed, and true.
    bool RemoveSoundAgent(std::string_view groupName, SoundAgent* agent);

    void ChangeVolumeAll(float volume);
    void ChangeVolume(std::string_view soundGroupName, float volume);
    void MuteAll(bool isMute);
    void Mute(std::string_view soundGroupName, bool isMute);
    // Sets the VolumeRate of the agent holding the serial id: in the named group, or in every group when the
    // name is empty.
    void SetSoundAgentRate(int32_t serialID, float rate, std::string_view soundGroupName);

    // The last serial id handed out.
    int32_t SerialID() const { return m_SerialID; }
    // The groups in the order they were added.
    std::vector<SoundGroup*> SoundGroups() const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    int32_t m_SerialID = 0;
    std::vector<std::unique_ptr<SoundGroup>> m_SoundGroups;
};

}  // namespace VAvivozozo
