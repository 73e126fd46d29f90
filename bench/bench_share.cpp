// The system share of a full-screen picture (1080 x 2340 RGBA, 10.1 MB): the picture is PNG-encoded,
// Base64-encoded and passed to the Java share activity in one call. Measured against encoding the same pixels
// with libpng alone (its simplified writer at zlib's default level, as the engine's encoder uses it), so the
// ratio is what the Base64 text and the bridge crossing add. The counter peak_MB is how far one call raises
// the program's resident memory above where it stood (the kernel's high-water mark), against the picture's
// own 10.1 MB.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/assets/Texture.h"
#include "engine/java/Bridge.h"
#include "services/ServicesInstall.h"
#include "services/share/NativeShareCallbackAndroid.h"

namespace {

// A line "<key>: <n> kB" of /proc/self/status, in bytes; 0 when absent.
size_t StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::strlen(key) + 1)) * 1024;
    return 0;
}

// How far the resident memory rises above where it stood while fn runs (the kernel's high-water mark, reset
// first).
template <class F>
double PeakRiseMB(F&& fn) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const size_t before = StatusBytes("VmRSS:");
    fn();
    const size_t peak = StatusBytes("VmHWM:");
    return peak > before ? static_cast<double>(peak - before) / 1e6 : 0;
}

constexpr int kWidth = 1080, kHeight = 2340;

// A screen-like picture: bands of flat colour with gradients and a little noise, so that it neither
// compresses to nothing nor is incompressible.
engine::Texture2D& Picture() {
    static engine::Texture2D& picture = *[] {
        auto* t = new engine::Texture2D(kWidth, kHeight);  // for the whole run
        std::vector<engine::Color32> px(static_cast<size_t>(kWidth) * kHeight);
        std::mt19937 rng(7);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool band = (y / 180) % 2 == 0;
                const uint8_t noise = static_cast<uint8_t>(rng() % 4);
                px[static_cast<size_t>(y) * kWidth + x] =
                    band ? engine::Color32{uint8_t(30 + x / 9), uint8_t(60 + y / 20), 200, 255}
                         : engine::Color32{uint8_t(240 - noise), uint8_t(236 - noise), 228, 255};
            }
        t->SetPixels32(px);
        t->Name("screenshot");
        return t;
    }();
    return picture;
}

// The same pixels through libpng's simplified writer; the size of the PNG.
size_t LibpngEncode(const std::vector<engine::Color32>& pixels) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = kWidth;
    img.height = kHeight;
    img.format = PNG_FORMAT_RGBA;
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(img));
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(img, size, 0, pixels.data(), stride, nullptr);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), stride, nullptr)) return 0;
    benchmark::DoNotOptimize(out.data());
    return size;
}

void BM_LibpngEncode(benchmark::State& state) {
    const std::vector<engine::Color32>& pixels = Picture().Pixels();
    size_t bytes = 0;
    state.counters["peak_MB"] = PeakRiseMB([&] { bytes = LibpngEncode(pixels); });
    for (auto _ : state)
        if (LibpngEncode(pixels) == 0) state.SkipWithError("libpng failed");
    state.counters["png_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SystemSharePicture(benchmark::State& state) {
    static const bool installed = (InstallServices(), true);
    (void)installed;
    engine::Texture2D& picture = Picture();
    auto share = [&] {
        KVPublic::Share::NativeShareCallbackAndroid::OpenSystemShare("看看我的关卡", &picture);
    };
    state.counters["peak_MB"] = PeakRiseMB([&] {
        share();
        engine::java::ClearCallLog();
    });
    for (auto _ : state) {
        share();
        state.PauseTiming();
        engine::java::ClearCallLog();  // the log keeps every argument, the Base64 text included
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_LibpngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SystemSharePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_SystemSharePicture", "BM_LibpngEncode"}});
}
