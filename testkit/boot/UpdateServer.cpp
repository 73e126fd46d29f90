/*
 * Serves an update folder over HTTP and lets a test change what is served without touching the
 * files. Each request goes to Impl::Respond, which tries the registered manifests, then the patch
 * list, then a plain file of the folder, and last bends the reply by the fault set for that path.
 * Manifest and list are rebuilt from disk for each request, so an edit shows in the next reply.
 * The setters and the request handler share Impl under its mutex. Start has to come before
 * anything that needs complete addresses, since the base address is stored there.
 */
#include "testkit/boot/UpdateServer.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "framework/sdk/IniFile.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestPath = "/update.ini";

bool IsAbsoluteUrl(std::string_view v) {
    return v.find("://") != std::string_view::npos;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing file or a folder simply gives none,
    // which Respond turns into a 404.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file below the folder for a request path; none for a path that would leave it.
std::optional<fs::path> Below(const fs::path& folder, std::string_view path) {
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path rel(path.substr(1));
    // Whole components are compared: "/a/../b" is refused, while a name such as "/a..b" passes.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return folder / rel;
}

}  // namespace

// Manifest and PatchPath rely on the caller's lock, while Respond takes it itself. The mutex is
// not recursive, so locking again while it is held would deadlock.
struct UpdateServer::Impl {
    struct ManifestAt {
        bool self = true;                // names the address it is served at
        std::optional<std::string> url;  // otherwise this one (none: no UpdateInfoUrl)
    };

    fs::path folder;
    mutable std::mutex mutex;
    std::string base;  // "http://127.0.0.1:<port>" once started
    std::vector<std::pair<std::string, std::optional<std::string>>> settings;
    std::map<std::string, std::string> digests;
    std::map<std::string, ManifestAt, std::less<>> manifests{{std::string(kManifestPath), ManifestAt{}}};
    std::map<std::string, UpdateFault, std::less<>> faults;

    // Leading slashes are dropped first, so "patch/6" and "/patch/6" both become base +
    // "/patch/6".
    std::string Complete(std::string_view value) const {
        std::string_view rel = value;
        while (!rel.empty() && rel.front() == '/')
            rel.remove_prefix(1);
        return base + "/" + std::string(rel);
    }

    // The folder's manifest with its relative addresses completed and the edits applied; mutex held.
    KVPublic::IniFile Manifest(std::string_view path, const ManifestAt* at) const {
        KVPublic::IniFile ini;
        fs::path file = folder / "update.ini";
        // Without a file the manifest starts empty, so a registered path is still answered instead
        // of giving a 404.
        if (fs::exists(file)) ini.Load(file.string());
        KVPublic::IniSection& s = ini["Setting"];
        for (const char* key : {"PatchInfoUrl", "ObbUrl", "AppUrl"}) {
            std::string v = s.Get(key).GetString();
            if (s.ContainsKey(key) && !v.empty() && !IsAbsoluteUrl(v))
                s.Set(key, KVPublic::IniValue(Complete(v)));
        }
        // With no entry the UpdateInfoUrl of the file stays as it is.
        if (at) {
            if (at->self)
                s.Set("UpdateInfoUrl", KVPublic::IniValue(base + std::string(path)));
            else if (at->url)
                s.Set("UpdateInfoUrl", KVPublic::IniValue(*at->url));
            else
                s.Remove("UpdateInfoUrl");
        }
        // Applied last, so a test's setting wins over the completed addresses and over
        // UpdateInfoUrl. Values go in as given: a relative PatchInfoUrl set here is not completed.
        for (const auto& [key, value] : settings) {
            if (value)
                s.Set(key, KVPublic::IniValue(*value));
            else
                s.Remove(key);
        }
        return ini;
    }

    // "/patch/6" for a manifest whose PatchInfoUrl is "patch/6" or base + "/patch/6"; mutex held.
    std::string PatchPath() const {
        std::string url = Manifest(kManifestPath, nullptr)["Setting"].Get("PatchInfoUrl").GetString();
        if (url.rfind(base, 0) == 0 && url.size() > base.size() && url[base.size()] == '/')
            return url.substr(base.size());
        return {};
    }

