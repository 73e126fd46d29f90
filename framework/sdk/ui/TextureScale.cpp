/*
 * Resizes a texture in place, by nearest lower pixel or by bilinear blending. Scale copies the
 * source pixels, splits the target rows between threads and writes the result back once all are
 * done. The threads share one read-only Job and write separate row ranges of the output, so they
 * need no lock.
 */
#include "framework/sdk/ui/TextureScale.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/assets/Texture.h"

namespace KVPublic::UI {
namespace {

// Points at vectors local to Scale, so no thread may outlive that call.
struct Job {
    const std::vector<engine::Color32>* in;
    std::vector<engine::Color32>* out;
    int width, height, newWidth;
    float ratioX, ratioY;
};

// Does not limit t itself; the callers pass the fraction left after floor, which is at least 0 and
// below 1.
engine::Color LerpUnclamped(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void PointRows(const Job& j, int start, int end) {
    for (int y = start; y < end; ++y) {
        // Offset of the source row's first pixel. Shrinking height 4 to 2 gives ratio 2, so target
        // row 1 reads source row 2; the min keeps float rounding from stepping past the last row.
        int row = std::min(static_cast<int>(j.ratioY * static_cast<float>(y)), j.height - 1) * j.width;
        for (int x = 0; x < j.newWidth; ++x) {
            int column = std::min(static_cast<int>(j.ratioX * static_cast<float>(x)), j.width - 1);
            (*j.out)[static_cast<size_t>(y * j.newWidth + x)] = (*j.in)[static_cast<size_t>(row + column)];
        }
    }
}

void BilinearRows(const Job& j, int start, int end) {
    // The clamp matters for a source one pixel wide or high, where the neighbour at index 1 is
    // read from index 0 again.
    auto at = [&](int x, int y) -> engine::Color {
        return (*j.in)[static_cast<size_t>(std::min(y, j.height - 1) * j.width + std::min(x, j.width - 1))];
    };
    for (int y = start; y < end; ++y) {
        float fy = static_cast<float>(y) * j.ratioY;
        int yFloor = static_cast<int>(std::floor(fy));
        float ty = fy - static_cast<float>(yFloor);
        for (int x = 0; x < j.newWidth; ++x) {
            float fx = static_cast<float>(x) * j.ratioX;
            int xFloor = static_cast<int>(std::floor(fx));
            float tx = fx - static_cast<float>(xFloor);
            engine::Color bottom = LerpUnclamped(at(xFloor, yFloor), at(xFloor + 1, yFloor), tx);
            engine::Color top = LerpUnclamped(at(xFloor, yFloor + 1), at(xFloor + 1, yFloor + 1), tx);
            (*j.out)[static_cast<size_t>(y * j.newWidth + x)] =
                engine::Color32(LerpUnclamped(bottom, top, ty));
        }
    }
}

void Scale(engine::Texture2D* tex, int newWidth, int newHeight, bool bilinear) {
    // All checks run before anything is changed, so a rejected call leaves the texture as it was.
    // The index clamps above also depend on sizes of at least 1.
    if (!tex) throw engine::ArgumentError("TextureScale: no texture");
    if (tex->Width() < 1 || tex->Height() < 1)
        throw engine::ArgumentError("TextureScale: the texture is empty");
    if (newWidth < 1 || newHeight < 1)
        throw engine::ArgumentError("TextureScale: the new size " + std::to_string(newWidth) + " x " +
                                    std::to_string(newHeight) + " is below 1 x 1");
    std::vector<engine::Color32> in = tex->GetPixels32();
    std::vector<engine::Color32> out(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    Job job{&in, &out, tex->Width(), tex->Height(), newWidth, 0, 0};
    if (bilinear) {
        // A picture one pixel wide (or high) has nothing to step over along that axis.
        auto ratio = [](int size, int newSize) {
            // Equals (size - 1) / newSize. Going from 5 to 8 gives 0.5, so the last target pixel,
            // 7, samples 3.5: halfway between source pixels 3 and 4.
            return size > 1 ? 1.0f / (static_cast<float>(newSize) / static_cast<float>(size - 1)) : 0.0f;
        };
        job.ratioX = ratio(tex->Width(), newWidth);
        job.ratioY = ratio(tex->Height(), newHeight);
    } else {
        // Here the full size is divided: 4 to 8 gives 0.5, and target columns 0, 1, 2, 3 read
        // source columns 0, 0, 1, 1.
        job.ratioX = static_cast<float>(tex->Width()) / static_cast<float>(newWidth);
        job.ratioY = static_cast<float>(tex->Height()) / static_cast<float>(newHeight);
    }
    auto rows = bilinear ? &BilinearRows : &PointRows;

    // hardware_concurrency may return 0, hence the lower bound of 1. Limiting by newHeight keeps
    // every slice at one row or more.
    int workers = std::min(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), newHeight);
    int slice = newHeight / workers;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < workers - 1; ++i)
            threads.emplace_back(rows, std::cref(job), slice * i, slice * (i + 1));
        // The calling thread takes the last slice and the remainder: 10 rows for 4 workers make
        // slices of 2, so threads do 0-2, 2-4 and 4-6 and this call does 6-10, ends excluded.
        rows(job, slice * (workers - 1), newHeight);
    }  // every worker is joined here
    // The output is moved away here, which is allowed only because the block above has already
    // joined its writers.
    tex->SetPicture(newWidth, newHeight, std::move(out), tex->Format());
    tex->Apply();
}

}  // namespace

void TextureScale::Point(engine::Texture2D* tex, int newWidth, int newHeight) {
    Scale(tex, newWidth, newHeight, false);
}

void TextureScale::Bilinear(engine::Texture2D* tex, int newWidth, int newHeight) {
    Scale(tex, newWidth, newHeight, true);
}

}  // namespace KVPublic::UI
