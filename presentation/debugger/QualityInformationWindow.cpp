/*
 * Draws four boxed groups from the settings object that engine::Quality() refers to: a quality
 * level picker, then rendering, shadow and other rows. Only the first group changes anything; the
 * rest just format fields. Because the picker runs first and the object is held by reference, the
 * later groups read it after a level change made in the same pass.
 */
#include "presentation/debugger/QualityInformationWindow.h"

#include "engine/gfx/GraphicsFacts.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using engine::text::Format;
using T = InformationText;

void QualityInformationWindow::OnDrawScrollableWindow() {
    engine::QualitySettings& q = engine::Quality();
    gui::Label("<b>Quality Level</b>");
    gui::BeginVertical("box");
    DrawItem("Current Quality Level:", q.CurrentName());
    // The toggle returns the new state, which has to be kept or the tick would be lost by the next
    // pass. Ticking it alone changes no setting: the flag is only handed over with a level change.
    m_ApplyExpensiveChanges =
        gui::Toggle(m_ApplyExpensiveChanges, "Apply expensive changes on quality level change.");
    // The grid lays the level names out three to a row and returns the index of the chosen one, or
    // the current level when nothing was clicked.
    int level = gui::SelectionGrid(q.level, q.names, 3, "toggle");
    // With level 2 current, an idle pass returns 2 and skips the call; a click on the first name
    // returns 0 and applies level 0.
    if (level != q.level) q.SetQualityLevel(level, m_ApplyExpensiveChanges);
    gui::EndVertical();

    gui::Label("<b>Rendering Information</b>");
    gui::BeginVertical("box");
    DrawItem("Active Color Space:", q.activeColorSpace);
    DrawItem("Desired Color Space:", q.desiredColorSpace);
    DrawItem("Max Queued Frames:", T::Int(q.maxQueuedFrames));
    DrawItem("Pixel Light Count:", T::Int(q.pixelLightCount));
    DrawItem("Master Texture Limit:", T::Int(q.masterTextureLimit));
    DrawItem("Anisotropic Filtering:", q.anisotropicFiltering);
    DrawItem("Anti Aliasing:", T::Int(q.antiAliasing));
    DrawItem("Realtime Reflection Probes:", T::Bool(q.realtimeReflectionProbes));
    DrawItem("Billboards Face Camera Position:", T::Bool(q.billboardsFaceCameraPosition));
    DrawItem("Resolution Scaling Fixed DPI Factor:", T::Decimal(q.resolutionScalingFixedDPIFactor));
    gui::EndVertical();

    gui::Label("<b>Shadows Information</b>");
    gui::BeginVertical("box");
    DrawItem("Shadow Resolution:", q.shadowResolution);
    DrawItem("Shadow Quality:", q.shadowQuality);
    DrawItem("Shadow Projection:", q.shadowProjection);
    DrawItem("Shadow Distance:", T::Decimal(q.shadowDistance));
    DrawItem("Shadowmask Mode:", q.shadowmaskMode);
    DrawItem("Shadow Near Plane Offset:", T::Decimal(q.shadowNearPlaneOffset));
    DrawItem("Shadow Cascades:", T::Int(q.shadowCascades));
    DrawItem("Shadow Cascade 2 Split:", T::Decimal(q.shadowCascade2Split));
    DrawItem("Shadow Cascade 4 Split:", T::Vector(q.shadowCascade4Split));
    gui::EndVertical();

    gui::Label("<b>Other Information</b>");
    gui::BeginVertical("box");
    DrawItem("Blend Weights:", q.blendWeights);
    DrawItem("VSync Count:", T::Int(q.vSyncCount));
    DrawItem("LOD Bias:", T::Decimal(q.lodBias));
    DrawItem("Maximum LOD Level:", T::Int(q.maximumLODLevel));
    DrawItem("Particle Raycast Budget:", T::Int(q.particleRaycastBudget));
    DrawItem("Async Upload Time Slice:", Format("{0} ms", q.asyncUploadTimeSlice));
    DrawItem("Async Upload Buffer Size:", Format("{0} MB", q.asyncUploadBufferSize));
    DrawItem("Soft Particles:", T::Bool(q.softParticles));
    DrawItem("Soft Vegetation:", T::Bool(q.softVegetation));
    gui::EndVertical();
}

}  // namespace VAvivozozo
