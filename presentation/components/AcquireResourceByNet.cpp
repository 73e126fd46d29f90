/*
 * Connects link clicks to the web board and downloads pictures for UI images. Enabling subscribes
 * to the neighbouring text's click event, and disabling or destruction unsubscribes through
 * StopListening. A click runs OpenURL, which filters the target with IsOpenable. Separately,
 * SetSpriteByURL starts a coroutine that records in m_shown which sprite and texture it made for
 * which image.
 */
#include "presentation/components/AcquireResourceByNet.h"

#include <algorithm>
#include <exception>

#include "boot/PlatformServices.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/http/WebRequest.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "presentation/components/HyperlinkText.h"

namespace VAvivozozo {

// The listener captures a plain this pointer, so it has to leave the event before this object's
// memory goes.
AcquireResourceByNet::~AcquireResourceByNet() {
    StopListening();
}

bool AcquireResourceByNet::IsOpenable(const std::string& url) {
    auto startsWith = [&](std::string_view scheme) {
        return url.size() > scheme.size() &&
               engine::text::EqualsIgnoreCase(url.substr(0, scheme.size()), scheme);
    };
    return startsWith("http://") || startsWith("https://");
}

void AcquireResourceByNet::OpenURL(const std::string& url) {
    if (!IsOpenable(url)) {
        engine::log::Warning("AcquireResourceByNet: only http and https links open the web board, not '" +
                             url + "'");
        return;
    }
    PlatformServices::OpenKVGameBoard(url, true);
}

void AcquireResourceByNet::OnEnabled() {
    // An earlier subscription is dropped first; otherwise a repeated enable could leave two
    // listeners and one tap would open the link twice.
    StopListening();
    m_hlText = Owner().GetComponent<HyperlinkText>();
    if (!m_hlText || !m_hlText->onHrefClick) return;
    m_listened = m_hlText->onHrefClick;
    m_token = m_hlText->onHrefClick->AddListener([this](std::string url) { OpenURL(url); });
}

void AcquireResourceByNet::OnDisabled() {
    StopListening();
}

void AcquireResourceByNet::StopListening() {
    // The event is held weakly: if it has already died, the lock fails and only the fields are
    // reset. A second call finds nothing to remove.
    if (std::shared_ptr<HrefClickEvent> event = m_listened.lock()) event->RemoveListener(m_token);
    m_listened.reset();
    m_token = 0;
}

void AcquireResourceByNet::SetSpriteByURL(const std::string& url, engine::ui::Image* image) {
    StartRoutine(SetSpriteByWWW(url, image));
}

// Both parameters are taken by value because the coroutine runs on after the caller has returned.
// The Ref also lets the check after the wait notice an image destroyed meanwhile.
engine::Routine AcquireResourceByNet::SetSpriteByWWW(std::string url, engine::Ref<engine::ui::Image> image) {
    std::shared_ptr<engine::WebRequest> request;
    try {
        request = engine::WebRequest::Get(url);
        request->Send();
    } catch (const std::exception&) {
        request.reset();  // an address the request refuses fails as a download does: quietly
    }
    if (!request) co_return;
    while (!request->IsDone())
        co_await engine::NextFrame{};
    if (!request->Error().empty() || request->IsHttpError() || !image) co_return;
    auto* texture = engine::NewAsset<engine::Texture2D>(2, 2);
    if (!texture->LoadImage(request->Body())) {
        engine::DestroyImmediate(texture);
        co_return;
    }
    // The rectangle uses the size the texture has after LoadImage, not the 2 by 2 it was created
    // with.
    auto* sprite = engine::NewAsset<engine::Sprite>(
        texture,
        engine::Rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
        engine::Vec2{0.5f, 0.5f});
    image->sprite = sprite;
    image->SetVerticesDirty();
    std::erase_if(m_shown, [](const Shown& s) { return !s.image; });
    auto previous = std::find_if(m_shown.begin(), m_shown.end(),
                                 [&](const Shown& s) { return s.image.get() == image.get(); });
    if (previous == m_shown.end()) {
        m_shown.push_back({image, sprite, texture});
        co_return;
    }
    // The image already holds the new sprite here, so destroying the old pair does not take away
    // what it shows.
    if (previous->sprite) engine::DestroyImmediate(previous->sprite.get());
    if (previous->texture) engine::DestroyImmediate(previous->texture.get());
    *previous = Shown{image, sprite, texture};
}

}  // namespace VAvivozozo
