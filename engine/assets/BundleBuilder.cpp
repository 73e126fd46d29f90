/*
 * Makes asset bundles: zip archives whose index lists each asset with its kind, archive entry and
 * size. BundleWriter collects the assets and writes the archive. PackFolder fills a writer from a
 * folder, but only after each file has decoded and the references and names have been checked, so
 * a bad folder gives an exception and no bundle. The last two functions turn a dependency list
 * into a manifest, which is itself a bundle with one asset.
 */
#include "engine/assets/BundleBuilder.h"

#include <map>
#include <set>
#include <unordered_set>

#include "engine/Errors.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetCodec.h"
#include "engine/assets/AssetSource.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"

namespace engine::bundles {

void BundleWriter::Add(std::string name, AssetKind kind, Bytes stored, std::string file, std::string type) {
    if (name.empty()) throw ArgumentError("a bundle asset needs a name");
    if (name.find('\0') != std::string::npos)
        throw ArgumentError("an asset name must not hold a NUL character");
    // Names must be unique per kind, ignoring case. A texture and a sprite may share one, as
    // happens when a picture also gives a sprite.
    for (const Item& i : m_items)
        if (i.kind == kind && text::EqualsIgnoreCase(i.name, name))
            throw ArgumentError("a second asset named \"" + name + "\" of kind " + KindName(kind));
    if (file.empty()) file = name;
    // Entries are named after the file; a derived asset or a repeated file name gets a suffix.
    std::string entry = "assets/" + file;
    // A sprite made from "icon.png" goes to "assets/icon.png.sprite", which leaves
    // "assets/icon.png" to the picture itself.
    if (kind == AssetKind::Sprite && !text::EqualsIgnoreCase(files::Extension(file), ".sprite"))
        entry += ".sprite";
    std::string base = entry;
    // Tries the plain entry name first, then "~2", "~3" and so on, until no earlier item has it. A
    // second asset from a file called "a.txt" becomes "assets/a.txt~2".
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const Item& i : m_items)
            taken = taken || i.entry == entry;
        if (!taken) break;
        entry = base + "~" + std::to_string(n);
    }
    m_items.push_back(
        {std::move(name), std::move(file), std::move(type), std::move(entry), kind, std::move(stored)});
}

Bytes BundleWriter::ToBytes() const {
    Json assets = Json::array();
    for (const Item& i : m_items) {
        Json a = Json::object();
        a["name"] = i.name;
        // Members that would say nothing are left out: a file equal to the name, an empty type
        // and, below, an empty bundle name.
        if (i.file != i.name) a["file"] = i.file;
        a["kind"] = KindName(i.kind);
        if (!i.type.empty()) a["type"] = i.type;
        a["entry"] = i.entry;
        // The size before compression. BundleSource compares it with the archive's entry when it
        // opens the bundle.
        a["size"] = static_cast<uint64_t>(i.stored.size());
        assets.push_back(std::move(a));
    }
    Json index = Json::object();
    index["format"] = kBundleFormatName;
    index["version"] = kBundleFormatVersion;
    if (!m_name.empty()) index["name"] = m_name;
    index["assets"] = std::move(assets);
    zip::Writer w;
    w.AddFile(kBundleIndexEntry, json::Dump(index), zip::Method::Deflate);
    for (const Item& i : m_items) {
        bool picture = i.kind == AssetKind::Texture2D;
        // Textures are stored uncompressed, as deflate gains little on image formats that are
        // compressed already; the other kinds are deflated.
        w.AddFile(i.entry, i.stored, picture ? zip::Method::Store : zip::Method::Deflate);
    }
    return w.Bytes();
}

void BundleWriter::Write(const std::filesystem::path& out) const {
    files::WriteAllBytes(out.string(), ToBytes());
}

// ================================================================ folders

namespace {

std::string Lower(std::string_view s) {
    return text::AsciiLower(s);
}

}  // namespace

