#pragma once
// VAvivozozo::PackageInfo: the record of one download job of VAvivozozo::HttpDownloader, also written as
// "PackageInfo.txt" beside the downloaded file (docs/formats.md, "Download record").
#include <optional>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace VAvivozozo {

struct PackageInfo {
    std::string name;          // file name of the download
    std::string address;       // URL to fetch
    std::string path;          // full local path of the downloaded file
    std::string md5;           // expected digest, 32 upper-case hexadecimal digits; "" means no check
    std::string lastModified;  // the server's Last-Modified time as local time text, set by the download
    std::string fileName;      // kept for the record's format; nothing sets or reads it

    PackageInfo() = default;
    PackageInfo(std::string name, std::string address, std::string path, std::string md5)
        : name(std::move(name)), address(std::move(address)), path(std::move(path)), md5(std::move(md5)) {}

    // Writes the record as JSON (members in declaration order, all strings, UTF-8) to the file
    // "PackageInfo.txt" in the folder of `path` (its file name replaced), over any earlier one, atomically.
    // Failures are logged through VAvivozozo::Log at the error level and nothing is raised: an absent record
    // "Package info reference null", an empty path "Save path reference null or empty", a failed write "Save
    // package info failed. " followed by the reason.
    static void Save(const PackageInfo* info, const std::string& path);
    // Reads a record written by Save from the file at `path`; none on any failure (an empty path logs the
    // error "PackageInfo path reference null or empty").
    static std::optional<PackageInfo> Load(const std::string& path);
    // The record of a JSON text; none for an empty text, and none with an error line for text that does not
    // map to a record.
    static std::optional<PackageInfo> Parse(const std::string& tipsStr);

    // The file the record is written to for a download at `path`.
    static std::string InfoPath(const std::string& path);

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("name", &PackageInfo::name),
                          Field("address", &PackageInfo::address),
                          Field("path", &PackageInfo::path),
                          Field("md5", &PackageInfo::md5),
                          Field("lastModified", &PackageInfo::lastModified),
                          Field("fileName", &PackageInfo::fileName)};
    }
};

}  // namespace VAvivozozo
