/*
 * Runs an HTTP server whose handler answers each shortening request either by checking its long
 * link or as the next scripted mode dictates. The handler runs on the server's threads while the
 * test scripts answers and reads records from its own, so one mutex guards the script, the
 * received links and the counters. That state sits together with the server in a shared Impl,
 * which the handler reaches through a weak pointer. Modes may be scripted before or after the
 * start, since each request takes its mode on arrival.
 */
#include "testkit/payment/ShortLinkService.h"

#include <deque>
#include <mutex>
#include <tuple>
#include <utility>

#include "engine/text/Text.h"

namespace testkit {

struct ShortLinkService::Impl {
    std::string pageUrl, linkHost;
    HttpServer server;
    mutable std::mutex mutex;
    std::deque<std::pair<Mode, std::chrono::milliseconds>> script;
    std::vector<std::string> longUrls;
    size_t violations = 0;
    int made = 0;
};

namespace {

constexpr const char* kKeys[] = {"rand", "account", "server", "userid", "role_name", "role_id", "gate"};

// The long link's query has the seven keys in order, each once, and no other.
bool WellFormed(const std::string& longUrl, const std::string& pageUrl) {
    // The "?" belongs to the prefix, so a longer page address that merely begins with the
    // configured one fails.
    if (!longUrl.starts_with(pageUrl + "?")) return false;
    const std::string query = longUrl.substr(pageUrl.size() + 1);
    if (query.find('?') != std::string::npos || query.find('#') != std::string::npos) return false;
    const auto pairs = engine::text::SplitText(query, '&');
    // Equal counts keep the index into kKeys in range below; a repeated key then fails because it
    // stands in another key's place.
    if (pairs.size() != std::size(kKeys)) return false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const size_t eq = pairs[i].find('=');
        if (eq == std::string::npos || pairs[i].substr(0, eq) != kKeys[i]) return false;
        // A value may be empty ("gate=" passes), but a second "=" as in "gate=a=b" fails: values
        // must arrive escaped.
        if (pairs[i].find('=', eq + 1) != std::string::npos) return false;
    }
    return true;
}

std::shared_ptr<const Reply> Json(std::string body) {
    auto reply = std::make_shared<Reply>();
    reply->body = std::move(body);
    reply->contentType = "application/json";
    return reply;
}

}  // namespace

ShortLinkService::ShortLinkService(std::string pageUrl, std::string linkHost) : m(std::make_shared<Impl>()) {
    m->pageUrl = std::move(pageUrl);
    m->linkHost = std::move(linkHost);
}

// Stops the server while the mutex and lists its handler uses still exist; Impl's members are
// destroyed in reverse order, which would take those before the server.
ShortLinkService::~ShortLinkService() {
    Stop();
}

std::string ShortLinkService::Start() {
    // Impl owns the server and the server keeps the handler, so a shared pointer captured here
    // would form a cycle and Impl would never be freed.
    std::weak_ptr<Impl> weak = m;
    m->server.Respond([weak](const RecordedRequest& request) -> std::shared_ptr<const Reply> {
        auto impl = weak.lock();
        // Leaves before the script is touched, so a request for another path uses up no scripted
        // mode.
        if (!impl || request.path != "/urlmap/encode") return nullptr;
        std::lock_guard lock(impl->mutex);
        Mode mode = Mode::Shorten;
        std::chrono::milliseconds stallFor{0};
        if (!impl->script.empty()) {
            std::tie(mode, stallFor) = impl->script.front();
            impl->script.pop_front();
        }
        // Counted in every mode, so the number keeps step with longUrls: after a scripted CodeZero
        // the next shortened link ends in "/s2".
        const std::string link = "https://" + impl->linkHost + "/s" + std::to_string(++impl->made);
        const std::string longUrl = request.Field("longurl").value_or("");
        impl->longUrls.push_back(longUrl);
        // Worked out for every request but counted only under Shorten; a malformed link met by
        // another mode is recorded without raising Violations.
        const bool good =
            request.method == "POST" && request.fields.size() == 1 && WellFormed(longUrl, impl->pageUrl);
        switch (mode) {
            case Mode::Shorten:
                if (!good) {
                    ++impl->violations;
                    return Json(R"({"code":0,"shorturl":""})");
                }
                return Json(R"({"code":1,"shorturl":")" + link + "\"}");
            case Mode::CodeZero:
                return Json(R"({"code":0,"shorturl":"https://)" + impl->linkHost + "/abc\"}");
            case Mode::EmptyLink:
                return Json(R"({"code":1,"shorturl":""})");
            case Mode::HttpLink:
                return Json(R"({"code":1,"shorturl":"http://)" + impl->linkHost + "/abc\"}");
            case Mode::ForeignHost:
                return Json(R"({"code":1,"shorturl":"https://evil.example.test/abc"})");
            case Mode::NotJson:
                return Json("not json");
            case Mode::NoContent: {
                auto reply = std::make_shared<Reply>();
                reply->status = 204;
                return reply;
            }
            case Mode::ServerError: {
                auto reply = std::make_shared<Reply>();
                reply->status = 500;
                reply->body = "broken";
                return reply;
            }
            case Mode::Stall: {
                auto reply = std::make_shared<Reply>();
                reply->body = R"({"code":1,"shorturl":")" + link + "\"}";
                // The wait travels in the reply instead of being slept here, so the mutex is free
                // again once the handler returns.
                reply->stallBeforeHead = stallFor;
                return reply;
            }
        }
        return nullptr;
    });
    m->server.Start();
    return m->server.BaseUrl();
}

void ShortLinkService::Stop() {
    m->server.Stop();
}

void ShortLinkService::Script(Mode mode, std::chrono::milliseconds stall) {
    std::lock_guard lock(m->mutex);
    m->script.emplace_back(mode, stall);
}

std::vector<std::string> ShortLinkService::LongUrls() const {
    std::lock_guard lock(m->mutex);
    return m->longUrls;
}

size_t ShortLinkService::Violations() const {
    std::lock_guard lock(m->mutex);
    return m->violations;
}

HttpServer& ShortLinkService::Server() {
    return m->server;
}

}  // namespace testkit
