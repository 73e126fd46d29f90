#include "engine/EngineInstall.h"

#include "engine/audio/AudioSource.h"
#include "engine/gfx/Renderer.h"
#include "engine/http/Http.h"
#include "engine/input/Input.h"
#include "engine/render/UiRenderer.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Ui.h"

namespace engine {

void InstallEngine() {
    http::Install();
    input::Install();
    ui::Install();
    InstallGraphics();
    render::UiRenderer::Install();
    InstallAudio();
    timeline::RegisterTimelineTypes();
}

}  // namespace engine
