#include "engine/http/Http.h"

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <queue>
#include <random>
#include <stop_token>
#include <thread>
#include <unordered_map>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Reserve at most this much for a body announced by Content-Length; a lying header costs no more.
constexpr std::size_t kMaxReserve = 64u << 20;
// Receive buffers handed to libcurl.
constexpr long kRequestBufferSize = 64 * 1024;
// A request body goes to the socket in pieces of up to this size (libcurl's largest; its default of 64 KiB
// halves the throughput of large uploads such as log files).
constexpr long kUploadBufferSize = 2 * 1024 * 1024;
constexpr long kStreamBufferSize = 256 * 1024;
// An HttpStream holds at most about this much that the caller has not read yet before it pauses the transfer.
constexpr std::size_t kSpillHighWater = 1024 * 1024;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw IoError("libcurl could not be initialised");
    });
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The scheme of an address in lower case ("http", "file", ...); "" when it has none.
std::string SchemeOf(std::string_view url) {
    std::size_t p = url.find("://");
    if (p == std::string_view::npos || p == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < p; ++i) {
        char c = url[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += Lower(c);
    }
    return scheme;
}

bool IsDiskAddress(std::string_view url) {
    std::string scheme = SchemeOf(url);
    return scheme.empty() || scheme == "file";
}

// host[:port] of a network address, lower case, without user information.
std::string HostOf(std::string_view url) {
    std::size_t p = url.find("://");
    if (p == std::string_view::npos) return {};
    std::string_view rest = url.substr(p + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string host;
    for (char c : rest)
        host += Lower(c);
    return host;
}

// The address as error texts show it: without user information, query or fragment, which may carry secrets.
std::string Redacted(std::string_view url) {
    std::string_view s = url.substr(0, url.find_first_of("?#"));
    std::size_t p = s.find("://");
    if (p == std::string_view::npos) return std::string(s);
    std::size_t hostStart = p + 3;
    std::size_t hostEnd = s.find('/', hostStart);
    std::string_view authority =
        s.substr(hostStart, hostEnd == std::string_view::npos ? s.npos : hostEnd - hostStart);
    std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(s);
    return std::string(s.substr(0, hostStart)) + std::string(s.substr(hostStart + at + 1));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]);
            int lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The file a disk address names: "file:///a/b%20c" is "/a/b c" ("file://localhost/..." too); a plain path is
// taken as it stands.
fs::path DiskPathOf(std::string_view url) {
    if (SchemeOf(url).empty()) return fs::path(std::string(url));
    std::string_view rest = url.substr(url.find("://") + 3);
    if (rest.size() >= 10 && EqualsNoCase(rest.substr(0, 10), "localhost/")) rest.remove_prefix(9);
    return fs::path(PercentDecode(rest));
}

// The absolute address a Location header names, resolved against the address that answered it.
std::optional<std::string> ResolveLocation(const std::string& base, const std::string& location) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<std::string> out;
    char* text = nullptr;
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) ==
            CURLUE_OK &&
        curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        out = text;
    }
    curl_free(text);
    curl_url_cleanup(u);
    return out;
}

bool IsRedirectStatus(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// UTF-8 text of bytes; each maximal ill-formed subsequence becomes one U+FFFD.
std::string DecodeUtf8(const std::uint8_t* p, std::size_t n) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        std::uint8_t c = p[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no UTF-16 surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        }
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < len; ++k) {
            if (i + k >= n) break;
            std::uint8_t b = p[i + k];
            std::uint8_t bl = k == 1 ? lo : 0x80, bh = k == 1 ? hi : 0xBF;
            if (b < bl || b > bh) break;
        }
        if (k == len) {
            out.append(reinterpret_cast<const char*>(p + i), len);
        } else {
            out += kReplacement;
        }
        i += k;
    }
    return out;
}

std::string SystemError(int err) {
    return std::strerror(err);
}

std::string CurlText(CURLcode rc, const char* errbuf) {
    if (errbuf && errbuf[0]) {
        std::string s(errbuf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    return curl_easy_strerror(rc);
}

std::string StallText(milliseconds stall, std::string_view url) {
    return "no data for " + std::to_string(stall.count()) + " ms from " + Redacted(url) + " (stalled)";
}

std::string ConnectTimeoutText(milliseconds connect, std::string_view url) {
    return "cannot connect to " + Redacted(url) + ": timed out after " + std::to_string(connect.count()) +
           " ms";
}

// The head of one response as libcurl hands it over, line by line.
struct Head {
    long code = 0;
    std::string reason;
    std::optional<std::string> location;
    std::optional<std::string> lastModified;
    std::optional<std::string> contentRange;

    // Returns true when the line ends a final (not 1xx) head.
    bool Feed(const char* data, std::size_t n) {
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
            *this = Head{};
            std::size_t sp = line.find(' ');
            if (sp != std::string_view::npos) {
                std::size_t i = sp + 1;
                while (i < line.size() && line[i] >= '0' && line[i] <= '9')
                    code = code * 10 + (line[i++] - '0');
                if (i < line.size()) reason = std::string(Trim(line.substr(i)));
            }
            return false;
        }
        if (line.empty()) return !(code >= 100 && code < 200);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        std::string_view name = line.substr(0, colon);
        std::string value(Trim(line.substr(colon + 1)));
        if (EqualsNoCase(name, "Location")) {
            location = std::move(value);
        } else if (EqualsNoCase(name, "Last-Modified")) {
            lastModified = std::move(value);
        } else if (EqualsNoCase(name, "Content-Range")) {
            contentRange = std::move(value);
        }
        return false;
    }

    std::string StatusText() const {
        std::string s = "HTTP " + std::to_string(code);
        if (!reason.empty()) s += " " + reason;
        return s;
    }
};

void SetCommonOptions(CURL* e, char* errbuf, milliseconds connect) {
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed by this layer, under its own rules
    curl_easy_setopt(e, CURLOPT_PROXY, "");           // never through a proxy from the environment
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Trust the system bundle file alone: libcurl then keeps the parsed store in its multi handle instead of
    // reading the certificates again for every connection (tens of milliseconds each).
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
}

void CheckPositive(milliseconds value, const char* what) {
    if (value.count() <= 0) throw ArgumentError(std::string(what) + " must be positive");
}

void CheckHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string::npos)
        throw ArgumentError("invalid header name '" + name + "'");
    if (value.find_first_of("\r\n") != std::string::npos)
        throw ArgumentError("header '" + name + "' has a line break in its value");
}

