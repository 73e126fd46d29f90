// One 1280 x 720 frame of the sample's launch screen as the program builds it (the built package booted
// into "Login" by the start-up routine, the launch screen's template opened from its bundle, with the
// updater's dialog over it when no server answers), one frame of a typical dialog canvas drawn by the
// software renderer (a camera's clear, a full-screen textured background, a half-transparent panel under a
// canvas group, 24 textured buttons, 8 tinted icons), the same dialog heavy with text (a Chinese title, a
// label on every button, a wrapped paragraph of mixed Chinese and Latin with a rich-text colour), and the
// dialog drawn the costly ways (the panel a mask of a sliced sprite clipping everything in it, the buttons
// tiled, the icons turned and filled radially), each the whole frame step, against filling the same picture
// with one memset per row (goal: within 20x; every list, row and the screen's storage and the glyphs are
// reused, so a frame allocates nothing after the first: heap allocations per frame are the counter
// "allocs", testkit/AllocationCounter.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramInstall.h"
#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GraphicsFacts.h"

#include "engine/io/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Secrets.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/AllocationCounter.h"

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

// An object with a layout rectangle under the parent, centred at `pos`.
engine::GameObject* Placed(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                           engine::Vec2 size) {
    auto* o = engine::GameObject::Create(name, parent);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SizeDelta(size);
    rt->AnchoredPosition(pos);
    return o;
}

engine::ui::Image* Box(engine::GameObject* parent, engine::Vec2 pos, engine::Vec2 size,
                       engine::Sprite* sprite, engine::Color colour) {
    auto* image = Placed(parent, "box", pos, size)->AddComponent<engine::ui::Image>();
    image->sprite = sprite;
    image->color = colour;
    return image;
}

engine::ui::Text* Label(engine::GameObject* parent, engine::Vec2 pos, engine::Vec2 size,
                        const std::string& text, int fontSize) {
    auto* label = Placed(parent, "label", pos, size)->AddComponent<engine::ui::Text>();
    label->fontSize = fontSize;
    label->alignment = engine::ui::TextAnchor::MiddleCenter;
    label->SetText(text);
    return label;
}

// Steps frames and counts the heap allocations of the timed ones.
void TimedFrames(benchmark::State& state, engine::Player& player) {
    player.Step(1.0 / 60);
    const uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state)
        player.Step(1.0 / 60);
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(testkit::AllocationCounter::All() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

enum class Kind { Plain, Texts, Masked };

void DrawDialogFrame(benchmark::State& state, Kind kind) {
    const bool texts = kind == Kind::Texts;
    const bool masked = kind == Kind::Masked;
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
        engine::ui::Image* panelImage =
            Box(canvasObject, {0, 0}, {900, 560}, nullptr, {0.1f, 0.1f, 0.2f, 0.8f});
        engine::GameObject* panel = &panelImage->Owner();
        panel->AddComponent<engine::ui::CanvasGroup>()->alpha = 0.9f;
        if (masked) {
            auto* frame = engine::NewAsset<engine::Sprite>(Picture(64, 4), engine::Rect(0, 0, 64, 64));
            frame->Border({16, 16, 16, 16});
            panelImage->sprite = frame;
            panelImage->type = engine::ui::Image::Type::Sliced;
            panel->AddComponent<engine::ui::Mask>();
        }
        for (int i = 0; i < 24; ++i) {
            engine::ui::Image* b = Box(panel, {-330.0f + 220 * (i % 4), 200.0f - 70 * (i / 4)}, {200, 56},
                                       button, engine::Color::White());
            if (masked) b->type = engine::ui::Image::Type::Tiled;
        }
        for (int i = 0; i < 8; ++i) {
            engine::ui::Image* b =
                Box(panel, {-400.0f + 110 * i, -250}, {48, 48}, icon, {1, 0.8f, 0.6f, 0.9f});
            if (!masked) continue;
            b->Owner().GetTransform().LocalEulerAngles({0, 0, 15.0f * i});
            b->type = engine::ui::Image::Type::Filled;
            b->FillAmount(0.6f);
        }
        if (texts) {
            // "Select a level" as the title; "Level N" on the buttons.
            Label(panel, {0, 250}, {800, 48},
                  "\xe9\x80\x89\xe6\x8b\xa9\xe5\x85\xb3\xe5\x8d\xa1 Select a level", 36);
            for (int i = 0; i < 24; ++i)
                Label(
                    panel, {-330.0f + 220 * (i % 4), 200.0f - 70 * (i / 4)}, {200, 56},
                    "\xe7\xac\xac " + std::to_string(i + 1) + " \xe5\x85\xb3 Level " + std::to_string(i + 1),
                    22);
            std::string paragraph;
            for (int i = 0; i < 6; ++i)
                paragraph +=
                    "\xe6\xb6\x88\xe9\x99\xa4\xe4\xb8\x89\xe4\xb8\xaa\xe7\x9b\xb8\xe5\x90\x8c\xe7\x9a\x84\xe5"
                    "\xae\x9d\xe7\x9f\xb3 match three gems of a kind, "
                    "<color=#ffcc00>\xe5\xa5\x96\xe5\x8a\xb1</color> bonus! ";
            engine::ui::Text* body = Label(panel, {0, -180}, {860, 90}, paragraph, 16);
            body->alignment = engine::ui::TextAnchor::UpperLeft;
        }
        TimedFrames(state, player);
    }
    engine::ResetDevice();
}

