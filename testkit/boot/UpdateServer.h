#pragma once
// An update server on loopback: serves an application's remote update manifest, its patch lists and patch
// files from a folder laid out as tools/mkupdate writes it (update.ini at the top, patch/<N>/patch.txt and
// the files beside it), over testkit::HttpServer.
//
// The manifest is served with its addresses completed: a "Setting" value of UpdateInfoUrl, PatchInfoUrl,
// ObbUrl or AppUrl without "://" is taken relative to the server's root, and the manifest names the address
// it is served at as its UpdateInfoUrl (unless a move says otherwise). Anything else under the folder is
// served as a file. On top of the HTTP server's faults (status codes, stalls, a slow drip, truncation, no
// length) it serves wrong digests (a changed file, or a changed digest in the patch list), edited settings
// and moves of the manifest to another address. Thread-safe: the set-up may change while it serves.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/HttpServer.h"

namespace testkit {

// A fault on one path of the update server.
struct UpdateFault {
    int status = 0;  // answer with this status (and a short text) instead of the content; 0 keeps 200
    std::chrono::milliseconds stallBeforeHead{0};
    std::optional<std::size_t> stallAt;      // after this many body bytes ...
    std::chrono::milliseconds stallFor{0};   // ... no byte for this long
    std::size_t dripBytes = 0;               // the body in pieces of this size ...
    std::chrono::milliseconds dripEvery{0};  // ... one every this long
    std::optional<std::size_t>
        truncateAt;  // this many bytes of the announced body, then the connection closes
    Framing framing = Framing::ContentLength;
    bool corrupt = false;             // the content with its first byte changed: same length, another digest
    std::optional<std::string> body;  // this body instead of the content (an HTML page, nothing at all)
    int times = -1;                   // the requests it applies to, then it is gone; -1: every request
};

class UpdateServer {
public:
    explicit UpdateServer(std::filesystem::path folder, HttpServer::Options options = {});
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    int Start(int port = 0);  // binds the loopback port (0: a free one); returns it
    void Stop();
    std::string BaseUrl() const;
    std::string Url(std::string_view path) const;
    // The address of the manifest: Url("/update.ini").
    std::string ManifestUrl() const;
    HttpServer& Http() { return m_http; }

    // The patch root of the served manifest ("/patch/6"), the path of its patch list and of one file.
    std::string PatchPath() const;
    std::string PatchListPath() const;
    std::string FilePath(std::string_view key) const;

    // The manifest as served at `path` (the address it names for itself included).
    std::string ManifestText(std::string_view path = "/update.ini") const;

    // A "Setting" of the served manifest: a value, or none to leave the key out. The folder is not changed.
    void SetSetting(std::string key, std::optional<std::string> value);
    // The digest the served patch list gives for `key` (the file itself is served as it is).
    void SetPatchDigest(std::string key, std::string digest);

    // Serves the manifest also at `path`, naming `updateInfoUrl` as its address (none: no UpdateInfoUrl).
    void ServeManifest(std::string path, std::optional<std::string> updateInfoUrl);
    // A move: the manifest at "/update.ini" names Url(toPath), where the manifest is served naming itself.
    void Move(std::string toPath);

    void SetFault(std::string path, UpdateFault fault);
    void ClearFault(std::string_view path);
    void ClearFaults();

    std::vector<RecordedRequest> Requests(std::string_view path) const { return m_http.Requests(path); }

    struct Impl;

private:
    std::shared_ptr<Impl> m;
    HttpServer m_http;
};

}  // namespace testkit
