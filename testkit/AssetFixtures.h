#pragma once
// Fixtures for the asset tests (the engine's and the tools'): stored forms of pictures and sounds, a player
// per test, waiting for asynchronous operations, and clean-up of every bundle and built-in resource between
// tests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Bytes.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "testkit/StepUntil.h"

namespace assettest {

// A w x h PNG whose pixel (x, y) (row 0 at the bottom) is (x, y, seed, 255).
inline engine::Bytes Png(int w, int h, uint8_t seed = 7) {
    std::vector<engine::Color32> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.emplace_back(static_cast<uint8_t>(x), static_cast<uint8_t>(y), seed, 255);
    return engine::image::EncodePng(w, h, px);
}

// A PCM WAV of `frames` sample frames.
inline engine::Bytes Wav(int frames, int channels, int rate, int bits = 16) {
    int block = channels * bits / 8;
    uint32_t data = static_cast<uint32_t>(frames * block);
    engine::Bytes b;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(static_cast<uint32_t>(channels), 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * block), 4);
    put(static_cast<uint32_t>(block), 2);
    put(static_cast<uint32_t>(bits), 2);
    tag("data");
    put(data, 4);
    b.resize(b.size() + data, 0);
    return b;
}

// A booted player for the test; every bundle and built-in resource is let go at the end.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetFileCounters();
        player.Boot();
    }
    void TearDown() override {
        engine::AssetBundle::UnloadAll(true);
        engine::resources::Reset();
        for (engine::Asset* a : engine::LooseAssets())
            engine::DestroyImmediate(a);
        engine::AssetStore::InjectFailures(0);
        engine::ResetDevice();
    }

    // Steps frames until the operation is done (the loader thread works meanwhile); fails after 10 s.
    void StepUntilDone(const engine::AsyncOperation& op) {
        ASSERT_TRUE(testkit::StepUntil(player, [&op] { return op.IsDone(); }))
            << "the operation did not finish within 10 s";
    }

    engine::Player player;
};

}  // namespace assettest