void BM_DrawDialogFrame(benchmark::State& state) {
    DrawDialogFrame(state, Kind::Plain);
}
BENCHMARK(BM_DrawDialogFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawTextFrame(benchmark::State& state) {
    DrawDialogFrame(state, Kind::Texts);
}
BENCHMARK(BM_DrawTextFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawMaskedFrame(benchmark::State& state) {
    DrawDialogFrame(state, Kind::Masked);
}
BENCHMARK(BM_DrawMaskedFrame)->Unit(benchmark::kMicrosecond);

// The program's start on the built package with a fresh data folder and the program's screen of 1280 x
// 720: the splash, then "Login", where the start-up routine installs the packages (on a worker thread, so
// the frames are paced in real time until then) and opens the launch screen under "Root/LoginCanvas"; the
// updater finds no server named, gives up after its retries and shows its dialog over the launch screen
// (the frame a player without a network sees). Then the frames are steady: the timed ones are those.
// Set up once (fixed iterations): a second start in the same process would find the packages installed.
void BM_DrawLaunchScreenFrame(benchmark::State& state) {
    engine::log::SetConsole(false);
    char pattern[] = "/tmp/gamehost-bench-launch-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    engine::ResetDevice(root);
    engine::ResetGraphics();
    engine::DeviceFacts& d = engine::Device();
    d.dataPath = std::string(GH_BINARY_DIR) + "/app";
    d.streamingAssetsPath = d.dataPath + "/assets";
    d.screenWidth = kWidth;
    d.screenHeight = kHeight;
    VAvivozozo::Secrets::FilePath(std::string(GH_SOURCE_DIR) + "/app/config/secrets.ini");
    engine::settings::Open(d.persistentDataPath);
    VAvivozozo::ResourceMgr::Instance().Init();
    {
        // Every folder's install, the player made among them, as the program starts.
        std::unique_ptr<engine::Player> made = InstallProgramWithPlayer();
        engine::Player& player = *made;
        engine::resources::RegisterBuiltInScenes(player.Scenes());
        player.Boot();
        for (int i = 0; i < 3000 && !engine::scene::Find("Root/LoginCanvas/Launch"); ++i) {
            player.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!engine::scene::Find("Root/LoginCanvas/Launch")) {
            state.SkipWithError("the launch screen did not open");
        } else {
            for (int i = 0; i < 600; ++i) {  // the package installed, the bar and the tip settled
                player.Step(1.0 / 60);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            TimedFrames(state, player);
        }
    }
    engine::AssetBundle::UnloadAll(true);
    engine::resources::Reset();
    VAvivozozo::ResourceMgr::DestroyInstance();
    engine::settings::Close();
    engine::ResetDevice();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_DrawLaunchScreenFrame)->Unit(benchmark::kMicrosecond)->Iterations(1000);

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
    return bench::Run(argc, argv,
                      {{"BM_DrawLaunchScreenFrame", "BM_MemsetRows"},
                       {"BM_DrawDialogFrame", "BM_MemsetRows"},
                       {"BM_DrawTextFrame", "BM_MemsetRows"},
                       {"BM_DrawMaskedFrame", "BM_MemsetRows"}});
}
