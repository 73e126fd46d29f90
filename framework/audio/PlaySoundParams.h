#pragma once
// VAvivozozo::PlaySoundParams: what the audio manager hands a sound group with one sound request.
#include <string>

namespace VAvivozozo {

struct PlaySoundParams {
    std::string fullName;  // bundle name followed directly by asset name
    float time = 0;        // start position in seconds
    bool loop = false;
    float volume = 1;  // the sound's own factor; the group's volume multiplies it
    float fadeInSeconds = 0;
    bool mute = false;  // the group's mute flag is or-ed in
};

}  // namespace VAvivozozo
