/*
 * Subscribes in its constructor to the "PlaySound" message and forwards each one to the audio
 * manager as a non-unique request; the serial id is dropped, so nothing here can stop the sound by
 * id.
 */
#include "framework/audio/AnimationSoundEvent.h"

#include "engine/Fields.h"
#include "framework/audio/AudioMgr.h"

namespace VAvivozozo {

AnimationSoundEvent::AnimationSoundEvent() {
    OnMessage("PlaySound", [this](const std::string& soundName) { PlaySound(soundName); });
}

void AnimationSoundEvent::PlaySound(std::string_view soundName) {
    if (AudioMgr* mgr = AudioMgr::Instance())
        mgr->PlaySound(m_Path, soundName, m_SoundGroupName, 1, false, 0, false);
}

void AnimationSoundEvent::Reflect(engine::FieldVisitor& v) {
    v.Field("m_Path", m_Path);
    v.Field("m_SoundGroupName", m_SoundGroupName);
}

}  // namespace VAvivozozo
