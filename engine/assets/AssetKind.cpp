/*
 * Maps asset kinds to their stored names and back, and picks a kind from a file extension. Both
 * tables are constant and searched from the front, and failed searches give an empty optional
 * instead of throwing.
 */
#include "engine/assets/AssetKind.h"

#include <array>

#include "engine/text/Text.h"

namespace engine {
namespace {

// Indexed by the enum's value, so the order must follow AssetKind exactly. The last name differs
// from its enumerator, Manifest.
constexpr std::array<const char*, kAssetKindCount> kNames = {
    "TextAsset",
    "Template",
    "Texture2D",
    "Sprite",
    "SpriteAtlas",
    "AudioClip",
    "VideoClip",
    "AnimationClip",
    "AnimatorController",
    "Material",
    "Shader",
    "Font",
    "ResourceAsset",
    "AssetBundleManifest",
};

struct Extension {
    const char* ext;
    AssetKind kind;
};
// Extensions are written in lower case with their dot, because the lookup lowers the file's
// extension and compares whole texts.
constexpr Extension kExtensions[] = {
    {".txt", AssetKind::TextAsset},      {".bytes", AssetKind::TextAsset},
    {".json", AssetKind::TextAsset},     {".xml", AssetKind::TextAsset},
    {".csv", AssetKind::TextAsset},      {".lua", AssetKind::TextAsset},
    {".md", AssetKind::TextAsset},       {".html", AssetKind::TextAsset},
    {".yaml", AssetKind::TextAsset},     {".yml", AssetKind::TextAsset},
    {".prefab", AssetKind::Template},    {".png", AssetKind::Texture2D},
    {".jpg", AssetKind::Texture2D},      {".jpeg", AssetKind::Texture2D},
    {".sprite", AssetKind::Sprite},      {".spriteatlas", AssetKind::SpriteAtlas},
    {".wav", AssetKind::AudioClip},      {".video", AssetKind::VideoClip},
    {".anim", AssetKind::AnimationClip}, {".controller", AssetKind::AnimatorController},
    {".mat", AssetKind::Material},       {".shader", AssetKind::Shader},
    {".font", AssetKind::Font},          {".asset", AssetKind::ResourceAsset},
};

}  // namespace

const char* KindName(AssetKind kind) {
    auto i = static_cast<size_t>(kind);
    // A value outside the enum, such as one cast from a bad number, gives "?" instead of reading
    // past the table.
    return i < kNames.size() ? kNames[i] : "?";
}

std::optional<AssetKind> KindFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<AssetKind>(i);
    return std::nullopt;
}

std::optional<AssetKind> KindFromFileName(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    // The dot must lie inside the last path segment and not start it: "a.b/c" and "ui/.txt" (slash
    // 2, dot 3) both have no extension.
    if (dot == std::string_view::npos || dot == 0 || (slash != std::string_view::npos && dot <= slash + 1))
        return std::nullopt;
    std::string ext = text::AsciiLower(fileName.substr(dot));
    for (const Extension& e : kExtensions)
        if (ext == e.ext) return e.kind;
    return std::nullopt;
}

}  // namespace engine
