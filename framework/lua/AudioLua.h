#pragma once
// What the Lua scripts see of the audio components (docs/architecture.md, "Audio"):
//
//   VAvivozozo.AudioMgr          the component singleton's Instance; PlaySoundUnique, PlaySound, StopSound,
//                                StopSoundGroup, StopAllSound, PauseSound, ResumeSound, AddSoundAgent,
//                                RemoveSoundAgent, AddSoundGroup, HasSoundGroup, ChangeVolumeAll,
//                                ChangeVolume, MuteAll, Mute, SetSoundAgentRate
//   VAvivozozo.SoundAgent,       component handles the manager's AddSoundAgent / RemoveSoundAgent take
//   VAvivozozo.PlacedSoundAgent
//   GameObject3DSound            Play, Stop, SoundGroup, path, soundName, curve (an engine.FloatCurve)
//
// Every one is an engine component: destroyed, it compares equal to nil. Arguments a script leaves out or
// passes as nil count as "" / 0 / false; a missing or destroyed agent is a Lua error naming the argument.
// Binds the engine's types first when the state lacks them. Main thread only.
#include "lua/Lua.h"

namespace VAvivozozo {

void BindAudio(lua::State& state);

}  // namespace VAvivozozo
