// One 1280 x 720 frame of a typical dialog canvas drawn by the software renderer (a camera's clear, a
// full-screen textured background, a half-transparent panel under a canvas group, 24 textured buttons, 8
// tinted icons), the whole frame step included, against filling the same picture with one memset per row
// (goal: within 20x; the screen's storage is reused, so a frame allocates no pixels after the first).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

engine::Texture2D* Picture(int size, uint8_t seed) {
    auto* t = engine::NewAsset<engine::Texture2D>(size, size);
    std::vector<engine::Color32> pixels(static_cast<size_t>(size) * size);
    for (int i = 0; i < size * size; ++i)
        pixels[static_cast<size_t>(i)] =
            engine::Color32(uint8_t(i * 7 + seed), uint8_t(i / size + seed), 90, 255);
    t->SetPixels32(pixels);
    return t;
}

engine::ui::Image* Box(engine::GameObject* parent, engine::Vec2 pos, engine::Vec2 size,
                       engine::Sprite* sprite, engine::Color colour) {
    auto* o = engine::GameObject::Create("box", parent);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SizeDelta(size);
    rt->AnchoredPosition(pos);
    auto* image = o->AddComponent<engine::ui::Image>();
    image->sprite = sprite;
    image->color = colour;
    return image;
}

void BM_DrawDialogFrame(benchmark::State& state) {
    engine::ResetDevice();
    engine::ResetGraphics();
    engine::Device().screenWidth = kWidth;
    engine::Device().screenHeight = kHeight;
    {
        engine::Player player;
        player.Boot();
        auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        auto* canvasObject = engine::GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::ui::RectTransform>();
        canvasObject->AddComponent<engine::ui::Canvas>();
        auto* background = engine::NewAsset<engine::Sprite>(Picture(256, 1), engine::Rect(0, 0, 256, 256));
        auto* button = engine::NewAsset<engine::Sprite>(Picture(64, 2), engine::Rect(0, 0, 64, 32));
        auto* icon = engine::NewAsset<engine::Sprite>(Picture(32, 3), engine::Rect(0, 0, 32, 32));
        Box(canvasObject, {0, 0}, {kWidth, kHeight}, background, engine::Color::White());
        engine::GameObject* panel =
            &Box(canvasObject, {0, 0}, {900, 560}, nullptr, {0.1f, 0.1f, 0.2f, 0.8f})->Owner();
        panel->AddComponent<engine::ui::CanvasGroup>()->alpha = 0.9f;
        for (int i = 0; i < 24; ++i)
            Box(panel, {-330.0f + 220 * (i % 4), 200.0f - 70 * (i / 4)}, {200, 56}, button,
                engine::Color::White());
        for (int i = 0; i < 8; ++i)
            Box(panel, {-400.0f + 110 * i, -250}, {48, 48}, icon, {1, 0.8f, 0.6f, 0.9f});
        player.Step(1.0 / 60);
        for (auto _ : state)
            player.Step(1.0 / 60);
        state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    }
    engine::ResetDevice();
}
BENCHMARK(BM_DrawDialogFrame)->Unit(benchmark::kMicrosecond);

void BM_MemsetRows(benchmark::State& state) {
    std::vector<engine::Color32> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memset(static_cast<void*>(pixels.data() + static_cast<size_t>(y) * kWidth), 40,
                        sizeof(engine::Color32) * kWidth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemsetRows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_DrawDialogFrame", "BM_MemsetRows"}});
}
