#pragma once
// The stored forms of every asset kind (docs/formats.md, "Asset bundles"): decoding stored bytes into plain
// data, which any thread may do, and building the engine object from that data, on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/ImageCodec.h"
#include "engine/text/Json.h"

namespace engine {

// The format facts of a WAV file (RIFF "WAVE" with a "fmt " and a "data" chunk); the samples are not kept.
struct WavInfo {
    int samples = 0;  // sample frames (one value per channel each)
    int channels = 0;
    int frequency = 0;
    int bitsPerSample = 0;
};
// Throws engine::FormatError for anything but a whole PCM, float or extensible WAV header and data chunk.
WavInfo ReadWavHeader(ByteView wav);

// One asset decoded from its stored bytes; which member holds the data depends on the kind.
struct DecodedAsset {
    AssetKind kind = AssetKind::TextAsset;
    Bytes bytes;             // TextAsset
    Json json;               // the kinds stored as JSON
    image::Picture picture;  // Texture2D
    WavInfo wav;             // AudioClip
};

// Decodes stored bytes (any thread). Throws engine::FormatError saying what is wrong.
DecodedAsset DecodeAsset(AssetKind kind, Bytes stored, const image::Limits& limits = {});

// Names of the other assets a decoded asset refers to (a sprite's texture, an atlas's sprites, a material's
// textures and shader, a controller's clips), so that a loader can decode them ahead.
std::vector<std::string> ReferencedNames(const DecodedAsset& decoded);

// Finds another asset of the same bundle or folder by name and type; null when there is none.
using AssetResolver = std::function<Asset*(std::string_view name, const AssetType& type)>;

// Builds the engine object named `name` (main thread). Throws engine::FormatError for content that does not
// fit the kind (a member of the wrong type, a missing texture, an unknown resource type, ...).
std::unique_ptr<Asset> BuildAsset(DecodedAsset&& decoded, const std::string& name,
                                  const AssetResolver& resolve);

}  // namespace engine
