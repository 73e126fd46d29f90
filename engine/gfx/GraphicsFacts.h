#pragma once
// Facts of the graphics device and the quality settings, as data: the desktop host reports a headless
// device; tests and device profiles may set any field. `GraphicsDevice()` and `Quality()` are the process's
// current sets (main thread); `ResetGraphics()` restores the defaults.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/gfx/RenderTexture.h"

namespace engine {

struct GraphicsFacts {
    int deviceId = 0;
    std::string deviceName = "Headless";
    int deviceVendorId = 0;
    std::string deviceVendor = "gamehost";
    std::string deviceType = "Null";  // the graphics interface in use
    std::string deviceVersion = "Headless 1.0";
    int memorySize = 1024;  // MB
    bool multiThreaded = false;
    int shaderLevel = 50;  // 45 means shader model 4.5
    std::string npotSupport = "Full";
    int maxTextureSize = 16384;
    int supportedRenderTargetCount = 8;
    std::string copyTextureSupport = "Basic, Copy3D, DifferentTypes, TextureToRT, RTToTexture";
    bool usesReversedZBuffer = false;
    int maxCubemapSize = 16384;
    bool uvStartsAtTop = false;
    bool supportsSparseTextures = false;
    bool supports3DTextures = true;
    bool supportsShadows = true;
    bool supportsRawShadowDepthSampling = true;
    bool supportsRenderToCubemap = true;
    bool supportsComputeShaders = false;
    bool supportsInstancing = true;
    bool supportsImageEffects = true;
    bool supports2DArrayTextures = true;
    bool supportsMotionVectors = true;
    bool supportsCubemapArrayTextures = false;
    bool supports3DRenderTextures = true;
    int supportsTextureWrapMirrorOnce = 1;
    bool supportsGPUFence = false;
    bool supportsAsyncCompute = false;
    int supportsMultisampledTextures = 1;
    // Render-target formats the device can draw into (R8 is, so single-channel targets are used).
    std::vector<RenderTextureFormat> renderTextureFormats = {
        RenderTextureFormat::Default, RenderTextureFormat::ARGB32, RenderTextureFormat::R8};
    bool SupportsRenderTextureFormat(RenderTextureFormat f) const;
};

struct QualitySettings {
    std::vector<std::string> names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int level = 3;
    // Sets the level (clamped to the names); the flag is recorded as given.
    void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    bool lastApplyExpensiveChanges = true;
    int levelChanges = 0;  // times SetQualityLevel changed the level
    std::string CurrentName() const {
        return level >= 0 && level < static_cast<int>(names.size()) ? names[level] : "";
    }

    std::string activeColorSpace = "Gamma";
    std::string desiredColorSpace = "Gamma";
    int maxQueuedFrames = 2;
    int pixelLightCount = 2;
    int masterTextureLimit = 0;
    std::string anisotropicFiltering = "Enable";
    int antiAliasing = 2;
    bool realtimeReflectionProbes = true;
    bool billboardsFaceCameraPosition = true;
    float resolutionScalingFixedDPIFactor = 1;
    std::string shadowResolution = "Medium";
    std::string shadowQuality = "All";
    std::string shadowProjection = "StableFit";
    float shadowDistance = 40;
    std::string shadowmaskMode = "Shadowmask";
    float shadowNearPlaneOffset = 3;
    int shadowCascades = 2;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vec3 shadowCascade4Split{0.0667f, 0.2f, 0.4667f};
    std::string blendWeights = "FourBones";
    int vSyncCount = 1;
    float lodBias = 1;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 256;
    int asyncUploadTimeSlice = 2;    // ms
    int asyncUploadBufferSize = 16;  // MB
    bool softParticles = false;
    bool softVegetation = true;
};

GraphicsFacts& GraphicsDevice();
QualitySettings& Quality();
void ResetGraphics();

}  // namespace engine
