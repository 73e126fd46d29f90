#pragma once
// ShareVideoPlay: plays the built-in share clip "video_cg_15s" in the raw image of its object, looped, with
// the sound through an audio source of the object. It sits on a user-interface object of the game's assets
// beside a video player and a raw image; it is disabled while the clip loads and shows the player's picture
// once the clip is prepared.
#include <memory>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/video/VideoPlayer.h"

class ShareVideoPlay : public engine::Component {
public:
    static constexpr const char* kClip = "video_cg_15s";

    engine::Ref<engine::VideoPlayer> m_Player;
    engine::Ref<engine::ui::RawImage> m_Renderer;
    bool m_IsPrepareComplete = false;

protected:
    // Disables the component, takes the player and the raw image of the object and starts the load.
    void OnCreate() override;

private:
    engine::Routine LoadVideo();
    void OnPrepareCompleted(engine::VideoPlayer* player);
};
