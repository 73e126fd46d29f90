#pragma once
// Compares a drawn picture with a golden PNG (under engine/tests/golden/ unless another folder of the source
// tree is named) with a small per-channel tolerance.
// On a difference it writes the picture and a difference picture (differing pixels red over a dimmed copy
// of the golden) beside the test log (<build>/Testing/Temporary/<name>.png and <name>.diff.png) and says
// where they are. With GH_UPDATE_GOLDENS=1 in the environment it writes the golden instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/ImageCodec.h"
#include "engine/io/Files.h"

namespace goldentest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<engine::Color32> pixels;  // row 0 at the bottom
};

// The number of pixels of `actual` that differ from `golden` by more than `tolerance` in some channel (every
// pixel when the sizes differ), and the difference picture.
inline int CountDifferences(const Picture& actual, const Picture& golden, int tolerance,
                            Picture* diff = nullptr) {
    if (actual.width != golden.width || actual.height != golden.height)
        return actual.width * actual.height + 1;
    int n = 0;
    if (diff) *diff = golden;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        const engine::Color32 a = actual.pixels[i], g = golden.pixels[i];
        int d =
            std::max({std::abs(a.r - g.r), std::abs(a.g - g.g), std::abs(a.b - g.b), std::abs(a.a - g.a)});
        if (d > tolerance) ++n;
        if (diff)
            diff->pixels[i] = d > tolerance ? engine::Color32(255, 0, 0, 255)
                                            : engine::Color32(g.r / 4, g.g / 4, g.b / 4, 255);
    }
    return n;
}

inline ::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& actual,
                                                int tolerance = 2,
                                                const std::string& folder = "engine/tests/golden") {
    const std::string golden = std::string(GH_SOURCE_DIR) + "/" + folder + "/" + name + ".png";
    const char* update = std::getenv("GH_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        engine::Bytes png = engine::image::EncodePng(actual.width, actual.height, actual.pixels);
        engine::files::WriteAllBytes(golden, png);
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    if (!engine::files::FileExists(golden))
        return ::testing::AssertionFailure() << "no golden picture " << golden;
    engine::image::Picture decoded = engine::image::Decode(engine::files::ReadAllBytes(golden));
    Picture expected{decoded.width, decoded.height, std::move(decoded.pixels)};
    Picture diff;
    const int differing = CountDifferences(actual, expected, tolerance, &diff);
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::string out = std::string(GH_BINARY_DIR) + "/Testing/Temporary/";
    engine::files::CreateFolder(out);
    engine::files::WriteAllBytes(out + name + ".png",
                                 engine::image::EncodePng(actual.width, actual.height, actual.pixels));
    auto failure = ::testing::AssertionFailure();
    failure << name << ": " << differing << " pixels differ from " << golden << " by more than " << tolerance
            << "; the picture is " << out << name << ".png";
    if (actual.width == expected.width && actual.height == expected.height) {
        engine::files::WriteAllBytes(out + name + ".diff.png",
                                     engine::image::EncodePng(diff.width, diff.height, diff.pixels));
        failure << ", the difference " << out << name << ".diff.png";
    } else {
        failure << " (size " << actual.width << "x" << actual.height << ", golden " << expected.width << "x"
                << expected.height << ")";
    }
    return failure;
}

}  // namespace goldentest
