/*
 * Calls each engine module's own install step, one after another on the calling thread. Nothing
 * here catches, so an exception from one step reaches the caller and the steps after it do not
 * run.
 */
#include "engine/EngineInstall.h"

#include "engine/audio/AudioSource.h"
#include "engine/gfx/Renderer.h"
#include "engine/http/Http.h"
#include "engine/input/Input.h"
#include "engine/render/ImGuiDrawer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Ui.h"

namespace engine {

void InstallEngine() {
    http::Install();
    input::Install();
    ui::Install();
    InstallGraphics();
    render::UiRenderer::Install();
    render::ImGuiDrawer::Install();
    render::WorldRenderer::Install();
    InstallAudio();
    timeline::RegisterTimelineTypes();
}

}  // namespace engine
