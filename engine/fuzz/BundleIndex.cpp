// libFuzzer target for bundle input: the index text on its own, then the same bytes opened as a whole bundle
// (zip archive, index checked against its entries) with every asset decoded from its stored form. Anything
// but an engine::Error is a fault. Built with -DGH_FUZZ=ON and clang; see docs/formats.md, "Asset bundles".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Errors.h"
#include "engine/assets/AssetCodec.h"
#include "engine/assets/AssetSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        engine::ParseBundleIndex(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::Error&) {
    }
    try {
        engine::BundleSource bundle(engine::Bytes(data, data + size), "fuzz input");
        // Pictures are held to a small size so that a declared size cannot exhaust the fuzzer's memory.
        engine::image::Limits limits{1 << 20, 1024, 1024};
        for (const engine::SourceEntry& e : bundle.Index().assets) {
            try {
                engine::DecodeAsset(e.kind, bundle.Read(e), limits);
            } catch (const engine::Error&) {
            }
        }
    } catch (const engine::Error&) {
    }
    return 0;
}
