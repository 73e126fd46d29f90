/*
 * Keeps the device facts and quality settings in two objects made on first use; a reset assigns
 * defaults into them, so references handed out earlier stay valid.
 */
#include "engine/gfx/GraphicsFacts.h"

#include <algorithm>

namespace engine {

bool GraphicsFacts::SupportsRenderTextureFormat(RenderTextureFormat f) const {
    return std::find(renderTextureFormats.begin(), renderTextureFormats.end(), f) !=
           renderTextureFormats.end();
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    // With six names 9 becomes 5 and -1 becomes 0. The inner max keeps the upper bound at 0 for an
    // empty list, as clamp needs.
    int clamped = std::clamp(index, 0, std::max(0, static_cast<int>(names.size()) - 1));
    lastApplyExpensiveChanges = applyExpensiveChanges;
    if (clamped == level) return;
    level = clamped;
    ++levelChanges;
}

namespace {
GraphicsFacts& G() {
    static auto* g = new GraphicsFacts();
    return *g;
}
QualitySettings& Q() {
    static auto* q = new QualitySettings();
    return *q;
}
}  // namespace

GraphicsFacts& GraphicsDevice() {
    return G();
}
QualitySettings& Quality() {
    return Q();
}

void ResetGraphics() {
    G() = GraphicsFacts();
    Q() = QualitySettings();
}

}  // namespace engine