// A temporary file beside `target`, renamed over it on success.
struct TempFile {
    int fd = -1;
    fs::path path;

    std::string Open(const fs::path& target) {
        fs::path dir = target.parent_path();
        std::string tmpl = (dir / ("." + target.filename().string() + ".part-XXXXXX")).string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        fd = ::mkstemp(buf.data());
        if (fd < 0) return "cannot create a file beside " + target.string() + ": " + SystemError(errno);
        ::fchmod(fd, 0644);
        path = buf.data();
        return {};
    }
    std::string Write(const void* data, std::size_t n) {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            ssize_t w = ::write(fd, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return "cannot write " + path.string() + ": " + SystemError(errno);
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return {};
    }
    // Flushes, closes and renames over the target, unless a stop is asked for before the rename.
    std::string Commit(const fs::path& target, const std::stop_token& stop = {}) {
        std::string err;
        if (::fsync(fd) != 0) err = "cannot write " + path.string() + ": " + SystemError(errno);
        if (::close(fd) != 0 && err.empty())
            err = "cannot write " + path.string() + ": " + SystemError(errno);
        fd = -1;
        if (err.empty() && stop.stop_requested()) err = "aborted";
        if (err.empty() && ::rename(path.c_str(), target.c_str()) != 0)
            err = "cannot replace " + target.string() + ": " + SystemError(errno);
        if (!err.empty()) ::unlink(path.c_str());
        path.clear();
        return err;
    }
    void Discard() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
        fd = -1;
        path.clear();
    }
    bool IsOpen() const { return fd >= 0; }
};

// The end of a download to a file, off the main thread: flushing to disk can take long on a busy disk, and a
// frame must not wait for it. Owned by its request; destroying it stops it before the rename and joins.
struct CommitJob {
    TempFile temp;
    fs::path target;
    std::string error;  // written before `done` is published
    std::atomic<bool> done{false};
    std::jthread thread;

