#include "framework/audio/GameObjectSound.h"

#include "engine/Fields.h"
#include "framework/audio/AudioMgr.h"

void GameObjectSound::OnEnabled() {
    if (VAvivozozo::AudioMgr* mgr = VAvivozozo::AudioMgr::Instance())
        audioId = mgr->PlaySound(path, soundName, SoundGroup, 1, false, 0, false);
}

void GameObjectSound::OnDisabled() {
    // Only an id the manager gave: serial id 0 would reach agents that never played (placed agents among
    // them) and stop a sound that is not this component's.
    if (audioId <= 0) return;
    if (VAvivozozo::AudioMgr* mgr = VAvivozozo::AudioMgr::Instance()) mgr->StopSound(audioId, 0);
}

void GameObjectSound::Reflect(engine::FieldVisitor& v) {
    v.Field("path", path);
    v.Field("soundName", soundName);
}
