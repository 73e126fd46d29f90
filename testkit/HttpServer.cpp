#include "testkit/HttpServer.h"

#include "engine/Errors.h"
#include "engine/text/Text.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>

// ThreadSanitizer cannot see the synchronisation inside the prebuilt (uninstrumented) httplib library: the
// fast path of its function-local statics, read by one worker after another initialised them, shows up as a
// race inside library calls such as memcmp. Interceptor calls made from that library are therefore not
// checked; this server's own code, and everything it shares with tests, still is.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}

namespace testkit {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Bodies up to this size are handed to httplib as a copy; larger ones are written from the shared reply.
constexpr std::size_t kCopyLimit = 1u << 20;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string FormDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

HeaderList ParseForm(std::string_view text) {
    HeaderList fields;
    while (!text.empty()) {
        std::size_t amp = text.find('&');
        std::string_view item = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        fields.emplace_back(FormDecode(item.substr(0, eq)),
                            eq == std::string_view::npos ? std::string{} : FormDecode(item.substr(eq + 1)));
    }
    return fields;
}

// A self-signed certificate for 127.0.0.1 that no client trusts.
std::unique_ptr<httplib::Server> MakeTlsServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw engine::Error("cannot make a test certificate");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);  // takes its own references
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!server->is_valid()) throw engine::Error("cannot set up the test TLS server");
    return server;
}

int BoundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Shuts down this server's side of the connection on `localPort` from `remotePort`, without a byte sent.
// httplib does not hand its sockets to a handler, so the socket is found among the process's descriptors by
// its two ends (the client's socket, in this process too, has them the other way round).
void ShutDownConnection(int localPort, int remotePort) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in self{}, peer{};
        socklen_t len = sizeof self;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0 || self.sin_family != AF_INET ||
            ntohs(self.sin_port) != localPort)
            continue;
        len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
            ntohs(peer.sin_port) != remotePort)
            continue;
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
}

int LoopbackSocket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw engine::IoError("cannot bind a loopback socket");
    return fd;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (engine::text::EqualsIgnoreCase(k, name)) return v;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::Field(std::string_view name) const {
    for (const auto& [k, v] : fields)
        if (k == name) return v;
    return std::nullopt;
}