    void Start() {
        thread = std::jthread([this](std::stop_token stop) {
            error = temp.Commit(target, stop);
            done.store(true, std::memory_order_release);
        });
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Rules and forms

bool http::RedirectAllowed(std::string_view from, std::string_view to) {
    std::string target = SchemeOf(to);
    if (target != "http" && target != "https") return false;
    return !(SchemeOf(from) == "https" && target == "http");
}

WebForm::WebForm() {
    KeepBoundaryUnique();
}

void WebForm::AddField(std::string name, std::string value) {
    m_parts.push_back(Part{std::move(name), std::move(value), false, {}, {}});
    KeepBoundaryUnique();
}

void WebForm::AddBinary(std::string name, Bytes data, std::string fileName, std::string mimeType) {
    Part part{std::move(name), std::string(data.begin(), data.end()), true, std::move(fileName),
              std::move(mimeType)};
    m_parts.push_back(std::move(part));
    m_hasBinary = true;
    KeepBoundaryUnique();
}

// A boundary must not occur inside any part; a fresh random one is drawn until none holds it. The parts before
// the newest were checked against the current boundary already, so only a new boundary looks at them again.
void WebForm::KeepBoundaryUnique() {
    auto holds = [this](const Part& p) {
        return p.data.find(m_boundary) != std::string::npos || p.name.find(m_boundary) != std::string::npos ||
               p.fileName.find(m_boundary) != std::string::npos;
    };
    auto anyHolds = [&] { return std::any_of(m_parts.begin(), m_parts.end(), holds); };
    bool clash = m_boundary.empty() || (!m_parts.empty() && holds(m_parts.back()));
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device rd;
    while (clash) {
        m_boundary = "----gamehost-";
        std::uniform_int_distribution<int> pick(0, 61);
        for (int i = 0; i < 32; ++i)
            m_boundary += kDigits[pick(rd)];
        clash = anyHolds();
    }
}

namespace {

void FormEscape(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// A name inside a quoted Content-Disposition parameter: quotes and line breaks percent-encoded.
std::string QuotedParameter(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string WebForm::ContentType() const {
    if (!m_hasBinary) return "application/x-www-form-urlencoded";
    return "multipart/form-data; boundary=" + m_boundary;
}

Bytes WebForm::Body() const {
    if (!m_hasBinary) {
        std::string out;
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            if (i) out += '&';
            FormEscape(out, m_parts[i].name);
            out += '=';
            FormEscape(out, m_parts[i].data);
        }
        return Bytes(out.begin(), out.end());
    }
    // Multipart: the heads first, so that the body is sized once and every part copied once.
    std::vector<std::string> heads;
    std::size_t total = m_boundary.size() + 6;
    for (const Part& p : m_parts) {
        std::string head = "--" + m_boundary + "\r\n";
        head += "Content-Disposition: form-data; name=\"" + QuotedParameter(p.name) + "\"";
        if (p.binary) {
            head += "; filename=\"" + QuotedParameter(p.fileName) + "\"\r\n";
            head += "Content-Type: " + p.mimeType + "\r\n";
        } else {
            head += "\r\n";
        }
        head += "\r\n";
        total += head.size() + p.data.size() + 2;
        heads.push_back(std::move(head));
    }
    Bytes out;
    out.reserve(total);
    auto put = [&out](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        put(heads[i]);
        put(m_parts[i].data);
        put("\r\n");
    }
    put("--" + m_boundary + "--\r\n");
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// WebRequest state and the process-wide driver of its transfers

struct WebRequest::Impl {
    enum class Phase { Created, Running, Done };

    WebRequest* self = nullptr;
    std::string method;
    std::string url;
    Bytes body;
    std::string contentType;
    bool hasBody = false;
    std::vector<std::pair<std::string, std::string>> headers;
    int timeout = 0;
    milliseconds connect = http::kDefaultConnectTimeout;
    milliseconds stall = http::kDefaultStallTimeout;
    std::optional<fs::path> target;
    Callback onComplete;

    Phase phase = Phase::Created;
    std::uint64_t id = 0;
    bool completionDue = false;

    // The transfer in flight, one hop of its redirects at a time.
    CURL* easy = nullptr;
    curl_slist* slist = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string hopUrl;
    std::string hopMethod;
    bool hopBody = false;
    bool crossHost = false;
    int redirects = 0;
    Head head;
    bool discard = false;
    bool toFile = false;
    bool connected = false;
    bool stallQueued = false;
    Clock::time_point started;
    Clock::time_point lastActivity;
    curl_off_t lastUp = 0;
    std::string failure;  // our own reason for a failed transfer, shown instead of libcurl's
    TempFile temp;
    std::unique_ptr<CommitJob> commit;  // a finished download being moved over its target

    // The outcome.
    long code = 0;
    bool networkError = false;
    std::string error;
    Bytes response;
    std::uint64_t received = 0;
    std::int64_t expected = -1;

    void CheckNotSent() const {
        if (phase != Phase::Created)
            throw InvalidOperation("the request to " + Redacted(url) + " is already sent");
    }
    void ReleaseTransfer() {
        if (easy) curl_easy_cleanup(easy);
        if (slist) curl_slist_free_all(slist);
        easy = nullptr;
        slist = nullptr;
    }
};

namespace {

class Driver {
public:
    using Impl = WebRequest::Impl;

    static Driver& Instance() {
        static Driver* d = new Driver();  // lives for the process: requests may outlive static teardown
        return *d;
    }

    void Register(Impl* t) {
        t->id = m_nextId++;
        m_requests.emplace(t->id, t);
    }

    void Unregister(Impl* t) {
        if (t->phase == Impl::Phase::Running) StopTransfer(t);
        t->commit.reset();
        m_requests.erase(t->id);
    }

    // Hands a complete download to its commit job; the request completes when the job is done.
    void BeginCommit(Impl* t) {
        t->commit = std::make_unique<CommitJob>();
        t->commit->temp = std::exchange(t->temp, TempFile{});
        t->commit->target = *t->target;
        t->commit->Start();
        m_committing.push_back(t->id);
    }

    std::size_t InFlight() const {
        std::size_t n = 0;
        for (const auto& [id, t] : m_requests)
            if (t->phase == Impl::Phase::Running) ++n;
        return n;
    }

    // Begins the transfer of a request whose phase is Running.
    void StartTransfer(Impl* t) {
        EnsureMulti();
        t->easy = curl_easy_init();
        if (!t->easy) return Fail(t, "cannot create a transfer");
        if (!ConfigureHop(t)) return;
        AddHandle(t);
    }

    // Takes a running transfer off the driver.
    void StopTransfer(Impl* t) {
        if (t->easy) {
            curl_multi_remove_handle(m_multi, t->easy);
            --m_attached;
        }
        t->ReleaseTransfer();
    }

    void Fail(Impl* t, std::string text) {
        t->ReleaseTransfer();
        t->temp.Discard();
        t->networkError = true;
        t->error = std::move(text);
        Finish(t);
    }

    void Finish(Impl* t) {
        t->phase = Impl::Phase::Done;
        t->completionDue = true;
        m_due.push_back(t->id);
    }

    void Pump() {
        if (m_requests.empty()) return;
        if (m_attached > 0) {
            DriveSockets();
            CheckStalls();
            CollectFinished();
        }
        if (!m_committing.empty()) CheckCommits();
        if (m_due.empty()) return;
        std::vector<std::pair<std::shared_ptr<WebRequest>, Callback>> ready;
        for (std::uint64_t id : std::exchange(m_due, {})) {
            auto it = m_requests.find(id);
            if (it == m_requests.end() || !it->second->completionDue) continue;
            Impl* t = it->second;
            t->completionDue = false;
            // The callback is taken out so that one capturing its own request does not keep it alive.
            Callback cb = std::exchange(t->onComplete, nullptr);
            if (!cb) continue;
            if (auto owner = t->self->weak_from_this().lock())
                ready.emplace_back(std::move(owner), std::move(cb));
        }
        // Callbacks run outside every libcurl call, so they may send, abort, destroy or pump freely.
        for (auto& entry : ready) {
            auto& [request, cb] = entry;
            WebRequest& r = *request;
            Callback& fn = cb;
            log::Guard("WebRequest completion", [&] { fn(r); });
        }
    }

private:
    using Callback = WebRequest::Callback;

    Driver() = default;

    void EnsureMulti() {
        if (m_multi) return;
        GlobalInit();
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) throw IoError("cannot create the HTTP poller: " + SystemError(errno));
        m_multi = curl_multi_init();
        if (!m_multi) throw IoError("cannot create the HTTP driver");
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Driver::OnSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Driver::OnTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }

    void AddHandle(Impl* t) {
        t->connected = false;
        t->lastActivity = Clock::now();
        CURLMcode mc = curl_multi_add_handle(m_multi, t->easy);
        if (mc != CURLM_OK) return Fail(t, curl_multi_strerror(mc));
        ++m_attached;
        if (!t->stallQueued) {
            t->stallQueued = true;
            m_stalls.emplace(t->lastActivity + t->stall, t->id);
        }
    }

    // Sets every option of the current hop on a fresh (or reset) handle. False when the request failed.
    bool ConfigureHop(Impl* t) {
        CURL* e = t->easy;
        t->errbuf[0] = '\0';
        SetCommonOptions(e, t->errbuf, t->connect);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t);
        curl_easy_setopt(e, CURLOPT_URL, t->hopUrl.c_str());
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kRequestBufferSize);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Driver::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Driver::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Driver::OnConnected);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, t);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Driver::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

        if (t->hopBody) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS,
                             t->body.empty() ? "" : reinterpret_cast<const char*>(t->body.data()));
            if (t->hopMethod != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->hopMethod.c_str());
        } else if (t->hopMethod == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (t->hopMethod == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->hopMethod.c_str());
        }

