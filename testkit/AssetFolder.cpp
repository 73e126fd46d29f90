/*
 * Builds asset bundles for tests in two stages: the BundleSpec calls only collect items,
 * dependencies and marks in memory, and Write later turns them into files. The typed calls each
 * prepare a stored form and hand it to Raw, and those that need a helper asset add the helper
 * first. File names and manifest entries are lower-cased on the way out, while Bundle finds a spec
 * ignoring case. The two static writers at the end bypass bundles and put single files under the
 * device's folders. Every file reaches the disk through Put.
 */
#include "testkit/AssetFolder.h"

#include <filesystem>
#include <fstream>

#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/ImageCodec.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "testkit/AssetFixtures.h"

namespace testkit {
namespace {

// The Spec methods call this as testkit::Text, because inside them the plain name Text finds their
// own member.
engine::Bytes Text(std::string_view s) {
    return engine::Bytes(s.begin(), s.end());
}

// Test folders are thrown away, so files are replaced by a rename without flushing them to disk first: a
// reader still never sees half a file, and a fixture of many bundles is written quickly.
void Put(const std::string& path, const engine::Bytes& bytes) {
    // The temporary file sits beside its target, so the rename stays within one folder and can
    // replace an existing file in one step.
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, so buffered bytes have left it by
        // the time the file takes its final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw engine::IoError("cannot write " + tmp);
    }
    // With an error_code the rename does not throw filesystem_error, so a failed write and a
    // failed rename both surface as IoError.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw engine::IoError("cannot rename " + tmp + ": " + ec.message());
}

}  // namespace

// ---------------------------------------------------------------- stored forms

// The same stored forms the engine's own asset tests use.
engine::Bytes AssetFolder::Png(int width, int height, uint8_t seed) {
    return assettest::Png(width, height, seed);
}

engine::Bytes AssetFolder::Wav(int frames, int channels, int rate) {
    return assettest::Wav(frames, channels, rate);
}

// ---------------------------------------------------------------- one bundle

using Spec = AssetFolder::BundleSpec;
using engine::AssetKind;

// Appends without looking for an item of the same name, so a repeated call adds a second item.
// Items keep their call order, which is also the order BundleBytes adds them in.
Spec& Spec::Raw(std::string name, AssetKind kind, engine::Bytes stored, std::string file, std::string type) {
    m_items.push_back({std::move(name), kind, std::move(stored), std::move(file), std::move(type)});
    return *this;
}

Spec& Spec::Text(std::string name, std::string_view text, std::string file) {
    // The file name is derived while name still holds its text, since the next line moves it away;
    // the other typed calls keep the same order. Text("tips", "hello") gets the file tips.txt.
    if (file.empty()) file = name + ".txt";
    return Raw(std::move(name), AssetKind::TextAsset, testkit::Text(text), std::move(file));
}

Spec& Spec::Template(std::string name, std::string_view json) {
    std::string file = name + ".prefab";
    return Raw(std::move(name), AssetKind::Template, testkit::Text(json), std::move(file));
}

Spec& Spec::Texture(std::string name, int width, int height) {
    std::string file = name + ".png";
    return Raw(std::move(name), AssetKind::Texture2D, Png(width, height), std::move(file));
}

// Adds two items that share a name and a file and differ in kind. Sprite("icon") first adds a
// Texture2D holding the PNG bytes, then a Sprite whose stored form is the JSON {"texture":"icon"},
// both with the file icon.png. The texture call gets a copy of the name because it is needed
// again.
Spec& Spec::Sprite(std::string name, int width, int height) {
    Texture(name, width, height);
    engine::Json form{{"texture", name}};
    std::string file = name + ".png";
    return Raw(std::move(name), AssetKind::Sprite, testkit::Text(engine::json::Dump(form)), std::move(file));
}

// Stores only the names of the sprites. It adds no sprite items, so those need Sprite calls of
// their own.
Spec& Spec::SpriteAtlas(std::string name, const std::vector<std::string>& sprites) {
    engine::Json list = engine::Json::array();
    for (const std::string& s : sprites)
        list.push_back(s);
    std::string file = name + ".spriteatlas";
    return Raw(std::move(name), AssetKind::SpriteAtlas,
               testkit::Text(engine::json::Dump(engine::Json{{"sprites", std::move(list)}})),
               std::move(file));
}

// Channels and rate stay at the defaults of Wav, so the standard 64 frames at 8000 Hz make a clip
// of 8 ms.
Spec& Spec::Audio(std::string name, int frames) {
    std::string file = name + ".wav";
    return Raw(std::move(name), AssetKind::AudioClip, Wav(frames), std::move(file));
}

// The stored form is a JSON description of size and length; it holds no video frames.
Spec& Spec::Video(std::string name, int width, int height, double length) {
    engine::Json form{{"width", width}, {"height", height}, {"length", length}};
    std::string file = name + ".video";
    return Raw(std::move(name), AssetKind::VideoClip, testkit::Text(engine::json::Dump(form)),
               std::move(file));
}

Spec& Spec::Animation(std::string name, double length) {
    engine::Json form{{"length", length}};
    std::string file = name + ".anim";
    return Raw(std::move(name), AssetKind::AnimationClip, testkit::Text(engine::json::Dump(form)),
               std::move(file));
}