// Works in passes: collect the paths, classify and decode each file, check references, check for
// duplicate names, and only then add to the writer. Any problem throws with the path concerned.
BundleWriter PackFolder(const std::string& folder, std::string bundleName, const PackProgress& progress) {
    if (!files::FolderExists(folder)) throw IoError("cannot pack " + folder + ": it is not a folder");
    struct Packed {
        SourceEntry entry;
        Bytes stored;
        DecodedAsset decoded;
    };
    std::vector<std::string> paths;
    for (std::string& path : files::ListFiles(folder, "*", true)) {
        std::string file = files::FileName(path);
        // Side files are skipped as assets of their own, since ClassifyFile reads them along with
        // the file they describe. Files whose names start with a dot are left out as well.
        if (!file.empty() && file[0] != '.' && !text::EqualsIgnoreCase(files::Extension(file), ".meta"))
            paths.push_back(std::move(path));
    }
    std::vector<Packed> packed;
    for (size_t done = 0; done < paths.size(); ++done) {
        const std::string& path = paths[done];
        std::string file = files::FileName(path);
        std::vector<SourceEntry> entries = ClassifyFile(path);
        if (entries.empty())
            throw FormatError("cannot tell the kind of " + path +
                              ": its extension is not an asset kind (add a side file " + file +
                              ".meta with {\"kind\": ...})");
        for (SourceEntry& e : entries) {
            Packed p;
            // An entry derived from a side file carries its stored form inline; the others take
            // the bytes of the file itself.
            p.stored = e.inlineData.empty() ? files::ReadAllBytes(path) : ToBytes(e.inlineData);
            try {
                // Decoding here makes a broken file fail while packing instead of at its first
                // load.
                p.decoded = DecodeAsset(e.kind, p.stored);
            } catch (const FormatError& ex) {
                throw FormatError(path + " (" + KindName(e.kind) + ") does not decode: " + ex.what());
            }
            if (e.kind == AssetKind::ResourceAsset) {
                auto t = p.decoded.json.find("type");
                if (t == p.decoded.json.end() || !t->is_string())
                    throw FormatError(path + " (ResourceAsset): expected a \"type\" text");
                // The type inside the asset goes into the index, where it can be read without
                // decoding the asset.
                e.type = t->get<std::string>();
            }
            // Only the kinds whose references are checked below keep their decoded form.
            if (e.kind != AssetKind::Sprite && e.kind != AssetKind::SpriteAtlas &&
                e.kind != AssetKind::AnimatorController)
                p.decoded = {};
            p.entry = std::move(e);
            packed.push_back(std::move(p));
        }
        // Called once per file, after its entries are done, so three files report 1, 2 and 3 of 3.
        if (progress) progress(done + 1, paths.size(), static_cast<uint64_t>(files::Length(path)));
    }
    // References that must be in the same bundle.
    std::map<std::string, std::set<AssetKind>> kinds;
    for (const Packed& p : packed)
        kinds[Lower(p.entry.name)].insert(p.entry.kind);
    auto has = [&](const std::string& name, AssetKind k) {
        auto it = kinds.find(Lower(name));
        return it != kinds.end() && it->second.count(k);
    };
    for (const Packed& p : packed) {
        AssetKind need;
        switch (p.entry.kind) {
            case AssetKind::Sprite:
                need = AssetKind::Texture2D;
                break;
            case AssetKind::SpriteAtlas:
                need = AssetKind::Sprite;
                break;
            case AssetKind::AnimatorController:
                need = AssetKind::AnimationClip;
                break;
            default:
                // This continues the loop over the assets, not the switch, so the code below runs
                // only with a needed kind set.
                continue;
        }
        for (const std::string& name : ReferencedNames(p.decoded))
            if (!has(name, need))
                throw FormatError(p.entry.location + " (" + KindName(p.entry.kind) + ") refers to the " +
                                  KindName(need) + " \"" + name + "\", which the folder does not hold");
    }
    // Checked ahead of BundleWriter::Add, which would also refuse a duplicate but could not name
    // both files. The pointers into packed stay valid because the vector does not change during
    // this loop.
    std::map<std::string, const std::string*> firstOf;
    for (const Packed& p : packed) {
        auto [it, fresh] =
            firstOf.emplace(Lower(p.entry.name) + "#" + KindName(p.entry.kind), &p.entry.location);
        if (!fresh)
            throw FormatError(*it->second + " and " + p.entry.location + " both give the " +
                              KindName(p.entry.kind) + " \"" + p.entry.name +
                              "\" (asset names ignore case and folders)");
    }
    BundleWriter w(std::move(bundleName));
    for (Packed& p : packed) {
        try {
            w.Add(p.entry.name, p.entry.kind, std::move(p.stored), p.entry.file, p.entry.type);
        } catch (const ArgumentError& e) {
            // Names that Add refuses for another reason, such as an empty one, are reported with
            // the file they came from.
            throw FormatError(p.entry.location + ": " + e.what());
        }
    }
    return w;
}

