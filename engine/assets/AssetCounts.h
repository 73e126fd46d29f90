#pragma once
// Counts of the live pictures of the run, for tests that catch textures, sprites and render targets made per
// refresh or per capture and never released.
#include <cstddef>

namespace engine {

struct LiveGraphicsAssets {
    size_t textures = 0;       // 2D textures
    size_t renderTargets = 0;  // every other kind of texture (render textures, video outputs, ...)
    size_t sprites = 0;
};

// Every live one counts, wherever it came from (bundles, built-in resources, made at run time).
LiveGraphicsAssets CountLiveGraphicsAssets();

}  // namespace engine