        if (t->slist) curl_slist_free_all(t->slist);
        t->slist = nullptr;
        auto add = [t](const std::string& line) { t->slist = curl_slist_append(t->slist, line.c_str()); };
        add("Expect:");  // no 100-continue round trip
        // A body's type is the one it was made with, else a Content-Type header set on the request, else none
        // (libcurl would otherwise call every body a URL-encoded form).
        bool typed = t->hopBody && !t->contentType.empty();
        if (typed) add("Content-Type: " + t->contentType);
        bool userTyped = false;
        for (const auto& [name, value] : t->headers) {
            if (t->crossHost && (EqualsNoCase(name, "Authorization") || EqualsNoCase(name, "Cookie")))
                continue;
            if (EqualsNoCase(name, "Content-Type")) {
                if (typed) continue;
                userTyped = true;
            }
            add(value.empty() ? name + ";" : name + ": " + value);
        }
        if (t->hopBody && !typed && !userTyped) add("Content-Type:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->slist);

        if (t->timeout > 0) {
            auto left = milliseconds(t->timeout * 1000LL) -
                        std::chrono::duration_cast<milliseconds>(Clock::now() - t->started);
            if (left.count() <= 0) {
                Fail(t, "timed out after " + std::to_string(t->timeout) + " s at " + Redacted(t->hopUrl));
                return false;
            }
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        }
        return true;
    }

