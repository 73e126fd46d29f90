#pragma once
// PlayVideo: the game's full-screen cutscene. It sits on a full-screen object carrying the dark background
// image and a button that catches taps anywhere; below it lie the skip tip text, a video player, an audio
// source and the raw image the picture is shown on. When it wakes it loads the built-in clip "video_cg",
// plays picture and sound, fades the picture in once the player is ready (or shows it without a fade after
// three seconds when the player never says so), lets the player skip with two taps within the tip's 1.4
// seconds, and fades out at the end of the clip. Lua learns of the end through two callbacks.
//
// A fade-out runs once: a skip leaves the player running, and its later end of clip does nothing. A clip that
// cannot be loaded fades out at once, so the game never waits on a missing cutscene. Main thread only.
#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class AudioSource;
class VideoClip;
class VideoPlayer;
}  // namespace engine
namespace engine::ui {
class Button;
class Image;
class RawImage;
class Text;
}  // namespace engine::ui

class PlayVideo : public engine::Component {
public:
    // Seconds waited for the player to become ready before the picture is shown anyway.
    static constexpr float TIMEOUT = 3.0f;
    // The built-in resource played.
    static constexpr const char* kClipPath = "video_cg";

    // Called when the video ends or is skipped, and when the fade-out is complete; set by Lua.
    std::function<void()> onPlayFinish;
    std::function<void()> onFadeOutFinish;

    // Where the component stands, for tests and tools.
    bool TouchOne() const { return m_TouchOne; }
    bool FadeInFinished() const { return m_FadeInFinished; }
    bool IsPrepareComplete() const { return m_IsPrepareComplete; }
    bool FadingOut() const { return m_FadingOut; }
    float ElapsedTime() const { return m_ElapsedTime; }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine LoadClip();
    void Begin(engine::VideoClip& clip);
    void OnPrepareCompleted();
    void OnTap();
    void FadeOut();

    engine::Ref<engine::VideoPlayer> m_Player;
    engine::Ref<engine::AudioSource> m_Audio;
    engine::Ref<engine::ui::RawImage> m_Renderer;
    engine::Ref<engine::ui::Image> m_BGImage;
    engine::Ref<engine::ui::Text> m_SkipTipsText;
    engine::Ref<engine::ui::Button> m_TriggerButton;
    engine::Ref<engine::VideoClip> m_Clip;
    bool m_TouchOne = false;
    bool m_FadeInFinished = false;
    bool m_IsPrepareComplete = false;
    bool m_FadingOut = false;
    bool m_Stepping = false;  // the per-frame wait for the player
    engine::tween::Tween m_FadeInTweener;
    engine::tween::Sequence m_SkipTipsSeq;
    engine::tween::Sequence m_FadeOutSeq;
    float m_ElapsedTime = 0;
    // The player's events this component listens to (taken off when it goes, as the player may stay).
    uint64_t m_EndToken = 0;
    uint64_t m_ErrorToken = 0;
    uint64_t m_PreparedToken = 0;
    uint64_t m_TapToken = 0;
};
