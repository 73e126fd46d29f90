/*
 * Clears input state, then adds three systems; the two for drawing share an order value, so
 * canvases, added first, run before the immediate-mode pass.
 */
#include "engine/PlatformSystems.h"

#include "engine/Player.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImGui.h"

namespace engine::detail {

void InstallPlatformSystems(Player& player) {
    input::Reset();
    player.AddSystem(SystemPhase::BeforeUpdate, [] { input::detail::BeginFrame(); });
    player.AddSystem(SystemPhase::Draw, [] { ui::UpdateCanvases(); });
    player.AddSystem(SystemPhase::Draw, [] { imgui::RunPass(); });
}

}  // namespace engine::detail
