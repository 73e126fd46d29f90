// The account UI's captcha: a service picture (Base64 PNG of 120 × 38) put on the captcha panel (decode
// within the limits, texture, sprite, the previous picture freed) against the bare decode of the same bytes
// into a texture without limits (goal: microseconds, the panel's share small); and a picture whose header
// declares 20000 × 20000 refused from its header, with the heap allocations of one refusal as the counter
// allocs (goal: a few microseconds and no allocation of its pixels).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "accountui/AccountUiInstall.h"
#include "accountui/widgets/PanelCaptcha.h"
#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "testkit/AllocationCounter.h"

namespace {

using KVPublic::OlSdk::Plinth::UI::Common::PanelCaptcha;

engine::Bytes Png(int width, int height) {
    engine::Texture2D picture(width, height);
    return picture.EncodeToPNG();
}

// A small PNG whose header declares width × height (the header's checksum made right).
engine::Bytes DeclaredPng(uint32_t width, uint32_t height) {
    engine::Bytes png = Png(2, 2);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

struct CaptchaBench {
    CaptchaBench() {
        engine::ResetDevice();
        InstallAccountUi();
        player.Boot();
        engine::GameObject* panel = engine::GameObject::Create("PanelCaptcha");
        engine::GameObject::Create("InputFieldVerificationCode", panel);
        engine::GameObject* change = engine::GameObject::Create("ButtonChangeVerificationCode", panel);
        change->AddComponent<engine::ui::Button>();
        engine::GameObject::Create("Image", change)->AddComponent<engine::ui::Image>();
        captcha = panel->AddComponent<PanelCaptcha>();
    }
    ~CaptchaBench() { engine::ResetDevice(); }
    engine::Player player;
    PanelCaptcha* captcha = nullptr;
};

void BM_BareDecodeIntoTexture(benchmark::State& state) {
    const std::string img = engine::text::Base64Encode(Png(120, 38));
    engine::Texture2D texture(120, 38);
    for (auto _ : state) {
        std::optional<engine::Bytes> bytes = engine::text::Base64Decode(img);
        benchmark::DoNotOptimize(texture.LoadImage(*bytes));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDecodeIntoTexture);

void BM_CaptchaPicture(benchmark::State& state) {
    CaptchaBench b;
    const engine::Json data = {{"vkey", "V1"}, {"img", engine::text::Base64Encode(Png(120, 38))}};
    for (auto _ : state)
        b.captcha->SetImgCode(&data);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptchaPicture);

void BM_CaptchaRefusesHugeHeader(benchmark::State& state) {
    CaptchaBench b;
    engine::log::Capture quiet;
    const engine::Json data = {{"vkey", "V1"},
                               {"img", engine::text::Base64Encode(DeclaredPng(20000, 20000))}};
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = testkit::AllocationCounter::ThisThread();
        b.captcha->SetImgCode(&data);
        allocs += testkit::AllocationCounter::ThisThread() - before;
        if ((state.iterations() & 4095) == 0) quiet.Clear();  // the refusal's error lines
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptchaRefusesHugeHeader);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_CaptchaPicture", "BM_BareDecodeIntoTexture"},
                       {"BM_CaptchaRefusesHugeHeader", "BM_BareDecodeIntoTexture"}});
}
