/*
 * Registers the audio classes in a Lua state so that scripts can drive the sound manager and the
 * sound components. The entries are small lambdas that forward to C++ members, many of them with
 * defaults for arguments a script leaves out. Order matters: the engine types come first, then the
 * agent classes from base to derived, then the manager whose methods take those agents, and last
 * the separate 3D sound component.
 */
#include "framework/lua/AudioLua.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/AnimationClip.h"
#include "framework/audio/AudioMgr.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/audio/PlacedSoundAgent.h"
#include "framework/audio/SoundAgent.h"
#include "framework/lua/SingletonLua.h"
#include "lua/EngineLua.h"

namespace VAvivozozo {

void BindAudio(lua::State& state) {
    lua::BindEngine(state);  // the classes below derive from engine.Component
    using Mgr = AudioMgr;
    using SV = std::string_view;
    // Stands in for a text argument that was left out, so the manager gets an empty view instead
    // of the call failing.
    const SV none{};

    // The agent classes get no members of their own here; scripts only hold them as handles to
    // pass to AddSoundAgent and RemoveSoundAgent.
    lua::Class<SoundAgent, engine::Component>(state, "VAvivozozo.SoundAgent");
    lua::Class<PlacedSoundAgent, SoundAgent>(state, "VAvivozozo.PlacedSoundAgent");

    // Defaults follow the lambda's parameters without the leading manager, so a changed signature
    // needs its list changed too. For example, PlaySound("ui", "click") arrives with an empty
    // group, volume 0, no loop, fade-in 0 and unique false; a script that wants another volume
    // must pass it. The two agent methods have no defaults because a reference parameter needs a
    // real agent.
    BindMonoSingleton<AudioMgr>(state, "VAvivozozo.AudioMgr")
        .Method(
            "PlaySound",
            [](Mgr& m, SV ab, SV asset, SV group, float volume, bool loop, float fadeIn, bool unique) {
                return m.PlaySound(ab, asset, group, volume, loop, fadeIn, unique);
            },
            lua::Defaults{none, none, none, 0.0f, false, 0.0f, false})
        .Method(
            "PlaySoundUnique",
            [](Mgr& m, SV ab, SV asset, SV group) { return m.PlaySoundUnique(ab, asset, group); },
            lua::Defaults{none, none, none})
        .Method(
            "StopSound", [](Mgr& m, int32_t id, float fadeOut) { return m.StopSound(id, fadeOut); },
            lua::Defaults{0, 0.0f})
        .Method(
            "PauseSound", [](Mgr& m, int32_t id, float fadeOut) { return m.PauseSound(id, fadeOut); },
            lua::Defaults{0, 0.0f})
        .Method(
            "ResumeSound", [](Mgr& m, int32_t id, float fadeIn) { return m.ResumeSound(id, fadeIn); },
            lua::Defaults{0, 0.0f})
        .Method(
            "StopSoundGroup", [](Mgr& m, SV group, float fadeOut) { m.StopSoundGroup(group, fadeOut); },
            lua::Defaults{none, 0.0f})
        .Method(
            "StopAllSound", [](Mgr& m, float fadeOut) { m.StopAllSound(fadeOut); }, lua::Defaults{0.0f})
        .Method(
            "AddSoundGroup",
            [](Mgr& m, SV name, int count, bool mute, float volume) {
                return m.AddSoundGroup(name, count, mute, volume);
            },
            lua::Defaults{none, 0, false, 0.0f})
        .Method(
            "HasSoundGroup", [](Mgr& m, SV name) { return m.HasSoundGroup(name); }, lua::Defaults{none})
        .Method("AddSoundAgent",
                [](Mgr& m, SV group, SoundAgent& agent) { return m.AddSoundAgent(group, &agent); })
        .Method("RemoveSoundAgent",
                [](Mgr& m, SV group, SoundAgent& agent) { return m.RemoveSoundAgent(group, &agent); })
        .Method(
            "ChangeVolumeAll", [](Mgr& m, float volume) { m.ChangeVolumeAll(volume); }, lua::Defaults{0.0f})
        .Method(
            "ChangeVolume", [](Mgr& m, SV group, float volume) { m.ChangeVolume(group, volume); },
            lua::Defaults{none, 0.0f})
        .Method(
            "MuteAll", [](Mgr& m, bool mute) { m.MuteAll(mute); }, lua::Defaults{false})
        .Method(
            "Mute", [](Mgr& m, SV group, bool mute) { m.Mute(group, mute); }, lua::Defaults{none, false})
        .Method(
            "SetSoundAgentRate",
            [](Mgr& m, int32_t id, float rate, SV group) { m.SetSoundAgentRate(id, rate, group); },
            lua::Defaults{0, 0.0f, none});

    // The property getters return copies. A script that edits the curve it read must assign it
    // back to change the component.
    lua::Class<GameObject3DSound, engine::Component>(state, "GameObject3DSound")
        .Constant("SoundGroup", std::string(GameObject3DSound::SoundGroup))
        .Method("Play", [](GameObject3DSound& s) { s.Play(); })
        .Method(
            "Stop", [](GameObject3DSound& s, float fadeOut) { s.Stop(fadeOut); }, lua::Defaults{0.0f})
        .Property(
            "path", [](GameObject3DSound& s) { return s.path; },
            [](GameObject3DSound& s, std::string v) { s.path = std::move(v); })
        .Property(
            "soundName", [](GameObject3DSound& s) { return s.soundName; },
            [](GameObject3DSound& s, std::string v) { s.soundName = std::move(v); })
        .Property(
            "curve", [](GameObject3DSound& s) { return s.curve; },
            [](GameObject3DSound& s, const engine::FloatCurve* c) {
                // The pointer parameter lets nil through as null, which resets the curve to a
                // default-constructed one; otherwise the script's curve is copied.
                s.curve = c ? *c : engine::FloatCurve{};
            });
}

}  // namespace VAvivozozo
