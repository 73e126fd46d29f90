#pragma once
// Small shared pieces of the UI layer.

namespace engine::ui {

// Where text or children sit inside a rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Fraction along x (0 left, 0.5 centre, 1 right) and along y measured from the top (0 upper, 1 lower).
inline float AnchorAlongX(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
inline float AnchorFromTop(TextAnchor a) {
    return static_cast<int>(a) / 3 * 0.5f;
}

// The UI's part of the engine's install (engine/EngineInstall.h): registers every UI component type by its
// dotted name ("engine.ui.Button", ...) so that templates can name them, and the UI's standing systems of the
// Draw phase (the canvases and their layout, then the immediate-mode pass). Calling it again does nothing
// new.
void Install();

}  // namespace engine::ui
