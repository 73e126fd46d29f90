#pragma once
// The kinds of asset that bundles and the built-in resources hold, their names in files, the file
// extensions that select them, and AssetType: the type a caller asks a load for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/ResourceAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"

namespace engine {

// In index order of the bundle format; the names are the `kind` texts of docs/formats.md ("Asset bundles").
enum class AssetKind : uint8_t {
    TextAsset,
    Template,
    Texture2D,
    Sprite,
    SpriteAtlas,
    AudioClip,
    VideoClip,
    AnimationClip,
    AnimatorController,
    Material,
    Shader,
    Font,
    ResourceAsset,
    Manifest,
};
inline constexpr int kAssetKindCount = 14;

const char* KindName(AssetKind kind);  // "TextAsset", ..., "AssetBundleManifest"
std::optional<AssetKind> KindFromName(std::string_view name);
// The kind a file name selects by its last extension, ASCII case ignored: .txt .bytes .json .xml .csv .lua
// .md .html .yaml .yml TextAsset; .prefab Template; .png .jpg .jpeg Texture2D; .sprite Sprite; .spriteatlas
// SpriteAtlas; .wav AudioClip; .video VideoClip; .anim AnimationClip; .controller AnimatorController; .mat
// Material; .shader Shader; .font Font; .asset ResourceAsset. Empty for anything else.
std::optional<AssetKind> KindFromFileName(std::string_view fileName);

namespace detail {
template <AssetKind K>
struct KindClass;
// clang-format off
template <> struct KindClass<AssetKind::TextAsset> { using Type = TextAsset; };
template <> struct KindClass<AssetKind::Template> { using Type = Template; };
template <> struct KindClass<AssetKind::Texture2D> { using Type = Texture2D; };
template <> struct KindClass<AssetKind::Sprite> { using Type = Sprite; };
template <> struct KindClass<AssetKind::SpriteAtlas> { using Type = SpriteAtlas; };
template <> struct KindClass<AssetKind::AudioClip> { using Type = AudioClip; };
template <> struct KindClass<AssetKind::VideoClip> { using Type = VideoClip; };
template <> struct KindClass<AssetKind::AnimationClip> { using Type = AnimationClip; };
template <> struct KindClass<AssetKind::AnimatorController> { using Type = AnimatorController; };
template <> struct KindClass<AssetKind::Material> { using Type = Material; };
template <> struct KindClass<AssetKind::Shader> { using Type = Shader; };
template <> struct KindClass<AssetKind::Font> { using Type = Font; };
template <> struct KindClass<AssetKind::ResourceAsset> { using Type = ResourceAsset; };
template <> struct KindClass<AssetKind::Manifest> { using Type = AssetBundleManifest; };
// clang-format on
}  // namespace detail

// The type a load asks for: any asset (the default), or an engine type and everything derived from it.
// AssetType::Of<Texture>() takes 2D textures, AssetType::Of<ResourceAsset>() every resource asset,
// AssetType::Of<TimelineAsset>() only resource assets of that type.
class AssetType {
public:
    AssetType() = default;  // any asset

    template <class T>
    static AssetType Of() {
        static_assert(std::is_base_of_v<Object, T>, "an asset type is an engine object type");
        AssetType t;
        t.m_kinds = 0;
        KindsOf<T>(t.m_kinds, std::make_integer_sequence<int, kAssetKindCount>{});
        t.m_isA = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        t.m_type = &typeid(T);
        return t;
    }
    // From a field's declared type (references inside resource assets).
    static AssetType FromPredicate(bool (*isA)(const Object*), const std::type_info& type) {
        AssetType t;
        t.m_isA = isA;
        t.m_type = &type;
        return t;
    }

    // Whether an asset of this kind can be of the type (checked again on the object for derived types).
    bool MayBe(AssetKind kind) const { return (m_kinds >> static_cast<int>(kind)) & 1u; }
    bool Accepts(const Object* object) const { return object && (!m_isA || m_isA(object)); }
    bool IsAny() const { return m_isA == nullptr; }
    // The dotted type name ("engine.Sprite"), or "any asset".
    std::string Name() const { return m_type ? DottedTypeName(*m_type) : "any asset"; }

private:
    template <class T, int... I>
    static void KindsOf(uint32_t& kinds, std::integer_sequence<int, I...>) {
        ((kinds |=
          (Related<T, typename detail::KindClass<static_cast<AssetKind>(I)>::Type>() ? 1u << I : 0u)),
         ...);
    }
    template <class T, class C>
    static constexpr bool Related() {
        return std::is_base_of_v<T, C> || std::is_base_of_v<C, T>;
    }

    uint32_t m_kinds = (1u << kAssetKindCount) - 1;
    bool (*m_isA)(const Object*) = nullptr;
    const std::type_info* m_type = nullptr;
};

}  // namespace engine
