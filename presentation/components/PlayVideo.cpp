#include "presentation/components/PlayVideo.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace {

constexpr const char* kCanvasPath = "UI/UICanvas";
constexpr float kFadeSeconds = 0.3f;
constexpr float kTipFadeSeconds = 0.2f;
constexpr float kTipShownSeconds = 1.0f;

// A fade of a widget's alpha that also ends when the video component goes.
engine::tween::Tween FadeOf(engine::Component& widget, float alpha, float seconds, engine::Object* owner) {
    engine::tween::Tween t = engine::tween::Fade(widget, alpha, seconds);
    t.SetLink(owner);
    return t;
}

// Calls a Lua callback through a copy, so that the callback may set the field anew or clear it.
void Notify(const std::function<void()>& callback) {
    if (!callback) return;
    std::function<void()> call = callback;
    call();
}

}  // namespace

void PlayVideo::OnCreate() {
    m_Stepping = false;
    m_TouchOne = m_FadeInFinished = m_IsPrepareComplete = false;
    m_ElapsedTime = 0;

    engine::GameObject& go = Owner();
    m_BGImage = go.GetComponent<engine::ui::Image>();
    m_TriggerButton = go.GetComponent<engine::ui::Button>();
    m_SkipTipsText = go.GetComponentInChildren<engine::ui::Text>(true);
    m_Player = go.GetComponentInChildren<engine::VideoPlayer>(true);
    m_Audio = go.GetComponentInChildren<engine::AudioSource>(true);
    m_Renderer = go.GetComponentInChildren<engine::ui::RawImage>(true);

    StartRoutine(LoadClip());
}

engine::Routine PlayVideo::LoadClip() {
    std::shared_ptr<engine::AssetRequest> request =
        engine::resources::LoadAsync<engine::VideoClip>(kClipPath);
    co_await std::shared_ptr<engine::AsyncOperation>(request);
    auto* clip = static_cast<engine::VideoClip*>(request->GetAsset());
    if (!clip) {
        engine::log::Warning("CG Load failed");
        FadeOut();
        co_return;
    }
    engine::log::Info("CG Loaded");
    Begin(*clip);
}

void PlayVideo::Begin(engine::VideoClip& clip) {
    m_Clip = &clip;
    // The surface spans the canvas's width at the clip's aspect ratio; a clip of no size keeps the
    // template's size rather than dividing by zero.
    if (engine::GameObject* canvas = engine::scene::Find(kCanvasPath)) {
        auto* canvasRect = engine::ui::RectTransform::Of(*canvas);
        engine::ui::RectTransform* surface = m_Renderer ? m_Renderer->GetRectTransform() : nullptr;
        if (canvasRect && surface && clip.Width() > 0 && clip.Height() > 0) {
            float width = canvasRect->GetRect().width;
            float aspect = static_cast<float>(clip.Width()) / static_cast<float>(clip.Height());
            surface->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, width);
            surface->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, width / aspect);
        }
    }

    if (m_Player) {
        m_Player->audioOutputMode = engine::VideoPlayer::AudioOutputMode::AudioSource;
        m_Player->EnableAudioTrack(0, true);
        m_Player->SetTargetAudioSource(0, m_Audio.get());
        m_Player->Clip(&clip);
        m_EndToken = m_Player->loopPointReached.Add([this](engine::VideoPlayer*) { FadeOut(); });
        m_ErrorToken = m_Player->errorReceived.Add(
            [](engine::VideoPlayer*, const std::string& message) { engine::log::Warning(message); });
        m_PreparedToken =
            m_Player->prepareCompleted.Add([this](engine::VideoPlayer*) { OnPrepareCompleted(); });
    }
    if (m_TriggerButton) m_TapToken = m_TriggerButton->onClick.AddListener([this] { OnTap(); });
    if (m_Player) m_Player->Play();
    if (m_Audio) m_Audio->Play();
    m_Stepping = true;
}

void PlayVideo::OnFrame() {
    if (!m_Stepping || m_IsPrepareComplete) return;
    m_ElapsedTime += engine::GetTime().deltaTime;
    if (m_ElapsedTime >= TIMEOUT) {
        // The player never said it was ready: show what it has, without a fade-in.
        if (m_Renderer && m_Player) m_Renderer->texture = m_Player->OutputTexture();
        m_FadeInFinished = true;
        m_IsPrepareComplete = true;
    }
}

void PlayVideo::OnPrepareCompleted() {
    engine::log::Info("CG OnPrepareCompleted");
    m_IsPrepareComplete = true;
    if (m_Renderer) {
        m_FadeInTweener = FadeOf(*m_Renderer, 1.0f, kFadeSeconds, this);
        m_FadeInTweener.OnComplete([this] { m_FadeInFinished = true; });
        if (m_Player) m_Renderer->texture = m_Player->OutputTexture();
    } else {
        m_FadeInFinished = true;
    }
}

void PlayVideo::OnTap() {
    if (!m_FadeInFinished) return;
    if (m_TouchOne) {
        FadeOut();
        return;
    }
    m_TouchOne = true;
    m_SkipTipsSeq = engine::tween::NewSequence();
    m_SkipTipsSeq.SetLink(this);
    if (m_SkipTipsText) {
        m_SkipTipsSeq.Append(FadeOf(*m_SkipTipsText, 1.0f, kTipFadeSeconds, this))
            .AppendInterval(kTipShownSeconds)
            .Append(FadeOf(*m_SkipTipsText, 0.0f, kTipFadeSeconds, this));
    } else {
        m_SkipTipsSeq.AppendInterval(kTipFadeSeconds + kTipShownSeconds + kTipFadeSeconds);
    }
    m_SkipTipsSeq.OnComplete([this] { m_TouchOne = false; });
}

void PlayVideo::FadeOut() {
    // Once only: after a skip the player runs on, and its end of clip must not fade out again.
    if (m_FadingOut) return;
    m_FadingOut = true;

    if (m_TriggerButton) m_TriggerButton->onClick.RemoveAllListeners();
    m_SkipTipsSeq.Kill(false);
    if (m_SkipTipsText) m_SkipTipsText->Owner().SetActive(false);

    engine::Ref<PlayVideo> self(this);
    Notify(onPlayFinish);
    if (!self) return;  // Lua took the video away at once in its callback

    m_FadeOutSeq = engine::tween::NewSequence();
    m_FadeOutSeq.SetLink(this);
    if (m_Renderer)
        m_FadeOutSeq.Append(FadeOf(*m_Renderer, 0.0f, kFadeSeconds, this));
    else
        m_FadeOutSeq.AppendInterval(kFadeSeconds);
    if (m_BGImage)
        m_FadeOutSeq.Append(FadeOf(*m_BGImage, 0.0f, kFadeSeconds, this));
    else
        m_FadeOutSeq.AppendInterval(kFadeSeconds);
    m_FadeOutSeq.OnComplete([this] { Notify(onFadeOutFinish); });
}

void PlayVideo::OnDestroyed() {
    m_FadeInTweener.Kill(false);
    m_SkipTipsSeq.Kill(false);
    m_FadeOutSeq.Kill(false);
    if (m_Player) {
        m_Player->loopPointReached.Remove(m_EndToken);
        m_Player->errorReceived.Remove(m_ErrorToken);
        m_Player->prepareCompleted.Remove(m_PreparedToken);
    }
    if (m_TriggerButton) m_TriggerButton->onClick.RemoveListener(m_TapToken);
}