    void DriveSockets() {
        epoll_event events[64];
        int n = ::epoll_wait(m_epoll, events, 64, 0);
        int running = 0;
        for (int i = 0; i < n; ++i) {
            int flags = 0;
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLRDHUP)) flags |= CURL_CSELECT_IN;
            if (events[i].events & EPOLLOUT) flags |= CURL_CSELECT_OUT;
            if (events[i].events & EPOLLERR) flags |= CURL_CSELECT_ERR;
            curl_multi_socket_action(m_multi, events[i].data.fd, flags, &running);
        }
        for (int round = 0; round < 4 && m_timer && Clock::now() >= *m_timer; ++round) {
            m_timer.reset();
            curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
    }

    // Ends requests that received no byte for their stall time-out. Each running request has one entry in the
    // queue, due when it would have stalled; an entry that finds activity since is queued again.
    void CheckStalls() {
        if (m_stalls.empty() || m_stalls.top().first > Clock::now()) return;
        auto now = Clock::now();
        while (!m_stalls.empty() && m_stalls.top().first <= now) {
            std::uint64_t id = m_stalls.top().second;
            m_stalls.pop();
            auto it = m_requests.find(id);
            if (it == m_requests.end()) continue;
            Impl* t = it->second;
            t->stallQueued = false;
            if (t->phase != Impl::Phase::Running) continue;
            Clock::time_point due = t->connected ? t->lastActivity + t->stall : now + t->stall;
            if (due > now) {
                t->stallQueued = true;
                m_stalls.emplace(due, id);
                continue;
            }
            StopTransfer(t);
            Fail(t, StallText(t->stall, t->hopUrl));
        }
    }

    void CheckCommits() {
        std::erase_if(m_committing, [this](std::uint64_t id) {
            auto it = m_requests.find(id);
            if (it == m_requests.end() || !it->second->commit) return true;
            Impl* t = it->second;
            if (!t->commit->done.load(std::memory_order_acquire)) return false;
            std::string error = std::move(t->commit->error);
            t->commit.reset();
            if (!error.empty()) {
                Fail(t, std::move(error));
            } else {
                t->networkError = false;
                Finish(t);
            }
            return true;
        });
    }

    void CollectFinished() {
        std::vector<std::pair<Impl*, CURLcode>> done;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Impl* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (t) done.emplace_back(t, msg->data.result);
        }
        for (auto [t, rc] : done)
            Completed(t, rc);
    }

    void Completed(Impl* t, CURLcode rc) {
        curl_multi_remove_handle(m_multi, t->easy);
        --m_attached;
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        t->code = code;
        if (rc == CURLE_OPERATION_TIMEDOUT && t->failure.empty()) {
            // Whichever limit is the shorter one ran out while connecting; only the total one afterwards.
            bool total = t->timeout > 0 && (t->connected || t->connect >= milliseconds(t->timeout * 1000LL));
            return Fail(
                t, total ? "timed out after " + std::to_string(t->timeout) + " s at " + Redacted(t->hopUrl)
                         : ConnectTimeoutText(t->connect, t->hopUrl));
        }
        if (rc != CURLE_OK) return Fail(t, t->failure.empty() ? CurlText(rc, t->errbuf) : t->failure);

        std::optional<std::string> next;
        if (IsRedirectStatus(code) && t->head.location) next = ResolveLocation(t->hopUrl, *t->head.location);
        if (next) {
            std::string to = std::move(*next);
            if (t->redirects >= http::kMaxRedirects)
                return Fail(t, "too many redirects (more than " + std::to_string(http::kMaxRedirects) +
                                   ") from " + Redacted(t->url));
            if (!http::RedirectAllowed(t->hopUrl, to))
                return Fail(t, "redirect from " + Redacted(t->hopUrl) + " to " + Redacted(to) + " refused");
            ++t->redirects;
            if ((code == 303 && t->hopMethod != "HEAD") ||
                ((code == 301 || code == 302) && t->hopMethod == "POST")) {
                t->hopMethod = "GET";
                t->hopBody = false;
            }
            if (HostOf(to) != HostOf(t->hopUrl)) t->crossHost = true;
            t->hopUrl = std::move(to);
            t->head = Head{};
            t->discard = false;
            t->toFile = false;
            t->code = 0;
            t->response.clear();
            t->received = 0;
            t->expected = -1;
            curl_easy_reset(t->easy);
            if (!ConfigureHop(t)) return;
            return AddHandle(t);
        }

        t->ReleaseTransfer();
        if (t->toFile) return BeginCommit(t);
        t->temp.Discard();
        t->networkError = false;
        if (code >= 400) t->error = t->head.StatusText();
        Finish(t);
    }

    static size_t OnHeader(char* data, size_t size, size_t n, void* ud) {
        auto* t = static_cast<Impl*>(ud);
        std::size_t len = size * n;
        t->lastActivity = Clock::now();
        if (t->head.Feed(data, len)) {
            long code = t->head.code;
            t->discard =
                IsRedirectStatus(code) && t->head.location && ResolveLocation(t->hopUrl, *t->head.location);
            if (!t->discard) {
                curl_off_t length = -1;
                curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                t->expected = length;
                t->toFile = t->temp.IsOpen() && code < 400;
                if (!t->toFile && length > 0)
                    t->response.reserve(std::min(static_cast<std::size_t>(length), kMaxReserve));
            }
        }
        return len;
    }

    static size_t OnBody(char* data, size_t size, size_t n, void* ud) {
        auto* t = static_cast<Impl*>(ud);
        std::size_t len = size * n;
        t->lastActivity = Clock::now();
        if (t->discard) return len;
        if (t->toFile) {
            std::string err = t->temp.Write(data, len);
            if (!err.empty()) {
                t->failure = std::move(err);
                return 0;
            }
        } else {
            auto* bytes = reinterpret_cast<const std::uint8_t*>(data);  // same element type: a plain memcpy
            t->response.insert(t->response.end(), bytes, bytes + len);
        }
        t->received += len;
        return len;
    }

    static int OnConnected(void* ud, char*, char*, int, int) {
        auto* t = static_cast<Impl*>(ud);
        t->connected = true;
        t->lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    static int OnProgress(void* ud, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<Impl*>(ud);
        if (ulnow != t->lastUp) {
            t->lastUp = ulnow;
            t->lastActivity = Clock::now();
        }
        return 0;
    }

    static int OnSocket(CURL*, curl_socket_t s, int what, void* userp, void* socketp) {
        auto* d = static_cast<Driver*>(userp);
        if (what == CURL_POLL_REMOVE) {
            ::epoll_ctl(d->m_epoll, EPOLL_CTL_DEL, s, nullptr);
            curl_multi_assign(d->m_multi, s, nullptr);
            return 0;
        }
        epoll_event ev{};
        ev.data.fd = s;
        if (what & CURL_POLL_IN) ev.events |= EPOLLIN;
        if (what & CURL_POLL_OUT) ev.events |= EPOLLOUT;
        int op = socketp ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
        if (::epoll_ctl(d->m_epoll, op, s, &ev) != 0) {
            // The poller's view and libcurl's disagree (a socket number reused): take libcurl's.
            ::epoll_ctl(d->m_epoll, op == EPOLL_CTL_ADD ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, s, &ev);
        }
        if (!socketp) curl_multi_assign(d->m_multi, s, d);
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* userp) {
        auto* d = static_cast<Driver*>(userp);
        if (timeoutMs < 0) {
            d->m_timer.reset();
        } else {
            d->m_timer = Clock::now() + milliseconds(timeoutMs);
        }
        return 0;
    }

    CURLM* m_multi = nullptr;
    int m_epoll = -1;
    int m_attached = 0;  // easy handles in the multi handle
    std::optional<Clock::time_point> m_timer;
    std::unordered_map<std::uint64_t, Impl*> m_requests;  // sent and not yet destroyed
    std::priority_queue<std::pair<Clock::time_point, std::uint64_t>,
                        std::vector<std::pair<Clock::time_point, std::uint64_t>>, std::greater<>>
        m_stalls;
    std::vector<std::uint64_t> m_due;         // completions to raise at the next pump
    std::vector<std::uint64_t> m_committing;  // downloads whose commit job runs
    std::uint64_t m_nextId = 1;
};

}  // namespace

void http::Pump() {
    Driver::Instance().Pump();
}

void http::Install() {
    // Web requests finish here, on the main thread, before anything else of the frame runs.
    AddStandingSystem("http", SystemPhase::BeforeUpdate, SystemOrder::kHttp, [] { Pump(); });
}

std::size_t http::InFlight() {
    return Driver::Instance().InFlight();
}

// ---------------------------------------------------------------------------------------------------------------
// WebRequest

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Tag{}, "GET", std::move(url), Bytes{}, std::string{});
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    return std::make_shared<WebRequest>(Tag{}, "POST", std::move(url), form.Body(), form.ContentType());
}