struct HttpServer::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;  // cuts stalls and drips short on Stop()
    bool stopping = false;
    std::unordered_map<std::string, std::shared_ptr<const Reply>> routes;
    std::optional<fs::path> folder;
    std::shared_ptr<const Responder> responder;
    std::shared_ptr<const ServedLog> served;
    std::vector<RecordedRequest> requests;

    // Sleeps for d; false when the server is stopping.
    bool Sleep(milliseconds d) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, d, [this] { return stopping; });
    }

    void Handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
        RecordedRequest rec;
        rec.method = req.method;
        rec.path = req.path;
        std::size_t q = req.target.find('?');
        if (q != std::string::npos) rec.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.headers)
            rec.headers.emplace_back(k, v);
        if (reader && req.is_multipart_form_data()) {
            (*reader)(
                [&](const httplib::MultipartFormData& part) {
                    rec.parts.push_back(RecordedPart{part.name, part.filename, part.content_type, {}});
                    return true;
                },
                [&](const char* data, std::size_t n) {
                    rec.parts.back().data.append(data, n);
                    return true;
                });
            for (const RecordedPart& p : rec.parts)
                if (p.fileName.empty()) rec.fields.emplace_back(p.name, p.data);
        } else {
            if (reader) {
                (*reader)([&](const char* data, std::size_t n) {
                    rec.body.append(data, n);
                    return true;
                });
            } else {
                rec.body = req.body;
            }
            if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
                rec.fields = ParseForm(rec.body);
        }

        std::shared_ptr<const Reply> reply;
        std::optional<fs::path> root;
        std::shared_ptr<const Responder> respond;
        {
            std::lock_guard lock(mutex);
            respond = responder;
        }
        if (respond) reply = (*respond)(rec);
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(rec));
            if (!reply) {
                auto it = routes.find(req.path);
                if (it != routes.end()) reply = it->second;
            }
            root = folder;
        }
        if (!reply && root) reply = FromFolder(*root, req.path);
        // httplib applies the parsed ranges itself after the handler; this server decides on ranges alone,
        // so it takes them out of the request (a non-const object inside httplib, passed here as const).
        auto& ranges = const_cast<httplib::Request&>(req).ranges;
        httplib::Ranges asked = std::move(ranges);
        ranges.clear();
        if (!reply) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (reply->closeUnanswered) {
            if (reply->stallBeforeHead.count() > 0) Sleep(reply->stallBeforeHead);
            // What httplib then writes fails on the closed socket (SIGPIPE is ignored, see Start).
            ShutDownConnection(port, req.remote_port);
            res.status = 500;
            return;
        }
        Serve(reply, asked, res);
    }

    static std::shared_ptr<const Reply> FromFolder(const fs::path& root, const std::string& path) {
        if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos ||
            path.find('\0') != std::string::npos)
            return nullptr;
        for (const auto& part : fs::path(path.substr(1)))
            if (part == "..") return nullptr;
        fs::path file = root / path.substr(1);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return nullptr;
        std::ifstream in(file, std::ios::binary);
        auto reply = std::make_shared<Reply>();
        reply->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return reply;
    }

    void Serve(const std::shared_ptr<const Reply>& reply, const httplib::Ranges& asked,
               httplib::Response& res) {
        if (reply->stallBeforeHead.count() > 0 && !Sleep(reply->stallBeforeHead)) {
            res.status = 503;
            return;
        }
        res.status = reply->status;
        for (const auto& [k, v] : reply->headers)
            res.set_header(k, v);
        const std::size_t total = reply->body.size();
        std::size_t offset = 0, length = total;

        if (reply->ranges && reply->status == 200 && asked.size() == 1) {
            auto [first, last] = asked[0];  // -1 for an absent end
            std::size_t from, to;
            bool ok = true;
            if (first < 0) {  // the last `last` bytes
                std::size_t n = last < 0 ? 0 : static_cast<std::size_t>(last);
                from = total - std::min(n, total);
                to = total == 0 ? 0 : total - 1;
                ok = n > 0 && total > 0;
            } else {
                from = static_cast<std::size_t>(first);
                to = (last < 0 || static_cast<std::size_t>(last) >= total) ? total - 1
                                                                           : static_cast<std::size_t>(last);
                ok = from < total && (last < 0 || last >= first);
            }
            if (!ok) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(total));
                return;
            }
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
                                                std::to_string(total));
            offset = from;
            length = to - from + 1;
        }

        bool plain = reply->framing == Framing::ContentLength && !reply->truncateAt && !reply->stallAt &&
                     reply->dripBytes == 0;
        if (plain && length == total && total <= kCopyLimit) {
            res.set_content(reply->body, reply->contentType);
            return;
        }
        if (length == 0 && reply->framing == Framing::ContentLength) {
            res.set_content("", reply->contentType);
            return;
        }

        // Writes the body from `offset` with the reply's faults; false closes the connection.
        auto sent = std::make_shared<std::size_t>(0);
        auto write = [this, reply, offset, length, sent](httplib::DataSink& sink) {
            std::size_t limit = reply->truncateAt ? std::min(*reply->truncateAt, length) : length;
            bool stalled = false;
            while (*sent < limit) {
                if (reply->stallAt && !stalled && *sent == *reply->stallAt) {
                    stalled = true;
                    if (!Sleep(reply->stallFor)) return false;
                }
                std::size_t piece = reply->dripBytes ? reply->dripBytes : std::size_t(256) << 10;
                if (reply->stallAt && !stalled && *sent < *reply->stallAt)
                    piece = std::min(piece, *reply->stallAt - *sent);
                piece = std::min(piece, limit - *sent);
                if (!sink.write(reply->body.data() + offset + *sent, piece)) return false;
                *sent += piece;
                if (reply->dripBytes && *sent < limit && !Sleep(reply->dripEvery)) return false;
            }
            if (reply->stallAt && !stalled && *sent == *reply->stallAt && !Sleep(reply->stallFor))
                return false;
            if (limit < length) return false;  // truncated: close without the rest
            if (sink.done) sink.done();
            return true;
        };
        switch (reply->framing) {
            case Framing::ContentLength:
                res.set_content_provider(
                    length, reply->contentType,
                    [write](std::size_t, std::size_t, httplib::DataSink& sink) { return write(sink); });
                break;
            case Framing::Chunked:
                res.set_chunked_content_provider(
                    reply->contentType,
                    [write](std::size_t, httplib::DataSink& sink) { return write(sink); });
                break;
            case Framing::Close:
                res.set_content_provider(reply->contentType, [write](std::size_t, httplib::DataSink& sink) {
                    return write(sink);
                });
                break;
        }
    }
};

HttpServer::HttpServer() : HttpServer(Options{}) {}

HttpServer::HttpServer(Options options) : m(std::make_unique<Impl>()) {
    m->options = options;
}

HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::Start(int port) {
    if (m->server) throw engine::InvalidOperation("the test HTTP server is already running");
    {
        std::lock_guard lock(m->mutex);
        m->stopping = false;
    }
    // A write to a connection the peer closed, or one closed unanswered, must fail with EPIPE rather than end
    // the test process.
    ::signal(SIGPIPE, SIG_IGN);
    m->server = m->options.tls ? MakeTlsServer() : std::make_unique<httplib::Server>();
    httplib::Server& s = *m->server;
    int threads = std::max(1, m->options.threads);
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    s.set_keep_alive_max_count(1);  // one answer per connection: no idle connection delays Stop()
    s.set_keep_alive_timeout(1);
    Impl* impl = m.get();
    auto plain = [impl](const httplib::Request& req, httplib::Response& res) {
        impl->Handle(req, res, nullptr);
    };
    auto withBody = [impl](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) { impl->Handle(req, res, &reader); };
    s.set_logger([impl](const httplib::Request& req, const httplib::Response& res) {
        std::shared_ptr<const ServedLog> log;
        {
            std::lock_guard lock(impl->mutex);
            log = impl->served;
        }
        if (!log) return;
        Served served{req.method, req.path, res.status, -1};
        const std::string length = res.get_header_value("Content-Length");
        if (!length.empty()) served.bytes = std::strtoll(length.c_str(), nullptr, 10);
        (*log)(served);
    });
    s.Get(".*", plain);
    s.Options(".*", plain);
    s.Post(".*", withBody);
    s.Put(".*", withBody);
    s.Patch(".*", withBody);
    s.Delete(".*", withBody);

    int listening = -1;
    s.set_socket_options([&listening, port](socket_t sock) {
        if (port > 0) {
            // A given port must not be shared with a server already there (the library's default options
            // would let two listen at once): only a port left in TIME_WAIT may be taken again.
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        } else {
            httplib::default_socket_options(sock);
        }
        listening = sock;
    });
    if (port > 0)
        m->port = s.bind_to_port("127.0.0.1", port) ? port : -1;
    else
        m->port = s.bind_to_any_port("127.0.0.1");
    if (m->port <= 0) {
        m->server.reset();
        throw engine::IoError(port > 0 ? "the test HTTP server cannot bind 127.0.0.1:" + std::to_string(port)
                                       : std::string("the test HTTP server cannot bind a loopback port"));
    }
    // httplib listens with a queue of 5; many clients connecting at once would see dropped connection
    // attempts and wait for their retries. Listening again on the socket widens the queue.
    if (listening >= 0) ::listen(listening, 1024);
    m->thread = std::thread([&s] { s.listen_after_bind(); });
    // stop() is ignored until the accept loop runs; wait for it so that Stop() right after Start() works.
    while (!s.is_running())
        std::this_thread::sleep_for(milliseconds(1));
    return m->port;
}

void HttpServer::Stop() {
    if (!m->server) return;
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
    }
    m->wake.notify_all();
    m->server->stop();
    if (m->thread.joinable()) m->thread.join();
    m->server.reset();
}

int HttpServer::Port() const {
    return m->port;
}

std::string HttpServer::BaseUrl() const {
    return std::string(m->options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m->port);
}

std::string HttpServer::Url(std::string_view path) const {
    return BaseUrl() + std::string(path);
}

void HttpServer::Answer(std::string path, Reply reply) {
    auto shared = std::make_shared<const Reply>(std::move(reply));
    std::lock_guard lock(m->mutex);
    m->routes[std::move(path)] = std::move(shared);
}

void HttpServer::Redirect(std::string path, std::string location, int status) {
    Reply reply;
    reply.status = status;
    reply.headers.emplace_back("Location", std::move(location));
    reply.body = "redirected";
    reply.contentType = "text/plain";
    Answer(std::move(path), std::move(reply));
}

void HttpServer::Remove(std::string_view path) {
    std::lock_guard lock(m->mutex);
    m->routes.erase(std::string(path));
}

void HttpServer::Respond(Responder responder) {
    auto shared = responder ? std::make_shared<const Responder>(std::move(responder)) : nullptr;
    std::lock_guard lock(m->mutex);
    m->responder = std::move(shared);
}

void HttpServer::OnServed(ServedLog log) {
    auto shared = log ? std::make_shared<const ServedLog>(std::move(log)) : nullptr;
    std::lock_guard lock(m->mutex);
    m->served = std::move(shared);
}

void HttpServer::ServeFolder(std::filesystem::path folder) {
    std::lock_guard lock(m->mutex);
    m->folder = std::move(folder);
}

std::vector<RecordedRequest> HttpServer::Requests() const {
    std::lock_guard lock(m->mutex);
    return m->requests;
}

std::vector<RecordedRequest> HttpServer::Requests(std::string_view path) const {
    std::lock_guard lock(m->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : m->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

void HttpServer::ClearRequests() {
    std::lock_guard lock(m->mutex);
    m->requests.clear();
}

int HttpServer::RefusedPort() {
    // Bound but never listening, for the life of the process: a connection attempt gets a reset.
    static const int port = BoundPort(LoopbackSocket());
    return port;
}

int HttpServer::UnansweredPort() {
    // Listening with no room in its queue and never accepting: once one connection fills the queue, the
    // kernel drops further connection attempts, so a client waits until its connect time-out.
    static const int port = [] {
        int fd = LoopbackSocket();
        if (::listen(fd, 0) != 0) throw engine::IoError("cannot listen on a loopback socket");
        int p = BoundPort(fd);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(p));
        for (int i = 0; i < 2; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);  // kept open: it fills the queue
        }
        return p;
    }();
    return port;
}

}  // namespace testkit
