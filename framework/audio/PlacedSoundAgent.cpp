/*
 * Ties an agent's membership of a named group to its lifetime: the first frame registers it before
 * playing, and destruction unregisters it before the base class returns the clip.
 */
#include "framework/audio/PlacedSoundAgent.h"

#include "engine/Fields.h"
#include "framework/audio/AudioMgr.h"

namespace VAvivozozo {

void PlacedSoundAgent::OnFirstFrame() {
    if (AudioMgr* mgr = AudioMgr::Instance()) mgr->AddSoundAgent(m_SoundGroupName, this);
    Play(0);
}

void PlacedSoundAgent::OnDestroyed() {
    if (AudioMgr* mgr = AudioMgr::Instance()) mgr->RemoveSoundAgent(m_SoundGroupName, this);
    SoundAgent::OnDestroyed();
}

void PlacedSoundAgent::Reflect(engine::FieldVisitor& v) {
    SoundAgent::Reflect(v);
    v.Field("m_SoundGroupName", m_SoundGroupName);
}

}  // namespace VAvivozozo