std::shared_ptr<WebRequest> WebRequest::PostRaw(std::string url, Bytes body, std::string contentType) {
    return std::make_shared<WebRequest>(Tag{}, "POST", std::move(url), std::move(body),
                                        std::move(contentType));
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url, Bytes body,
                                               std::string contentType) {
    return std::make_shared<WebRequest>(Tag{}, std::move(method), std::move(url), std::move(body),
                                        std::move(contentType));
}

WebRequest::WebRequest(Tag, std::string method, std::string url, Bytes body, std::string contentType)
    : m(std::make_unique<Impl>()) {
    if (method.empty() || method.find_first_of(" \t\r\n") != std::string::npos)
        throw ArgumentError("invalid HTTP method '" + method + "'");
    if (contentType.find_first_of("\r\n") != std::string::npos)
        throw ArgumentError("the content type has a line break");
    m->self = this;
    m->method = std::move(method);
    m->url = std::move(url);
    m->hasBody = !body.empty() || m->method == "POST" || m->method == "PUT" || m->method == "PATCH";
    m->body = std::move(body);
    m->contentType = std::move(contentType);
}

WebRequest::~WebRequest() {
    if (m->phase != Impl::Phase::Created) Driver::Instance().Unregister(m.get());
    m->commit.reset();
    m->ReleaseTransfer();
    m->temp.Discard();
}

const std::string& WebRequest::Method() const {
    return m->method;
}
const std::string& WebRequest::Url() const {
    return m->url;
}

void WebRequest::SetHeader(std::string name, std::string value) {
    m->CheckNotSent();
    CheckHeader(name, value);
    for (auto& h : m->headers) {
        if (EqualsNoCase(h.first, name)) {
            h.second = std::move(value);
            return;
        }
    }
    m->headers.emplace_back(std::move(name), std::move(value));
}

int WebRequest::Timeout() const {
    return m->timeout;
}
void WebRequest::Timeout(int seconds) {
    m->CheckNotSent();
    if (seconds < 0) throw ArgumentError("a time-out cannot be negative");
    m->timeout = seconds;
}

std::chrono::milliseconds WebRequest::ConnectTimeout() const {
    return m->connect;
}
void WebRequest::ConnectTimeout(std::chrono::milliseconds value) {
    m->CheckNotSent();
    CheckPositive(value, "the connect time-out");
    m->connect = value;
}

std::chrono::milliseconds WebRequest::StallTimeout() const {
    return m->stall;
}
void WebRequest::StallTimeout(std::chrono::milliseconds value) {
    m->CheckNotSent();
    CheckPositive(value, "the stall time-out");
    m->stall = value;
}

void WebRequest::DownloadTo(std::filesystem::path target) {
    m->CheckNotSent();
    if (target.empty() || !target.has_filename()) throw ArgumentError("a download needs a file name");
    m->target = std::move(target);
}

void WebRequest::OnComplete(Callback callback) {
    m->onComplete = std::move(callback);
}

void WebRequest::Send() {
    m->CheckNotSent();
    Driver& d = Driver::Instance();
    m->phase = Impl::Phase::Running;
    m->started = Clock::now();
    d.Register(m.get());

    if (IsDiskAddress(m->url)) {
        fs::path path = DiskPathOf(m->url);
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        if (!in || fs::is_directory(path, ec)) {
            int err = errno;
            return d.Fail(m.get(), "cannot read " + path.string() + ": " +
                                       (fs::is_directory(path, ec) ? "is a folder" : SystemError(err)));
        }
        Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return d.Fail(m.get(), "cannot read " + path.string());
        m->code = 200;
        m->expected = static_cast<std::int64_t>(data.size());
        m->received = data.size();
        if (m->target) {
            std::string err = m->temp.Open(*m->target);
            if (err.empty()) err = m->temp.Write(data.data(), data.size());
            if (!err.empty()) return d.Fail(m.get(), std::move(err));
            return d.BeginCommit(m.get());
        } else {
            m->response = std::move(data);
        }
        return d.Finish(m.get());
    }

    if (m->target) {
        std::string err = m->temp.Open(*m->target);
        if (!err.empty()) return d.Fail(m.get(), std::move(err));
    }
    m->hopUrl = m->url;
    m->hopMethod = m->method;
    m->hopBody = m->hasBody;
    d.StartTransfer(m.get());
}

void WebRequest::Abort() {
    if (m->phase != Impl::Phase::Running) return;
    Driver& d = Driver::Instance();
    d.StopTransfer(m.get());
    m->commit.reset();  // stops before the rename, or waits for one under way
    d.Fail(m.get(), "aborted");
}

bool WebRequest::IsSent() const {
    return m->phase != Impl::Phase::Created;
}

bool WebRequest::IsDone() const {
    if (m->phase == Impl::Phase::Running || m->completionDue) http::Pump();
    return m->phase == Impl::Phase::Done;
}

bool WebRequest::IsNetworkError() const {
    return m->phase == Impl::Phase::Done && m->networkError;
}
bool WebRequest::IsHttpError() const {
    return m->phase == Impl::Phase::Done && !m->networkError && m->code >= 400;
}
const std::string& WebRequest::Error() const {
    return m->error;
}
long WebRequest::ResponseCode() const {
    return m->code;
}
const Bytes& WebRequest::Body() const {
    return m->response;
}
std::string WebRequest::Text() const {
    return DecodeUtf8(m->response.data(), m->response.size());
}

float WebRequest::DownloadProgress() const {
    if (m->phase == Impl::Phase::Done && !m->networkError) return 1.0f;
    if (m->expected <= 0) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(m->received) / static_cast<double>(m->expected)));
}