// ================================================================ the manifest

std::vector<BundleDependencies> ParseDependencyList(std::string_view textIn) {
    // Reads one bundle per line: "ui: common, fonts" gives "ui" with the dependencies "common" and
    // "fonts". Blank lines and lines starting with "#" are skipped but still counted, so the
    // numbers in messages match the text.
    std::vector<BundleDependencies> out;
    std::vector<size_t> lineOf;
    std::unordered_set<std::string> listed;
    size_t lineNo = 0;
    // The comparison includes the end of the text, so a last line without a newline is read, and
    // an empty text counts as one blank line and gives an empty list.
    for (size_t start = 0; start <= textIn.size();) {
        size_t end = textIn.find('\n', start);
        if (end == std::string_view::npos) end = textIn.size();
        std::string_view line = text::Trim(textIn.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::string where = "dependency list line " + std::to_string(lineNo);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            throw FormatError(where + ": expected \"bundle: dependency ...\"");
        std::string name = Lower(text::Trim(line.substr(0, colon)));
        if (name.empty() || name.find_first_of(" \t,") != std::string::npos)
            throw FormatError(where + ": expected one bundle name before \":\"");
        if (!listed.insert(name).second)
            throw FormatError(where + ": the bundle \"" + name + "\" is listed twice");
        BundleDependencies b{name, {}};
        std::string_view rest = line.substr(colon + 1);
        // Splits at spaces, tabs and commas. In " a, b" the scan finds an empty piece at 0, "a" at
        // 1, an empty piece at 3 and "b" at 4; empty pieces are ignored, so any run of separators
        // counts as one.
        for (size_t i = 0; i < rest.size();) {
            size_t j = rest.find_first_of(" \t,", i);
            if (j == std::string_view::npos) j = rest.size();
            if (j > i) {
                std::string dep = Lower(rest.substr(i, j - i));
                if (dep.find(':') != std::string::npos)
                    throw FormatError(where + ": a dependency name holds \":\"");
                // Repeats are dropped and the first position is kept. Names are already
                // lower-cased, so "Common common" gives one dependency.
                bool again = false;
                for (const std::string& d : b.dependencies)
                    again = again || d == dep;
                if (!again) b.dependencies.push_back(std::move(dep));
            }
            i = j + 1;
        }
        out.push_back(std::move(b));
        lineOf.push_back(lineNo);
    }
    // Done after the whole text is read, so a bundle may depend on one listed further down. A
    // bundle without dependencies still needs its own line, such as "common:", if others name it.
    // lineOf runs parallel to out and supplies the line number.
    for (size_t i = 0; i < out.size(); ++i)
        for (const std::string& d : out[i].dependencies)
            if (!listed.count(d))
                throw FormatError("dependency list line " + std::to_string(lineOf[i]) + ": \"" +
                                  out[i].bundle + "\" depends on \"" + d +
                                  "\", which the list does not name as a bundle");
    return out;
}

// Lower-cases the names again, so that a list not made by ParseDependencyList gives the same form.
// Whether the dependencies are themselves listed is not checked here.
BundleWriter ManifestBundle(const std::vector<BundleDependencies>& bundles) {
    Json list = Json::array();
    for (const BundleDependencies& b : bundles) {
        Json deps = Json::array();
        for (const std::string& d : b.dependencies)
            deps.push_back(Lower(d));
        list.push_back(Json{{"name", Lower(b.bundle)}, {"dependencies", std::move(deps)}});
    }
    BundleWriter w(kManifestBundleName);
    w.Add(kManifestAssetName, AssetKind::Manifest, ToBytes(json::Dump(Json{{"bundles", std::move(list)}})),
          std::string(kManifestAssetName) + ".manifest");
    return w;
}

}  // namespace engine::bundles