    std::shared_ptr<const Reply> Respond(const RecordedRequest& request) {
        std::optional<std::string> content;
        std::optional<UpdateFault> fault;
        std::string contentType = "application/octet-stream";
        {
            std::lock_guard lock(mutex);
            const std::string& path = request.path;
            if (auto it = manifests.find(path); it != manifests.end()) {
                content = Manifest(path, &it->second).GetContents();
                // The patch path is worked out for each request, so a changed PatchInfoUrl also
                // moves the list. If the list file is missing, content stays empty and the request
                // ends as a 404.
                contentType = "text/plain";
            } else if (std::string patch = PatchPath(); !patch.empty() && path == patch + "/patch.txt") {
                if (auto file = Below(folder, path); file && fs::exists(*file)) {
                    KVPublic::IniFile list;
                    list.Load(file->string());
                    for (const auto& [key, digest] : digests)
                        list["MD5"].Set(key, KVPublic::IniValue(digest));
                    content = list.GetContents();
                    contentType = "text/plain";
                }
            }
            if (auto it = faults.find(path); it != faults.end()) {
                // Copied before the count goes down, because the entry may be erased here and the
                // copy is used after the lock is released. With times 2, two requests get the
                // fault and the second removes it; a negative count is never used up.
                fault = it->second;
                if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
            }
        }
        if (!content) {
            // Plain files are read outside the lock, so a large one does not hold up the setters
            // or other requests.
            if (auto file = Below(folder, request.path)) content = ReadFile(*file);
        }

        auto reply = std::make_shared<Reply>();
        reply->contentType = contentType;
        if (content) {
            reply->body = std::move(*content);
        } else {
            reply->status = 404;
            reply->body = "not found";
            reply->contentType = "text/plain";
        }
        if (fault) {
            const UpdateFault& f = *fault;
            // The order matters: a status brings its own body, an explicit body replaces that, and
            // corruption acts on whatever is left.
            if (f.status) {
                reply->status = f.status;
                reply->body = "fault " + std::to_string(f.status);
                reply->contentType = "text/plain";
            }
            if (f.body) reply->body = *f.body;
            if (f.corrupt) {
                if (reply->body.empty())
                    reply->body = "x";
                else
                    reply->body[0] = static_cast<char>(reply->body[0] ^ 0x5a);
            }
            reply->stallBeforeHead = f.stallBeforeHead;
            reply->stallAt = f.stallAt;
            reply->stallFor = f.stallFor;
            reply->dripBytes = f.dripBytes;
            reply->dripEvery = f.dripEvery;
            reply->truncateAt = f.truncateAt;
            reply->framing = f.framing;
        }
        return reply;
    }
};

UpdateServer::UpdateServer(std::filesystem::path folder, HttpServer::Options options)
    : m(std::make_shared<Impl>()), m_http(options) {
    m->folder = std::move(folder);
    // The handler holds its own share of the state instead of the server's this pointer, so the
    // state lives as long as the handler does.
    std::shared_ptr<Impl> impl = m;
    m_http.Respond([impl](const RecordedRequest& request) { return impl->Respond(request); });
}

UpdateServer::~UpdateServer() {
    Stop();
}

int UpdateServer::Start(int wanted) {
    int port = m_http.Start(wanted);
    std::lock_guard lock(m->mutex);
    // Until this is set, relative addresses complete to a bare path such as "/patch/6".
    m->base = m_http.BaseUrl();
    return port;
}

void UpdateServer::Stop() {
    m_http.Stop();
}

std::string UpdateServer::BaseUrl() const {
    return m_http.BaseUrl();
}

std::string UpdateServer::Url(std::string_view path) const {
    return m_http.Url(path);
}

std::string UpdateServer::ManifestUrl() const {
    return Url(kManifestPath);
}

std::string UpdateServer::PatchPath() const {
    std::lock_guard lock(m->mutex);
    return m->PatchPath();
}

std::string UpdateServer::PatchListPath() const {
    // Takes no lock here, because PatchPath locks the mutex itself.
    return PatchPath() + "/patch.txt";
}

std::string UpdateServer::FilePath(std::string_view key) const {
    return PatchPath() + "/" + std::string(key);
}

std::string UpdateServer::ManifestText(std::string_view path) const {
    std::lock_guard lock(m->mutex);
    auto it = m->manifests.find(path);
    // A path not registered as a manifest gets the folder's text with only the settings applied.
    return m->Manifest(path, it == m->manifests.end() ? nullptr : &it->second).GetContents();
}

void UpdateServer::SetSetting(std::string key, std::optional<std::string> value) {
    std::lock_guard lock(m->mutex);
    // Keeps one entry per key. A none value is stored too, since it tells Manifest to remove the
    // key from the served text.
    for (auto& [k, v] : m->settings)
        if (k == key) {
            v = std::move(value);
            return;
        }
    m->settings.emplace_back(std::move(key), std::move(value));
}

void UpdateServer::SetPatchDigest(std::string key, std::string digest) {
    std::lock_guard lock(m->mutex);
    m->digests[std::move(key)] = std::move(digest);
}

void UpdateServer::ServeManifest(std::string path, std::optional<std::string> updateInfoUrl) {
    std::lock_guard lock(m->mutex);
    m->manifests[std::move(path)] = Impl::ManifestAt{false, std::move(updateInfoUrl)};
}

void UpdateServer::Move(std::string toPath) {
    // Built before toPath is moved from below. After Move("/new.ini"), "/update.ini" names the
    // address of "/new.ini" and "/new.ini" names itself; moving to "/update.ini" makes it name
    // itself again.
    std::string target = Url(toPath);
    std::lock_guard lock(m->mutex);
    m->manifests[std::string(kManifestPath)] = Impl::ManifestAt{false, target};
    m->manifests[std::move(toPath)] = Impl::ManifestAt{};
}

void UpdateServer::SetFault(std::string path, UpdateFault fault) {
    std::lock_guard lock(m->mutex);
    // Zero clears the fault, so no stored entry starts with a count of zero, which Respond would
    // treat as unlimited.
    if (fault.times == 0)
        m->faults.erase(path);
    else
        m->faults[std::move(path)] = std::move(fault);
}

void UpdateServer::ClearFault(std::string_view path) {
    std::lock_guard lock(m->mutex);
    if (auto it = m->faults.find(path); it != m->faults.end()) m->faults.erase(it);
}

void UpdateServer::ClearFaults() {
    std::lock_guard lock(m->mutex);
    m->faults.clear();
}

}  // namespace testkit
