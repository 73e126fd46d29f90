/*
 * Finds a data file, reads it whole and hands it out in three forms. LoadLines builds on LoadStr,
 * which builds on LoadBytes, so the FunLoadFile and FunDecrypt hooks act on all three. A failure
 * travels up the same chain as an empty optional, not as an exception from the path or read steps.
 */
#include "framework/sdk/PubFileLoader.h"

#include <exception>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"

namespace KVPublic {
namespace {

constexpr std::string_view kFileScheme = "file://";

const std::string& Or(const std::string& overrideFolder, const std::string& folder) {
    return overrideFolder.empty() ? folder : overrideFolder;
}

}  // namespace

std::string PubFileLoader::RelateUpate() {
    return Or(DataRelatePathUpdate, DataRelatePath);
}

std::string PubFileLoader::RelateStream() {
    return Or(DataRelatePathStream, DataRelatePath);
}

std::string PubFileLoader::RelateAssets() {
    return Or(DataRelatePathAssets, DataRelatePath);
}

std::optional<engine::Bytes> PubFileLoader::LoadBytes(std::string_view strFile) {
    // The hook's answer is final: neither the folders nor FunDecrypt are consulted after it, even
    // when it gives none.
    if (FunLoadFile) return FunLoadFile(strFile);
    std::string path;
    try {
        // The file name is a relative path inside each folder, never a way out of it.
        path = engine::files::JoinInside(engine::Device().persistentDataPath,
                                         RelateUpate() + "/" + std::string(strFile));
        // Only the update copy is tested for existence. A file missing from both folders therefore
        // shows up as a failed read in ReadByWww, which logs it with the streaming path.
        if (!engine::files::FileExists(path))
            path = engine::files::JoinInside(engine::Device().streamingAssetsPath,
                                             RelateStream() + "/" + std::string(strFile));
    } catch (const std::exception& e) {
        engine::log::Exception(e.what());
        return std::nullopt;
    }
    std::optional<engine::Bytes> bytes = ReadByWww(path);
    if (!bytes) return std::nullopt;
    if (FunDecrypt) return FunDecrypt(path, std::move(*bytes));
    return bytes;
}

std::optional<std::string> PubFileLoader::LoadStr(std::string_view strFile) {
    std::optional<engine::Bytes> bytes = LoadBytes(strFile);
    if (!bytes) return std::nullopt;
    return engine::text::ToValidUtf8(*bytes);
}

std::optional<std::vector<std::string>> PubFileLoader::LoadLines(std::string_view strFile) {
    std::optional<std::string> text = LoadStr(strFile);
    if (!text || text->empty()) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    const std::string& t = *text;
    for (size_t i = 0; i < t.size(); ++i) {
        // Only the CR is skipped here; the LF is handled in the next round. "a\r\nb\n" gives "a",
        // "b" and "".
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;  // CR LF counts as LF
        if (t[i] == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is emptied before the next line
            // is collected.
            line.clear();
        } else {
            line += t[i];
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

std::optional<engine::Bytes> PubFileLoader::ReadByWww(std::string_view strFile) {
    // Local and packaged files are plain files here: read them directly rather than through a request the
    // main thread would wait on.
    std::string url(strFile);
    if (url.find(kFileScheme) == std::string::npos) url.insert(0, kFileScheme);
    std::string path = url.starts_with(kFileScheme) ? url.substr(kFileScheme.size()) : url;
    try {
        return engine::files::ReadAllBytes(path);
    } catch (const engine::Error& e) {
        engine::log::Error("ReadByWww :" + url + " error = " + e.what());
    } catch (const std::exception& e) {
        engine::log::Exception(e.what());
    }
    return std::nullopt;
}

}  // namespace KVPublic
