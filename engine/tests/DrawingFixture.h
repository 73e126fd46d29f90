#pragma once
// A fresh player on a small screen for the drawing tests, and the screen a frame leaves as a picture for the
// golden comparisons (GoldenPicture.h).
#include <gtest/gtest.h>

#include <memory>

#include "engine/Player.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/gfx/ScreenCapture.h"
#include "testkit/GoldenPicture.h"

namespace drawingtest {

constexpr double kDt = 1.0 / 64;

class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override { Restart(64, 48); }
    void TearDown() override {
        player.reset();
        engine::ResetDevice();
    }
    // A new run on a screen of that size (the old run's scene, cameras and assets gone).
    void Restart(int width, int height) {
        player.reset();
        engine::ResetDevice();
        engine::ResetGraphics();
        engine::Device().screenWidth = width;
        engine::Device().screenHeight = height;
        player = std::make_unique<engine::Player>();
        player->Boot();
    }
    // Runs `frames` frames and captures the screen the last one left.
    goldentest::Picture Frame(int frames = 1) {
        player->RunFrames(frames, kDt);
        engine::Texture2D* shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
        goldentest::Picture p{shot->Width(), shot->Height(), shot->GetPixels32()};
        engine::DestroyImmediate(shot);
        return p;
    }
    // The golden picture of that name as it is checked in.
    static goldentest::Picture Golden(const std::string& name) {
        engine::image::Picture decoded = engine::image::Decode(engine::files::ReadAllBytes(
            std::string(GH_SOURCE_DIR) + "/engine/tests/golden/" + name + ".png"));
        return {decoded.width, decoded.height, std::move(decoded.pixels)};
    }

    std::unique_ptr<engine::Player> player;
};

}  // namespace drawingtest
