/*
 * Stores a download record as JSON and reads it back. Errors derived from std::exception end in a
 * log line or an empty result, so a failed Save does not stop the download that called it.
 */
#include "boot/update/PackageInfo.h"

#include <exception>

#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/log/Log.h"

namespace VAvivozozo {

// Downloads in one folder share this file: "/a/x.zip" and "/a/y.zip" both give
// "/a/PackageInfo.txt".
std::string PackageInfo::InfoPath(const std::string& path) {
    return engine::files::Combine(engine::files::FolderName(path), "PackageInfo.txt");
}

void PackageInfo::Save(const PackageInfo* info, const std::string& path) {
    if (!info) {
        Log::Error("Package info reference null");
        return;
    }
    if (path.empty()) {
        Log::Error("Save path reference null or empty");
        return;
    }
    try {
        engine::files::WriteAllText(InfoPath(path), engine::json::Dump(engine::json::ToJson(*info)));
    } catch (const std::exception& e) {
        Log::Error(std::string("Save package info failed. ") + e.what());
    }
}

// Takes the path of the record itself, as InfoPath gives it, not the download's path as Save does.
std::optional<PackageInfo> PackageInfo::Load(const std::string& path) {
    if (path.empty()) {
        Log::Error("PackageInfo path reference null or empty");
        return std::nullopt;
    }
    try {
        return Parse(engine::text::DecodeText(engine::files::ReadAllBytes(path)));
    } catch (const std::exception&) {
        // A file that cannot be read gives none without a log line; bad JSON is logged in Parse.
        return std::nullopt;
    }
}

std::optional<PackageInfo> PackageInfo::Parse(const std::string& tipsStr) {
    if (tipsStr.empty()) return std::nullopt;
    try {
        return engine::json::FromJson<PackageInfo>(engine::json::Parse(tipsStr));
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return std::nullopt;
    }
}

}  // namespace VAvivozozo
