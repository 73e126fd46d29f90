/*
 * Serves two POST paths from one HTTP handler: one builds a token answer from the request and the
 * configured server list, the other stores the posted body. The handler runs against Impl, whose
 * mutex guards the set-up and the records, so the setters and getters can be called while requests
 * are served. A token request takes a copy of the fault and the list under the lock, builds its
 * answer without it, and takes it again to register the token. The HTTP server has to be stopped
 * before Impl is destroyed.
 */
#include "testkit/net/TokenService.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"

namespace testkit {

namespace {

using engine::Json;

std::shared_ptr<const Reply> Answer(int status, std::string body, std::string type = "application/json") {
    auto r = std::make_shared<Reply>();
    r->status = status;
    r->body = std::move(body);
    r->contentType = std::move(type);
    return r;
}

// Gives 0 for a member that is missing, is not an integer (a text "5" or 5.0) or does not fit 32
// bits, such as 2147483648, so a caller cannot tell these from a real 0.
int32_t IntMember(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return 0;
    const int64_t v = it->get<int64_t>();
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

}  // namespace

struct TokenService::Impl {
    // Guards the four members below.
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::optional<Fault> fault;
    std::vector<Issued> tokens;
    std::vector<std::string> results;

    std::shared_ptr<const Reply> Token(const RecordedRequest& request);
};

TokenService::Entry TokenService::Point(std::string address, int port, int udpPort, int real, int echoPort) {
    Entry e;
    // Point("a", 7001, 7002, 1, 7003) gives normal {"a", "7001", "7002", "1"} and echo {"a",
    // "7003"}. The address is copied here because the echo list may still need it.
    e.normal = std::vector<std::string>{address, std::to_string(port), std::to_string(udpPort),
                                        std::to_string(real)};
    if (echoPort > 0) e.echo = std::vector<std::string>{std::move(address), std::to_string(echoPort)};
    return e;
}

TokenService::TokenService(HttpServer::Options options) : m_http(options), m(std::make_unique<Impl>()) {
    // The handler keeps a plain pointer to Impl, which does not move when the unique_ptr's owner
    // is used from elsewhere, but which is valid only until m is destroyed.
    Impl* impl = m.get();
    m_http.Respond([impl](const RecordedRequest& request) -> std::shared_ptr<const Reply> {
        if (request.path == "/kgw/token" && request.method == "POST") return impl->Token(request);
        if (request.path == "/kgw/result" && request.method == "POST") {
            std::lock_guard lock(impl->mutex);
            impl->results.push_back(request.body);
            return Answer(200, "");
        }
        return nullptr;
    });
}

TokenService::~TokenService() {
    // Members are destroyed in reverse order, so m would go before m_http; stopping first keeps
    // the handler from running on a destroyed Impl.
    m_http.Stop();
}

int TokenService::Start(int port) {
    return m_http.Start(port);
}

void TokenService::Stop() {
    m_http.Stop();
}

std::string TokenService::SettingsText(int roundTimeoutMs, int timeoutMs) const {
    std::string text = "[token]\nurl=" + TokenUrl() + "\n";
    // Has to come before the [result] heading, as a key belongs to the section above it.
    if (timeoutMs > 0) text += "timeout_ms=" + std::to_string(timeoutMs) + "\n";
    text += "[result]\nurl=" + ResultUrl() + "\n";
    if (roundTimeoutMs > 0) text += "[delay]\nround_timeout_ms=" + std::to_string(roundTimeoutMs) + "\n";
    return text;
}

void TokenService::SetServers(std::vector<Entry> entries) {
    std::lock_guard lock(m->mutex);
    m->entries = std::move(entries);
}

void TokenService::SetFault(Fault fault) {
    std::lock_guard lock(m->mutex);
    m->fault = std::move(fault);
}

void TokenService::ClearFault() {
    std::lock_guard lock(m->mutex);
    m->fault.reset();
}

std::vector<TokenService::Issued> TokenService::Tokens() const {
    std::lock_guard lock(m->mutex);
    return m->tokens;
}

std::optional<TokenService::Issued> TokenService::Find(std::string_view token) const {
    std::lock_guard lock(m->mutex);
    for (const Issued& i : m->tokens)
        if (i.token == token) return i;
    return std::nullopt;
}

std::vector<std::string> TokenService::Results() const {
    std::lock_guard lock(m->mutex);
    return m->results;
}

std::shared_ptr<const Reply> TokenService::Impl::Token(const RecordedRequest& request) {
    const std::optional<Json> param = engine::json::TryParse(request.body);
    if (!param || !param->is_object()) return Answer(400, "not a JSON object\n", "text/plain");

    std::optional<Fault> applied;
    std::vector<Entry> list;
    {
        std::lock_guard lock(mutex);
        if (fault) {
            // Copied before the count goes down, so the last request it applies to still gets it.
            // With times 2 the first request leaves 1, the second removes the fault and the third
            // is answered normally. A request refused above with 400 uses up none.
            applied = fault;
            if (fault->times > 0 && --fault->times == 0) fault.reset();
        }
        list = entries;
    }

    Issued issued;
    // 16 random bytes make the 32 hexadecimal digits.
    issued.token = engine::text::HexLower(engine::crypto::RandomBytes(16));
    issued.proid = IntMember(*param, "proid");
    issued.bsid = IntMember(*param, "bsid");
    const auto cid = param->find("cid");
    if (cid != param->end() && cid->is_string()) issued.cid = cid->get<std::string>();
    issued.time = Clock::now();

    Json s = Json::array();
    for (const Entry& e : list) {
        Json entry = Json::object();
        // A list that is not set leaves its key out, so an entry with neither becomes an empty
        // object and still takes its place in the list.
        if (e.normal) entry["normal"] = *e.normal;
        if (e.echo) entry["echo"] = *e.echo;
        s.push_back(std::move(entry));
    }
    Json answer = Json::object();
    answer["bsid"] = std::to_string(issued.bsid);
    answer["desc"] = "";
    answer["ip"] = "127.0.0.1";
    answer["op"] = "";
    answer["port"] = std::to_string(IntMember(*param, "port"));
    answer["result"] = "0";
    answer["servers"] = Json::array({Json{{"s", std::move(s)}}});
    answer["token"] = issued.token;

    std::shared_ptr<Reply> reply;
    if (applied && applied->status != 0) {
        // Answer returns a pointer to const, so the reply is copied to let the stall be set below.
        // This branch registers no token.
        reply = std::make_shared<Reply>(*Answer(applied->status, "token service fault\n", "text/plain"));
    } else {
        // Runs without the lock, so an edit may call this service's own methods, SetFault for one,
        // without a deadlock.
        if (applied && applied->edit) applied->edit(answer);
        reply = std::make_shared<Reply>(
            *Answer(200, applied && applied->body ? *applied->body : engine::json::Dump(answer)));
        // Only an answer that carries the token issues it.
        if (!(applied && applied->body)) {
            std::lock_guard lock(mutex);
            tokens.push_back(issued);
        }
    }
    if (applied) reply->stallBeforeHead = applied->stall;
    return reply;
}

}  // namespace testkit