std::uint64_t WebRequest::DownloadedBytes() const {
    return m->received;
}

// ---------------------------------------------------------------------------------------------------------------
// HttpStream

struct HttpStream::Impl {
    std::string url;
    std::string hopUrl;
    std::int64_t rangeStart = 0;
    milliseconds connect = http::kDefaultConnectTimeout;
    milliseconds stall = http::kDefaultStallTimeout;

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool attached = false;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::atomic<bool> aborted{false};

    Head head;
    bool headDone = false;
    bool discard = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    bool connected = false;
    Clock::time_point lastActivity;
    std::string failure;  // once set, every later call throws it

    // Body delivery: straight into the caller's buffer while one is lent, the rest queued in `spill`.
    std::uint8_t* dest = nullptr;
    std::size_t destCap = 0;
    std::size_t destLen = 0;
    std::vector<std::uint8_t> spill;
    std::size_t spillPos = 0;
    bool paused = false;
    std::int64_t skip = 0;  // bytes before the range start, when the server sent the whole body

    bool opened = false;
    long status = 0;
    std::int64_t length = -1;
    std::optional<std::string> lastModified;

    void Detach() {
        if (easy && attached) curl_multi_remove_handle(multi, easy);
        attached = false;
    }

    void StartHop() {
        Detach();
        if (!easy) {
            easy = curl_easy_init();
            if (!easy) throw IoError("cannot create a transfer");
        } else {
            curl_easy_reset(easy);
        }
        head = Head{};
        headDone = discard = finished = connected = paused = false;
        result = CURLE_OK;
        skip = 0;
        spill.clear();
        spillPos = 0;
        errbuf[0] = '\0';
        SetCommonOptions(easy, errbuf, connect);
        curl_easy_setopt(easy, CURLOPT_URL, hopUrl.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kStreamBufferSize);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
        if (rangeStart > 0) curl_easy_setopt(easy, CURLOPT_RANGE, (std::to_string(rangeStart) + "-").c_str());
        CURLMcode mc = curl_multi_add_handle(multi, easy);
        if (mc != CURLM_OK) throw IoError(curl_multi_strerror(mc));
        attached = true;
    }

    // Runs the transfer until done() holds or it finishes. Throws on abort and on a stall; the stall clock
    // counts only time spent waiting here, not the caller's time between reads.
    template <class Done>
    void Drive(Done done) {
        lastActivity = Clock::now();
        for (;;) {
            if (aborted.load(std::memory_order_acquire)) throw IoError("aborted: " + Redacted(hopUrl));
            int running = 0;
            CURLMcode mc = curl_multi_perform(multi, &running);
            if (mc != CURLM_OK) throw IoError(curl_multi_strerror(mc));
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    finished = true;
                    result = msg->data.result;
                }
            }
            if (done() || finished) return;
            auto idle = Clock::now() - lastActivity;
            auto wait = stall;
            if (connected) {
                if (idle >= stall) throw IoError(StallText(stall, hopUrl));
                wait = std::chrono::duration_cast<milliseconds>(stall - idle) + milliseconds(1);
            }
            int waitMs = static_cast<int>(std::clamp<long long>(wait.count(), 1, 1000));
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }

    std::string FinishedText() const {
        if (result == CURLE_OPERATION_TIMEDOUT) return ConnectTimeoutText(connect, hopUrl);
        return CurlText(result, errbuf);
    }

    static size_t OnHeader(char* data, size_t size, size_t n, void* ud) {
        auto* s = static_cast<Impl*>(ud);
        std::size_t len = size * n;
        s->lastActivity = Clock::now();
        if (s->head.Feed(data, len)) {
            s->headDone = true;
            s->discard = IsRedirectStatus(s->head.code) && s->head.location &&
                         ResolveLocation(s->hopUrl, *s->head.location);
            if (!s->discard && s->rangeStart > 0 && s->head.code == 200) s->skip = s->rangeStart;
        }
        return len;
    }

    static size_t OnBody(char* data, size_t size, size_t n, void* ud) {
        auto* s = static_cast<Impl*>(ud);
        std::size_t len = size * n;
        if (s->discard) return len;
        std::size_t room = s->dest ? s->destCap - s->destLen : 0;
        if (room == 0 && s->spill.size() - s->spillPos >= kSpillHighWater) {
            s->paused = true;
            return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this chunk and hands it over again on resume
        }
        s->lastActivity = Clock::now();
        const char* p = data;
        std::size_t left = len;
        if (s->skip > 0) {
            std::size_t k =
                static_cast<std::size_t>(std::min<std::int64_t>(s->skip, static_cast<std::int64_t>(left)));
            s->skip -= static_cast<std::int64_t>(k);
            p += k;
            left -= k;
        }
        std::size_t k = std::min(room, left);
        if (k) {
            std::memcpy(s->dest + s->destLen, p, k);
            s->destLen += k;
            p += k;
            left -= k;
        }
        if (left) {
            if (s->spillPos == s->spill.size()) {
                s->spill.clear();
                s->spillPos = 0;
            }
            auto* bytes = reinterpret_cast<const std::uint8_t*>(p);  // same element type: a plain memcpy
            s->spill.insert(s->spill.end(), bytes, bytes + left);
        }
        return len;
    }

    static int OnConnected(void* ud, char*, char*, int, int) {
        auto* s = static_cast<Impl*>(ud);
        s->connected = true;
        s->lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }
};

HttpStream::HttpStream(std::string url, std::int64_t rangeStart) : m(std::make_unique<Impl>()) {
    if (rangeStart < 0) throw ArgumentError("a range start cannot be negative");
    GlobalInit();
    m->url = std::move(url);
    m->rangeStart = rangeStart;
    m->multi = curl_multi_init();
    if (!m->multi) throw IoError("cannot create the HTTP driver");
}

