/*
 * Turns one reported call into a JSON line and appends it to a log that is rotated by size. Append
 * parses the payload and builds the whole line before it takes the lock, so a rejected payload
 * leaves the files untouched. Folder, file and rotation are then dealt with under the lock, ahead
 * of the write.
 */
#include "framework/java/CrashReports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "engine/Errors.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Implementation.h"
#include "engine/text/Json.h"

namespace desktop {

namespace {

namespace clock = engine::clock;
namespace files = engine::files;
namespace json = engine::json;
using engine::Device;
using engine::IoError;
using engine::Json;
using engine::java::ThrowJava;

std::mutex& FileMutex() {
    // One mutex serves the process, so separate CrashReports objects on the same path also take
    // turns.
    static std::mutex m;
    return m;
}

}  // namespace

CrashReports::CrashReports(std::string path) : m_path(std::move(path)) {}

std::string CrashReports::DefaultPath() {
    return files::Combine(Device().persistentDataPath, "crashreports/reports.jsonl");
}

void CrashReports::Append(std::string_view method, std::string_view payload) const {
    std::string error;
    std::optional<Json> parsed = json::TryParse(payload, &error);
    if (!parsed) ThrowJava("org.json.JSONException", error);
    if (!parsed->is_object()) ThrowJava("org.json.JSONException", "the payload is not a JSON object");

    Json record = Json::object();
    record["time"] = clock::EpochMilliseconds();
    record["method"] = std::string(method);
    record["payload"] = std::move(*parsed);
    std::string line = json::Dump(record);
    line += '\n';

    std::lock_guard lock(FileMutex());
    files::CreateFolder(files::FolderName(m_path));
    if (!files::FileExists(m_path)) {
        files::WriteAllText(m_path, "", 0600);
    } else if (files::Length(m_path) >= kRotateBytes) {
        // The size is checked before the append, so a file of 1048575 bytes still takes a whole
        // line and the next call renames it.
        const std::string older = m_path + ".1";
        if (std::rename(m_path.c_str(), older.c_str()) != 0)
            throw IoError("Cannot rotate the crash reports '" + m_path + "': " + std::strerror(errno));
        files::WriteAllText(m_path, "", 0600);
    }
    files::AppendAllText(m_path, line);
}

}  // namespace desktop
