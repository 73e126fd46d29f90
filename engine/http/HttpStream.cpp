/*
 * Turns libcurl's callback-driven transfer into a blocking read. Open runs hops until a head
 * arrives that is no redirect, checks status and range, and leaves the transfer attached. Read
 * first hands out bytes queued in the spill, then lends the caller's buffer to OnBody and drives
 * the transfer until something lands in it. The callbacks run on the thread that is inside Open or
 * Read; Abort, which may come from another thread, touches only the atomic flag and the multi
 * handle. An IoError while opening or transferring is kept and ends the stream for good.
 */
#include "engine/http/HttpStream.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/Errors.h"
#include "engine/http/Http.h"
#include "engine/http/HttpShared.h"
#include "engine/http/ResponseHead.h"

namespace engine {

namespace {

using http::detail::CheckPositive;
using http::detail::Clock;
using http::detail::ConnectTimeoutText;
using http::detail::CurlText;
using http::detail::GlobalInit;
using http::detail::Redacted;
using http::detail::RedirectRefusal;
using http::detail::ResponseHead;
using http::detail::SchemeOf;
using http::detail::SetHopOptions;
using http::detail::StallText;
using std::chrono::milliseconds;

constexpr long kStreamBufferSize = 256 * 1024;
// An HttpStream holds at most about this much that the caller has not read yet before it pauses the transfer.
constexpr std::size_t kSpillHighWater = 1024 * 1024;

}  // namespace

// libcurl gets this object's address as callback data, so it must not move while a transfer
// exists; HttpStream holds it by unique_ptr.
struct HttpStream::Impl {
    std::string url;
    // Address of the current hop; empty until Open begins, which is how a repeated Open is
    // noticed.
    std::string hopUrl;
    std::int64_t rangeStart = 0;
    milliseconds connect = http::kDefaultConnectTimeout;
    milliseconds stall = http::kDefaultStallTimeout;

    // The multi handle is made once in the constructor, the easy handle by the first StartHop and
    // reused by later hops; the destructor frees both.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool attached = false;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::atomic<bool> aborted{false};

    ResponseHead head;
    bool headDone = false;
    // Set when the head names a redirect target: body bytes of this hop are then dropped.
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
    // OnBody has refused a chunk; no more body comes until Read resumes the transfer.
    bool paused = false;
    std::int64_t skip = 0;  // bytes before the range start, when the server sent the whole body

    bool opened = false;
    long status = 0;
    // Bytes to be read from the range start on, or -1 when the length is not known.
    std::int64_t length = -1;
    std::optional<std::string> lastModified;

    // Calling it again changes nothing, so failure paths and the destructor can both use it. The
    // easy handle survives for reuse.
    void Detach() {
        if (easy && attached) curl_multi_remove_handle(multi, easy);
        attached = false;
    }

    // Begins a request for hopUrl with clean per-hop state. The handle has to leave the multi
    // handle before it is reset, and the reset drops its options, so all of them are set again
    // before it is added back.
    void StartHop() {
        Detach();
        if (!easy) {
            easy = curl_easy_init();
            if (!easy) throw IoError("cannot create a transfer");
        } else {
            curl_easy_reset(easy);
        }
        head = ResponseHead{};
        headDone = discard = finished = connected = paused = false;
        result = CURLE_OK;
        skip = 0;
        spill.clear();
        spillPos = 0;
        errbuf[0] = '\0';
        SetHopOptions(easy, errbuf, connect, hopUrl, kStreamBufferSize,
                      {&Impl::OnHeader, &Impl::OnBody, &Impl::OnConnected, this});
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // An open-ended range: a start of 500 asks for "500-". A start of 0 sends no range at all.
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
            // The header, body and connected callbacks fire inside this call, so done() can change
            // only after it.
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
            // Until the connection stands, libcurl's own connect time-out is the limit; the stall
            // limit applies from then on.
            if (connected) {
                if (idle >= stall) throw IoError(StallText(stall, hopUrl));
                // The extra millisecond makes up for the cast rounding down, so the wait does not
                // end just short of the limit: 30000 ms with 29600 idle waits 401.
                wait = std::chrono::duration_cast<milliseconds>(stall - idle) + milliseconds(1);
            }
            // At most a second per wait, so the abort flag and stall clock are looked at regularly
            // even when no socket stirs.
            int waitMs = static_cast<int>(std::clamp<long long>(wait.count(), 1, 1000));
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }

    std::string FinishedText() const {
        // SetHopOptions sets no time-out but the one for connecting, so a libcurl time-out is
        // reported as that.
        if (result == CURLE_OPERATION_TIMEDOUT) return ConnectTimeoutText(connect, hopUrl);
        return CurlText(result, errbuf);
    }

    static size_t OnHeader(char* data, size_t size, size_t n, void* ud) {
        auto* s = static_cast<Impl*>(ud);
        std::size_t len = size * n;
        s->lastActivity = Clock::now();
        // Feed is given the head piece by piece; once it returns true, the redirect and range
        // decisions can be made, before any body byte is handled.
        if (s->head.Feed(data, len)) {
            s->headDone = true;
            s->discard = s->head.RedirectTarget(s->hopUrl).has_value();
            // Status 200 means the server ignored the range and sends the body from its first
            // byte, so the bytes before the start are skipped in OnBody.
            if (!s->discard && s->rangeStart > 0 && s->head.code == 200) s->skip = s->rangeStart;
        }
        return len;
    }

    static size_t OnBody(char* data, size_t size, size_t n, void* ud) {
        auto* s = static_cast<Impl*>(ud);
        std::size_t len = size * n;
        if (s->discard) return len;
        // With no buffer lent, as during Open, room is 0 and everything goes to the spill.
        std::size_t room = s->dest ? s->destCap - s->destLen : 0;
        // The limit is tested before a chunk is taken, so the queue may exceed it by one chunk:
        // with 1,048,000 bytes waiting, a chunk of 16,384 is still accepted whole.
        if (room == 0 && s->spill.size() - s->spillPos >= kSpillHighWater) {
            s->paused = true;
            return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this chunk and hands it over again on resume
        }
        s->lastActivity = Clock::now();
        const char* p = data;
        std::size_t left = len;
        // The skip can span chunks: with 100 to skip, a first chunk of 60 vanishes and the next
        // one of 60 loses 40 and delivers 20.
        if (s->skip > 0) {
            std::size_t k =
                static_cast<std::size_t>(std::min<std::int64_t>(s->skip, static_cast<std::int64_t>(left)));
            s->skip -= static_cast<std::int64_t>(k);
            p += k;
            left -= k;
        }
        // The buffer is filled first and only the remainder queued. Read lends a buffer only while
        // the spill is empty, so the bytes stay in order.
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

    // libcurl calls this once the connection is ready and before it sends the request; the stall
    // clock starts here.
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

// The easy handle must be out of the multi handle before either is cleaned up.
HttpStream::~HttpStream() {
    m->Detach();
    if (m->easy) curl_easy_cleanup(m->easy);
    curl_multi_cleanup(m->multi);
}

std::chrono::milliseconds HttpStream::ConnectTimeout() const {
    return m->connect;
}
// Read when a hop starts, so a change after Open no longer affects the connection.
void HttpStream::ConnectTimeout(std::chrono::milliseconds value) {
    CheckPositive(value, "the connect time-out");
    m->connect = value;
}
std::chrono::milliseconds HttpStream::StallTimeout() const {
    return m->stall;
}
// Drive reads the value on each round, so a change also applies to later reads.
void HttpStream::StallTimeout(std::chrono::milliseconds value) {
    CheckPositive(value, "the stall time-out");
    m->stall = value;
}

void HttpStream::Open() {
    // An Open that failed counts as well: a stream gets a single attempt.
    if (m->opened || !m->failure.empty() || !m->hopUrl.empty())
        throw InvalidOperation("the stream of " + Redacted(m->url) + " is already open");
    m->hopUrl = m->url;
    try {
        if (SchemeOf(m->url) != "http" && SchemeOf(m->url) != "https")
            throw IoError("not an http or https address: " + Redacted(m->url));
        // The counter equals the redirects already followed, as RedirectRefusal expects. Starting
        // the next hop detaches the current one and so abandons its unread body.
        for (int redirects = 0;; ++redirects) {
            m->StartHop();
            m->Drive([this] { return m->headDone; });
            // The transfer ended before a complete head, so libcurl's result explains the failure.
            if (!m->headDone) throw IoError(m->FinishedText());
            // A redirect is decided on its head; its body is not read.
            std::optional<std::string> next;
            if (m->discard) next = m->head.RedirectTarget(m->hopUrl);
            if (!next) break;
            std::string to = std::move(*next);
            std::string refusal = RedirectRefusal(redirects, m->url, m->hopUrl, to);
            if (!refusal.empty()) throw IoError(refusal);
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
                // For "bytes 500-999/1234" the first digit is at index 6 and atoll stops at the
                // dash, giving 500. A missing header gives -1, which no requested start equals.
                std::size_t i = range.find_first_of("0123456789");
                long long first = i == std::string::npos ? -1 : std::atoll(range.c_str() + i);
                if (first != m->rangeStart)
                    throw IoError("the server sent a range other than the one asked for (" + range +
                                  ") from " + Redacted(m->hopUrl));
            } else if (m->length >= 0) {
                if (m->length < m->rangeStart)
                    throw IoError("range start " + std::to_string(m->rangeStart) + " beyond the body's " +
                                  std::to_string(m->length) + " bytes from " + Redacted(m->hopUrl));
                // The whole body is coming, so the skipped part is taken off: 1000 bytes with a
                // start of 400 leave 600. With an unknown length, a body that is too short shows
                // only in Read.
                m->length -= m->rangeStart;
            }
        }
        m->lastModified = m->head.lastModified;
        m->opened = true;
    } catch (const IoError& e) {
        // Keeps the text so that later reads repeat the same error.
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

// Returns as soon as it has some bytes, often fewer than n; 0 means the end of the body, or that n
// was 0.
std::size_t HttpStream::Read(std::uint8_t* buffer, std::size_t n) {
    if (!m->failure.empty()) throw IoError(m->failure);
    if (!m->opened) throw InvalidOperation("the stream of " + Redacted(m->url) + " is not open");
    // Comes before the queue is looked at, so bytes still waiting are not handed out after an
    // abort.
    if (m->aborted.load(std::memory_order_acquire)) {
        m->failure = "aborted: " + Redacted(m->hopUrl);
        m->Detach();
        throw IoError(m->failure);
    }
    if (n == 0) return 0;

    // Queued bytes are older than anything still to arrive and go out first, without touching the
    // network. A transfer that failed thus delivers what it had received before its error is
    // thrown.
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
    // Tells a clean end from a failed one; a successful transfer with bytes still to skip was
    // shorter than the range start.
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

    // The buffer must be lent before the resume below, as libcurl may deliver the held chunk from
    // within curl_easy_pause.
    m->dest = buffer;
    m->destCap = n;
    m->destLen = 0;
    try {
        if (m->paused) {
            m->paused = false;
            CURLcode rc = curl_easy_pause(m->easy, CURLPAUSE_CONT);
            if (rc != CURLE_OK) throw IoError(curl_easy_strerror(rc));
        }
        // If the resume already brought bytes, waiting for more would only delay the caller.
        if (m->destLen == 0) m->Drive([this] { return m->destLen > 0; });
    } catch (const IoError& e) {
        m->dest = nullptr;
        m->failure = e.what();
        m->Detach();
        throw;
    }
    std::size_t got = m->destLen;
    // The caller's buffer is not to be written after the return, so the loan ends here.
    m->dest = nullptr;
    m->destCap = m->destLen = 0;
    // Bytes that came together with the end are returned now; the next call finds finished set and
    // reports the end.
    if (got > 0) return got;
    return endOfBody();
}

// The flag is set before the wake-up, so a Drive roused from its poll sees it on the next round.
// The stream must outlive this call, since it uses the multi handle.
void HttpStream::Abort() {
    m->aborted.store(true, std::memory_order_release);
    curl_multi_wakeup(m->multi);
}

bool HttpStream::IsAborted() const {
    return m->aborted.load(std::memory_order_acquire);
}

}  // namespace engine
