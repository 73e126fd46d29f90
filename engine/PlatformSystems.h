#pragma once
// The platform systems every player runs at fixed points of its frames (see docs/engine.md, "The frame"):
// the frame's input (start of the message phase), the UI canvases and layout and the immediate-mode pass
// (drawing phase).

namespace engine {
class Player;
namespace detail {
// Called by the player when it is made: resets the per-run input state and adds the systems.
void InstallPlatformSystems(Player& player);
}  // namespace detail
}  // namespace engine