Spec& Spec::Material(std::string name) {
    // Material("Red") adds the shader Red_shader with the file Red_shader.shader, then the
    // material Red with the file Red.mat, which refers to the shader by name. The shader name is
    // copied into each use because the material's JSON needs it last.
    std::string shader = name + "_shader";
    Raw(shader, AssetKind::Shader, testkit::Text(engine::json::Dump(engine::Json{{"name", shader}})),
        shader + ".shader");
    std::string file = name + ".mat";
    return Raw(std::move(name), AssetKind::Material,
               testkit::Text(engine::json::Dump(engine::Json{{"shader", shader}})), std::move(file));
}

Spec& Spec::Timeline(std::string name, double duration) {
    // The type name goes in twice, inside the JSON and as the item's own type, and the two must
    // stay equal.
    engine::Json form{{"type", "engine.timeline.TimelineAsset"},
                      {"fields", {{"duration", duration}, {"tracks", engine::Json::array()}}}};
    std::string file = name + ".asset";
    return Raw(std::move(name), AssetKind::ResourceAsset, testkit::Text(engine::json::Dump(form)),
               std::move(file), "engine.timeline.TimelineAsset");
}

Spec& Spec::Font(std::string name) {
    std::string file = name + ".font";
    return Raw(std::move(name), AssetKind::Font, testkit::Text(R"({"advance": 0.5, "lineHeight": 1.2})"),
               std::move(file));
}

// Replaces the whole list, so a second call drops the dependencies of the first.
Spec& Spec::DependsOn(std::vector<std::string> bundles) {
    m_dependencies = std::move(bundles);
    return *this;
}

// Missing wins over Corrupt when both are set, because Write tests it first.
Spec& Spec::Missing() {
    m_missing = true;
    return *this;
}

Spec& Spec::Corrupt() {
    m_corrupt = true;
    return *this;
}

// ---------------------------------------------------------------- the folder

AssetFolder::AssetFolder(std::string folder) : m_folder(std::move(folder)) {
    // The device path is read once, here; a later change of the device facts does not move the
    // folder.
    if (m_folder.empty()) m_folder = engine::files::Combine(engine::Device().persistentDataPath, "abs");
}

// The reference points into a vector, and adding another bundle may move its elements. Finish the
// calls on one bundle before naming a new one, or ask for it again by name.
Spec& AssetFolder::Bundle(const std::string& name) {
    for (Spec& b : m_bundles)
        if (engine::text::EqualsIgnoreCase(b.Name(), name)) return b;
    m_bundles.emplace_back(name);
    return m_bundles.back();
}

AssetFolder& AssetFolder::NoManifest() {
    m_manifest = false;
    return *this;
}

std::string AssetFolder::PathOf(std::string_view bundle) const {
    return engine::files::Combine(m_folder, engine::text::AsciiLower(bundle));
}

// Looks only at the name and the items. The Missing and Corrupt marks and the dependencies play no
// part here; Write deals with them.
engine::Bytes AssetFolder::BundleBytes(const BundleSpec& spec) {
    engine::bundles::BundleWriter w(engine::text::AsciiLower(spec.Name()));
    for (const auto& i : spec.m_items)
        w.Add(i.name, i.kind, i.stored, i.file, i.type);
    return w.ToBytes();
}

const std::string& AssetFolder::Write() const {
    engine::files::CreateFolder(m_folder);
    std::vector<engine::bundles::BundleDependencies> list;
    for (const Spec& b : m_bundles) {
        // The manifest entry is made before the marks are looked at, so missing and corrupt
        // bundles are listed with their dependencies too.
        engine::bundles::BundleDependencies deps;
        deps.bundle = engine::text::AsciiLower(b.Name());
        for (const std::string& d : b.m_dependencies)
            deps.dependencies.push_back(engine::text::AsciiLower(d));
        list.push_back(std::move(deps));
        std::string path = PathOf(b.Name());
        if (b.m_missing) {
            // An earlier Write may have left a file of this name, so it is deleted rather than
            // just not written.
            engine::files::DeleteFile(path);
            continue;
        }
        // The items of a corrupt bundle are ignored; this fixed text is the whole file.
        if (b.m_corrupt) {
            Put(path, testkit::Text("this is not an asset bundle"));
            continue;
        }
        Put(path, BundleBytes(b));
    }
    // The manifest comes last, so the bundle files it lists have been replaced by the time a
    // reader sees the new list.
    if (m_manifest)
        Put(engine::files::Combine(m_folder, engine::kManifestBundleName),
            engine::bundles::ManifestBundle(list).ToBytes());
    return m_folder;
}

std::string AssetFolder::WritePackagedAsset(std::string_view name, const engine::Bytes& bytes) {
    // The parent folder is taken from the finished path, so a name with subfolders gets them made
    // before Put opens its temporary file there.
    std::string path = engine::files::JoinInside(engine::Device().streamingAssetsPath, std::string(name));
    engine::files::CreateFolder(engine::files::FolderName(path));
    Put(path, bytes);
    return path;
}

std::string AssetFolder::WriteResource(std::string_view relativePath, const engine::Bytes& bytes) {
    std::string root = engine::files::Combine(engine::Device().dataPath, "Resources");
    std::string path = engine::files::JoinInside(root, std::string(relativePath));
    engine::files::CreateFolder(engine::files::FolderName(path));
    Put(path, bytes);
    return path;
}

}  // namespace testkit
