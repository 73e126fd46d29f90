/*
 * Lists the graphics device's identity, limits and capabilities as rows inside one box. A single
 * reference to the device facts feeds the whole pass, and the formatting depends on the kind of
 * fact: flags become yes/no text, numbers become digits, and facts that are already text go
 * straight to the row. Nothing is cached in the window, so a pass has no effect on the next one.
 */
#include "presentation/debugger/GraphicsInformationWindow.h"

#include "engine/gfx/GraphicsFacts.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using engine::text::Format;
using T = InformationText;

void GraphicsInformationWindow::OnDrawScrollableWindow() {
    const engine::GraphicsFacts& g = engine::GraphicsDevice();
    gui::Label("<b>Graphics Information</b>");
    gui::BeginVertical("box");
    DrawItem("Device ID:", T::Int(g.deviceId));
    DrawItem("Device Name:", g.deviceName);
    DrawItem("Device Vendor ID:", T::Int(g.deviceVendorId));
    DrawItem("Device Vendor:", g.deviceVendor);
    DrawItem("Device Type:", g.deviceType);
    DrawItem("Device Version:", g.deviceVersion);
    // The number is printed as it is stored with the unit appended; no conversion takes place, so
    // the fact itself has to be in megabytes.
    DrawItem("Memory Size:", Format("{0} MB", g.memorySize));
    DrawItem("Multi Threaded:", T::Bool(g.multiThreaded));
    // The level packs major and minor version into one integer, with the minor in the last decimal
    // digit: 45 gives 45 / 10 = 4 and 45 % 10 = 5, shown as "Shader Model 4.5", and 50 shows as
    // "Shader Model 5.0".
    DrawItem("Shader Level:", Format("Shader Model {0}.{1}", g.shaderLevel / 10, g.shaderLevel % 10));
    DrawItem("NPOT Support:", g.npotSupport);
    DrawItem("Max Texture Size:", T::Int(g.maxTextureSize));
    DrawItem("Supported Render Target Count:", T::Int(g.supportedRenderTargetCount));
    DrawItem("Copy Texture Support:", g.copyTextureSupport);
    DrawItem("Uses Reversed ZBuffer:", T::Bool(g.usesReversedZBuffer));
    DrawItem("Max Cubemap Size:", T::Int(g.maxCubemapSize));
    DrawItem("Graphics UV Starts At Top:", T::Bool(g.uvStartsAtTop));
    DrawItem("Supports Sparse Textures:", T::Bool(g.supportsSparseTextures));
    DrawItem("Supports 3D Textures:", T::Bool(g.supports3DTextures));
    DrawItem("Supports Shadows:", T::Bool(g.supportsShadows));
    DrawItem("Supports Raw Shadow Depth Sampling:", T::Bool(g.supportsRawShadowDepthSampling));
    DrawItem("Supports Render To Cubemap:", T::Bool(g.supportsRenderToCubemap));
    DrawItem("Supports Compute Shader:", T::Bool(g.supportsComputeShaders));
    DrawItem("Supports Instancing:", T::Bool(g.supportsInstancing));
    DrawItem("Supports Image Effects:", T::Bool(g.supportsImageEffects));
    DrawItem("Supports 2D Array Textures:", T::Bool(g.supports2DArrayTextures));
    DrawItem("Supports Motion Vectors:", T::Bool(g.supportsMotionVectors));
    DrawItem("Supports Cubemap Array Textures:", T::Bool(g.supportsCubemapArrayTextures));
    DrawItem("Supports 3D Render Textures:", T::Bool(g.supports3DRenderTextures));
    // Shown as a number, unlike the neighbouring support rows, so values other than 0 and 1 stay
    // visible; the multisampled textures row does the same.
    DrawItem("Supports Texture Wrap Mirror Once", T::Int(g.supportsTextureWrapMirrorOnce));
    DrawItem("Supports GPU Fence", T::Bool(g.supportsGPUFence));
    DrawItem("Supports Async Compute", T::Bool(g.supportsAsyncCompute));
    DrawItem("Supports Multisampled Textures", T::Int(g.supportsMultisampledTextures));
    gui::EndVertical();
}

}  // namespace VAvivozozo