HttpStream::~HttpStream() {
    m->Detach();
    if (m->easy) curl_easy_cleanup(m->easy);
    curl_multi_cleanup(m->multi);
}

std::chrono::milliseconds HttpStream::ConnectTimeout() const {
    return m->connect;
}
void HttpStream::ConnectTimeout(std::chrono::milliseconds value) {
    CheckPositive(value, "the connect time-out");
    m->connect = value;
}
std::chrono::milliseconds HttpStream::StallTimeout() const {
    return m->stall;
}
void HttpStream::StallTimeout(std::chrono::milliseconds value) {
    CheckPositive(value, "the stall time-out");
    m->stall = value;
}

void HttpStream::Open() {
    if (m->opened || !m->failure.empty() || !m->hopUrl.empty())
        throw InvalidOperation("the stream of " + Redacted(m->url) + " is already open");
    m->hopUrl = m->url;
    try {
        if (SchemeOf(m->url) != "http" && SchemeOf(m->url) != "https")
            throw IoError("not an http or https address: " + Redacted(m->url));
        for (int redirects = 0;; ++redirects) {
            m->StartHop();
            m->Drive([this] { return m->headDone; });
            if (!m->headDone) throw IoError(m->FinishedText());
            // A redirect is decided on its head; its body is not read.
            std::optional<std::string> next;
            if (m->discard) next = ResolveLocation(m->hopUrl, *m->head.location);
            if (!next) break;
            std::string to = std::move(*next);
            if (redirects >= http::kMaxRedirects)
                throw IoError("too many redirects (more than " + std::to_string(http::kMaxRedirects) +
                              ") from " + Redacted(m->url));
            if (!http::RedirectAllowed(m->hopUrl, to))
                throw IoError("redirect from " + Redacted(m->hopUrl) + " to " + Redacted(to) + " refused");
            m->hopUrl = std::move(to);
        }
        m->status = m->head.code;
        if (m->status >= 400) throw IoError(m->head.StatusText() + " from " + Redacted(m->hopUrl));

        curl_off_t length = -1;
        curl_easy_getinfo(m->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        m->length = length;
        if (m->rangeStart > 0) {
            if (m->status == 206) {
                // "bytes <first>-<last>/<total>": the part must begin where it was asked to.
                const std::string& range = m->head.contentRange.value_or("");
                std::size_t i = range.find_first_of("0123456789");
                long long first = i == std::string::npos ? -1 : std::atoll(range.c_str() + i);
                if (first != m->rangeStart)
                    throw IoError("the server sent a range other than the one asked for (" + range +
                                  ") from " + Redacted(m->hopUrl));
            } else if (m->length >= 0) {
                if (m->length < m->rangeStart)
                    throw IoError("range start " + std::to_string(m->rangeStart) + " beyond the body's " +
                                  std::to_string(m->length) + " bytes from " + Redacted(m->hopUrl));
                m->length -= m->rangeStart;
            }
        }
        m->lastModified = m->head.lastModified;
        m->opened = true;
    } catch (const IoError& e) {
        m->failure = e.what();
        m->Detach();
        throw;
    }
}

long HttpStream::Status() const {
    return m->status;
}
std::int64_t HttpStream::ContentLength() const {
    return m->length;
}
const std::optional<std::string>& HttpStream::LastModified() const {
    return m->lastModified;
}

std::size_t HttpStream::Read(std::uint8_t* buffer, std::size_t n) {
    if (!m->failure.empty()) throw IoError(m->failure);
    if (!m->opened) throw InvalidOperation("the stream of " + Redacted(m->url) + " is not open");
    if (m->aborted.load(std::memory_order_acquire)) {
        m->failure = "aborted: " + Redacted(m->hopUrl);
        m->Detach();
        throw IoError(m->failure);
    }
    if (n == 0) return 0;

    std::size_t queued = m->spill.size() - m->spillPos;
    if (queued > 0) {
        std::size_t k = std::min(n, queued);
        std::memcpy(buffer, m->spill.data() + m->spillPos, k);
        m->spillPos += k;
        if (m->spillPos == m->spill.size()) {
            m->spill.clear();
            m->spillPos = 0;
        }
        return k;
    }
    auto endOfBody = [this]() -> std::size_t {
        if (m->skip > 0 && m->result == CURLE_OK)
            m->failure = "the body from " + Redacted(m->hopUrl) + " ended before the range start";
        else if (m->result != CURLE_OK)
            m->failure = m->FinishedText();
        if (!m->failure.empty()) {
            m->Detach();
            throw IoError(m->failure);
        }
        return 0;
    };
    if (m->finished) return endOfBody();

    m->dest = buffer;
    m->destCap = n;
    m->destLen = 0;
    try {
        if (m->paused) {
            m->paused = false;
            CURLcode rc = curl_easy_pause(m->easy, CURLPAUSE_CONT);
            if (rc != CURLE_OK) throw IoError(curl_easy_strerror(rc));
        }
        if (m->destLen == 0) m->Drive([this] { return m->destLen > 0; });
    } catch (const IoError& e) {
        m->dest = nullptr;
        m->failure = e.what();
        m->Detach();
        throw;
    }
    std::size_t got = m->destLen;
    m->dest = nullptr;
    m->destCap = m->destLen = 0;
    if (got > 0) return got;
    return endOfBody();
}

void HttpStream::Abort() {
    m->aborted.store(true, std::memory_order_release);
    curl_multi_wakeup(m->multi);
}

bool HttpStream::IsAborted() const {
    return m->aborted.load(std::memory_order_acquire);
}

}  // namespace engine
