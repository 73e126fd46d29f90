#pragma once
// VAvivozozo::SoundGroupConfig: one sound group as the audio manager is set up with it (editor data of the
// manager component, a record of its "m_SoundGroupConfigs" list).
#include <string>

#include "engine/Fields.h"

namespace VAvivozozo {

struct SoundGroupConfig {
    std::string name;         // the group's name, its key
    bool mute = false;        // initial mute flag
    float volume = 1;         // initial group volume, 0 to 1
    int soundAgentCount = 0;  // agents made for the group up front

    void Reflect(engine::FieldVisitor& v) {
        v.Field("name", name);
        v.Field("mute", mute);
        v.Field("volume", volume);
        v.Field("soundAgentCount", soundAgentCount);
    }
};

}  // namespace VAvivozozo
