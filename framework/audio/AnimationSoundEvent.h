#pragma once
// VAvivozozo::AnimationSoundEvent: plays a sound when an animation event "PlaySound" names it: bundle m_Path,
// the event's text as the asset name, group m_SoundGroupName ("SoundEffect" unless set), volume 1, once.
// Nothing happens while no audio manager exists. Main thread only.
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace VAvivozozo {

class AnimationSoundEvent : public engine::Component {
public:
    AnimationSoundEvent();

    std::string m_Path;
    std::string m_SoundGroupName = "SoundEffect";

    void PlaySound(std::string_view soundName);

    void Reflect(engine::FieldVisitor& v) override;
};

}  // namespace VAvivozozo
