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

// Registers every UI component type by its dotted name ("engine.ui.Button", ...) so that templates can name
// them and clones can be made of them. The first look-up of a component type by name calls it; calling it
// again does nothing.
void RegisterComponents();

}  // namespace engine::ui
