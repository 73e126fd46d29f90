#pragma once
// VAvivozozo::PlacedSoundAgent: a sound agent placed in a scene with the clip its audio source was given in
// the editor. On its first frame it joins the audio manager's group named SoundGroupName (nothing when the
// manager or the group is missing) and plays; when destroyed it leaves that group. The manager's own first
// frame also gathers every active placed agent. Main thread only.
#include <string>

#include "framework/audio/SoundAgent.h"

namespace VAvivozozo {

class PlacedSoundAgent : public SoundAgent {
public:
    const std::string& SoundGroupName() const { return m_SoundGroupName; }
    void SoundGroupName(std::string name) { m_SoundGroupName = std::move(name); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    std::string m_SoundGroupName = "SoundEffect";
};

}  // namespace VAvivozozo
