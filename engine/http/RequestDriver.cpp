/*
 * Moves each sent request through its hops to one completion. StartTransfer configures a handle
 * and attaches it to the multi handle; Pump then feeds it socket and timer events, ends it if
 * stalled, and passes finished transfers to Completed. Completed either starts the next hop on the
 * same handle or ends the request through Fail, Finish or BeginCommit. Nothing is reported at that
 * moment: Finish queues the id, and the tail of Pump runs the callbacks. The queues hold ids, not
 * pointers, because a request may be destroyed while it is still listed.
 */
#include "engine/http/RequestDriver.h"

#include <sys/epoll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Text.h"

namespace engine::http::detail {

namespace {

using std::chrono::milliseconds;

// Reserve at most this much for a body announced by Content-Length; a lying header costs no more.
constexpr std::size_t kMaxReserve = 64u << 20;
// Receive buffers handed to libcurl.
constexpr long kRequestBufferSize = 64 * 1024;
// A request body goes to the socket in pieces of up to this size (libcurl's largest; its default of 64 KiB
// halves the throughput of large uploads such as log files).
constexpr long kUploadBufferSize = 2 * 1024 * 1024;

std::string TotalTimeoutText(int seconds, std::string_view url) {
    return "timed out after " + std::to_string(seconds) + " s at " + Redacted(url);
}

}  // namespace

RequestDriver& RequestDriver::Instance() {
    static auto* d = new RequestDriver();  // requests may outlive static teardown
    return *d;
}

// Ids come from a counter and are not handed out again, so an id left in a queue after Unregister
// finds no request instead of a newer one.
void RequestDriver::Register(Impl* t) {
    t->id = m_nextId++;
    m_requests.emplace(t->id, t);
}

// Dropping the commit job asks its thread to stop and joins it, so this can block while a flush to
// disk is under way. Entries in the stall, due and commit queues stay behind and are discarded
// when their turn comes.
void RequestDriver::Unregister(Impl* t) {
    if (t->phase == Impl::Phase::Running) StopTransfer(t);
    t->commit.reset();
    m_requests.erase(t->id);
}

void RequestDriver::BeginCommit(Impl* t) {
    t->commit = std::make_unique<CommitJob>();
    // The job takes over the open file and the request is left with an empty TempFile, so a later
    // Discard in Fail cannot close or delete what the job is working on.
    t->commit->temp = std::exchange(t->temp, TempFile{});
    t->commit->target = *t->target;
    t->commit->Start();
    m_committing.push_back(t->id);
}

// Completed leaves the phase alone when it hands a download to its commit job, so that download
// still counts here until Finish.
std::size_t RequestDriver::InFlight() const {
    std::size_t n = 0;
    for (const auto& [id, t] : m_requests)
        if (t->phase == Impl::Phase::Running) ++n;
    return n;
}

void RequestDriver::StartTransfer(Impl* t) {
    EnsureMulti();
    t->easy = curl_easy_init();
    if (!t->easy) return Fail(t, "cannot create a transfer");
    // False means ConfigureHop has already called Fail, so the request is complete and must not be
    // attached.
    if (!ConfigureHop(t)) return;
    AddHandle(t);
}

// The handle is detached before it is released, the order libcurl requires, and m_attached falls
// only when there was a handle to detach.
void RequestDriver::StopTransfer(Impl* t) {
    if (t->easy) {
        curl_multi_remove_handle(m_multi, t->easy);
        --m_attached;
    }
    t->ReleaseTransfer();
}

// Does not detach the handle: a caller whose transfer is attached must remove it from the multi
// handle first, as CheckStalls and Completed do. A partly written temporary file is deleted here.
void RequestDriver::Fail(Impl* t, std::string text) {
    t->ReleaseTransfer();
    t->temp.Discard();
    t->networkError = true;
    t->error = std::move(text);
    Finish(t);
}

void RequestDriver::Finish(Impl* t) {
    t->phase = Impl::Phase::Done;
    // The flag, not the queue entry, decides whether a completion is raised: Pump clears it on the
    // first entry, so a second entry for the same id does nothing.
    t->completionDue = true;
    m_due.push_back(t->id);
}

void RequestDriver::Pump() {
    if (m_requests.empty()) return;
    if (m_attached > 0) {
        DriveSockets();
        CheckStalls();
        CollectFinished();
    }
    if (!m_committing.empty()) CheckCommits();
    if (m_due.empty()) return;
    std::vector<std::pair<std::shared_ptr<WebRequest>, Callback>> ready;
    // The queue is emptied before any callback runs, so a request that finishes during a callback
    // waits for the next pump.
    for (std::uint64_t id : std::exchange(m_due, {})) {
        auto it = m_requests.find(id);
        if (it == m_requests.end() || !it->second->completionDue) continue;
        Impl* t = it->second;
        t->completionDue = false;
        // The callback is taken out so that one capturing its own request does not keep it alive.
        Callback cb = std::exchange(t->onComplete, nullptr);
        if (!cb) continue;
        // Holding a shared owner keeps the request alive until its callback has run, even if an
        // earlier callback drops the last other reference. A request already without owners is
        // skipped.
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

void RequestDriver::EnsureMulti() {
    if (m_multi) return;
    GlobalInit();
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) throw IoError("cannot create the HTTP poller: " + SystemError(errno));
    m_multi = curl_multi_init();
    if (!m_multi) throw IoError("cannot create the HTTP driver");
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &RequestDriver::OnSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &RequestDriver::OnTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

void RequestDriver::AddHandle(Impl* t) {
    // Each hop connects anew, so the stall clock is held back again until OnConnected. After a
    // redirect the entry from the previous hop may still be queued; stallQueued keeps it from
    // being added twice.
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
bool RequestDriver::ConfigureHop(Impl* t) {
    CURL* e = t->easy;
    // Otherwise the text of an earlier hop could be reported for this one.
    t->errbuf[0] = '\0';
    SetHopOptions(e, t->errbuf, t->connect, t->hopUrl, kRequestBufferSize,
                  {&RequestDriver::OnHeader, &RequestDriver::OnBody, &RequestDriver::OnConnected, t});
    // Lets CollectFinished get from a finished handle back to its request. Like all options here
    // it is set per hop, because Completed resets the handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    // An upload may receive nothing for a long time; progress calls, which libcurl makes only with
    // NOPROGRESS off, let sent bytes count as activity too.
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &RequestDriver::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    if (t->hopBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
        if (t->bodyReader) {
            // Read as it is sent, from the start at every hop; the length is announced, as for a held body.
            t->bodyReader->Seek(0);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t->bodyReader->Length()));
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &RequestDriver::OnUpload);
            curl_easy_setopt(e, CURLOPT_READDATA, t);
            curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &RequestDriver::OnUploadSeek);
            curl_easy_setopt(e, CURLOPT_SEEKDATA, t);
        } else {
            // The size is given explicitly because the body may contain zero bytes. libcurl does
            // not copy these fields, so the body must stay unchanged until the transfer ends. An
            // empty body still needs a non-null pointer, or libcurl would turn to a read callback.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS,
                             t->body.empty() ? "" : reinterpret_cast<const char*>(t->body.data()));
        }
        // Replaces only the method word: a PUT travels through libcurl's POST handling and keeps
        // its body.
        if (t->hopMethod != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->hopMethod.c_str());
    } else if (t->hopMethod == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (t->hopMethod == "HEAD") {
        // Without this libcurl would wait for a body that a HEAD response does not carry.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->hopMethod.c_str());
    }

    // libcurl uses the list without copying it, so the previous hop's list is freed only now, when
    // that transfer is over and the handle has been reset.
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
        if (t->crossHost &&
            (text::EqualsIgnoreCase(name, "Authorization") || text::EqualsIgnoreCase(name, "Cookie")))
            continue;
        if (text::EqualsIgnoreCase(name, "Content-Type")) {
            if (typed) continue;
            userTyped = true;
        }
        // In libcurl's notation "X-Flag;" sends the header with an empty value, while "X-Flag:"
        // would leave it out.
        add(value.empty() ? name + ";" : name + ": " + value);
    }
    if (t->hopBody && !typed && !userTyped) add("Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->slist);

    // The total limit spans all hops: with 10 s allowed and a redirect answered after 4 s, the
    // next hop gets 6000 ms. Nothing left has to fail here, because libcurl reads a time-out of 0
    // as no limit.
    if (t->timeout > 0) {
        auto left = milliseconds(t->timeout * 1000LL) -
                    std::chrono::duration_cast<milliseconds>(Clock::now() - t->started);
        if (left.count() <= 0) {
            Fail(t, TotalTimeoutText(t->timeout, t->hopUrl));
            return false;
        }
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    return true;
}

void RequestDriver::DriveSockets() {
    epoll_event events[64];
    // The zero time-out makes this a poll that returns at once. Sockets beyond the 64 slots remain
    // ready for the next pump, and a failed wait gives -1, which skips the loop.
    int n = ::epoll_wait(m_epoll, events, 64, 0);
    int running = 0;
    for (int i = 0; i < n; ++i) {
        int flags = 0;
        // A hang-up is passed on as readable so that libcurl reads the end of the stream itself.
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLRDHUP)) flags |= CURL_CSELECT_IN;
        if (events[i].events & EPOLLOUT) flags |= CURL_CSELECT_OUT;
        if (events[i].events & EPOLLERR) flags |= CURL_CSELECT_ERR;
        curl_multi_socket_action(m_multi, events[i].data.fd, flags, &running);
    }
    // The deadline is cleared before the call because libcurl may set a new one through OnTimer
    // during it. Four rounds at most keep a chain of immediate deadlines from holding up the
    // caller.
    for (int round = 0; round < 4 && m_timer && Clock::now() >= *m_timer; ++round) {
        m_timer.reset();
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
}

// Ends requests that received no byte for their stall time-out. Each running request has one entry in the
// queue, due when it would have stalled; an entry that finds activity since is queued again.
void RequestDriver::CheckStalls() {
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
        // With a 30 s stall time-out and the last byte at 20 s, the entry due at 30 s is queued
        // again for 50 s and ends the request then if nothing more arrived. Before the connection
        // is made the entry just moves on by a full time-out, as the connect limit applies there.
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

void RequestDriver::CheckCommits() {
    std::erase_if(m_committing, [this](std::uint64_t id) {
        auto it = m_requests.find(id);
        if (it == m_requests.end() || !it->second->commit) return true;
        Impl* t = it->second;
        // The acquire pairs with the release store in CommitJob::Start, so the error text is
        // complete once done reads true. It is moved out before the job is destroyed.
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

void RequestDriver::CollectFinished() {
    // Results are copied out before any is handled, because removing a handle from the multi
    // handle invalidates its message. Completed runs no callbacks, so the collected pointers stay
    // valid through the second loop.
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

void RequestDriver::Completed(Impl* t, CURLcode rc) {
    // Comes first because every path below either releases the handle or adds it again.
    curl_multi_remove_handle(m_multi, t->easy);
    --m_attached;
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    t->code = code;
    if (rc == CURLE_OPERATION_TIMEDOUT && t->failure.empty()) {
        // Whichever limit is the shorter one ran out while connecting; only the total one afterwards.
        bool total = t->timeout > 0 && (t->connected || t->connect >= milliseconds(t->timeout * 1000LL));
        return Fail(
            t, total ? TotalTimeoutText(t->timeout, t->hopUrl) : ConnectTimeoutText(t->connect, t->hopUrl));
    }
    // A callback that stops the transfer leaves its reason in failure, which says more than
    // libcurl's general write or read error.
    if (rc != CURLE_OK) return Fail(t, t->failure.empty() ? CurlText(rc, t->errbuf) : t->failure);

    if (std::optional<std::string> next = t->head.RedirectTarget(t->hopUrl)) {
        std::string to = std::move(*next);
        std::string refusal = RedirectRefusal(t->redirects, t->url, t->hopUrl, to);
        if (!refusal.empty()) return Fail(t, std::move(refusal));
        ++t->redirects;
        // A PUT answered with 303 goes on as a GET without its body; answered with 302 it is
        // repeated as a PUT, body included. Only POST changes on 301 and 302.
        if ((code == 303 && t->hopMethod != "HEAD") ||
            ((code == 301 || code == 302) && t->hopMethod == "POST")) {
            t->hopMethod = "GET";
            t->hopBody = false;
        }
        // Stays set for the remaining hops, so credentials are not sent again even if a later
        // redirect returns to the first host.
        if (HostOf(to) != HostOf(t->hopUrl)) t->crossHost = true;
        t->hopUrl = std::move(to);
        // What the redirect response left is cleared for the next one. The temporary file stays
        // open: OnBody dropped the redirect's body, so nothing was written to it.
        t->head = ResponseHead{};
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
    // A status of 400 or more sets the error text but is not a network error: the server did
    // answer, and its body is in the response.
    if (code >= 400) t->error = t->head.StatusText();
    Finish(t);
}

// Once Feed reports a final head, this decides where the body goes: dropped for a redirect, to the
// file below 400, otherwise to memory, so an error page does not replace the target. Returning 0
// makes libcurl end the transfer.
size_t RequestDriver::OnHeader(char* data, size_t size, size_t n, void* ud) {
    auto* t = static_cast<Impl*>(ud);
    std::size_t len = size * n;
    t->lastActivity = Clock::now();
    if (t->head.Feed(data, len)) {
        long code = t->head.code;
        t->discard = t->head.RedirectTarget(t->hopUrl).has_value();
        if (!t->discard) {
            curl_off_t length = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t->expected = length;
            if (t->maxBody > 0 && length > 0 && static_cast<std::uint64_t>(length) > t->maxBody) {
                t->failure = BodyTooLargeText(t->maxBody, t->hopUrl);
                return 0;
            }
            t->toFile = t->temp.IsOpen() && code < 400;
            if (!t->toFile && length > 0)
                t->response.reserve(std::min(static_cast<std::size_t>(length), kMaxReserve));
        }
    }
    return len;
}

// A streamed body's next bytes. A failure to read (a file cut short) ends the transfer with its reason.
size_t RequestDriver::OnUpload(char* data, size_t size, size_t n, void* ud) {
    auto* t = static_cast<Impl*>(ud);
    // Exceptions are turned into return codes here because they must not unwind through libcurl's
    // C code.
    try {
        return t->bodyReader->Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(data), size * n));
    } catch (const std::exception& e) {
        t->failure = e.what();
        return CURL_READFUNC_ABORT;
    }
}

// libcurl sends a body again (a connection it reused was closed): back to where it asks.
int RequestDriver::OnUploadSeek(void* ud, curl_off_t offset, int origin) {
    auto* t = static_cast<Impl*>(ud);
    try {
        const int64_t from = origin == SEEK_SET   ? 0
                             : origin == SEEK_CUR ? t->bodyReader->Position()
                                                  : t->bodyReader->Length();
        t->bodyReader->Seek(from + static_cast<int64_t>(offset));
        return CURL_SEEKFUNC_OK;
    } catch (const std::exception&) {
        return CURL_SEEKFUNC_FAIL;
    }
}

size_t RequestDriver::OnBody(char* data, size_t size, size_t n, void* ud) {
    auto* t = static_cast<Impl*>(ud);
    std::size_t len = size * n;
    t->lastActivity = Clock::now();
    if (t->discard) return len;
    // Catches bodies whose length was not announced: with a limit of 1000 and 900 received, a
    // piece of 200 is refused whole, while one of 100 still fits.
    if (t->maxBody > 0 && t->received + len > t->maxBody) {
        t->failure = BodyTooLargeText(t->maxBody, t->hopUrl);
        return 0;
    }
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

// Called when the connection is ready and the request not yet sent; the stall clock starts here.
int RequestDriver::OnConnected(void* ud, char*, char*, int, int) {
    auto* t = static_cast<Impl*>(ud);
    t->connected = true;
    t->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int RequestDriver::OnProgress(void* ud, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Impl*>(ud);
    // libcurl also calls this while nothing moves, so only a changed count is activity. Testing
    // for difference also covers a new hop counting from 0 again.
    if (ulnow != t->lastUp) {
        t->lastUp = ulnow;
        t->lastActivity = Clock::now();
    }
    return 0;
}

int RequestDriver::OnSocket(CURL*, curl_socket_t s, int what, void* userp, void* socketp) {
    auto* d = static_cast<RequestDriver*>(userp);
    if (what == CURL_POLL_REMOVE) {
        ::epoll_ctl(d->m_epoll, EPOLL_CTL_DEL, s, nullptr);
        curl_multi_assign(d->m_multi, s, nullptr);
        return 0;
    }
    epoll_event ev{};
    ev.data.fd = s;
    if (what & CURL_POLL_IN) ev.events |= EPOLLIN;
    if (what & CURL_POLL_OUT) ev.events |= EPOLLOUT;
    // socketp is null until a socket has been assigned a value, so the assignment below marks it
    // as already in the epoll set. Removal clears the mark, and a reused number is added afresh.
    int op = socketp ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if (::epoll_ctl(d->m_epoll, op, s, &ev) != 0) {
        // The poller's view and libcurl's disagree (a socket number reused): take libcurl's.
        ::epoll_ctl(d->m_epoll, op == EPOLL_CTL_ADD ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, s, &ev);
    }
    if (!socketp) curl_multi_assign(d->m_multi, s, d);
    return 0;
}

// Only records the deadline; DriveSockets acts on it. A delay of 0 is due at its next check, and a
// negative one means libcurl needs no timer.
int RequestDriver::OnTimer(CURLM*, long timeoutMs, void* userp) {
    auto* d = static_cast<RequestDriver*>(userp);
    if (timeoutMs < 0) {
        d->m_timer.reset();
    } else {
        d->m_timer = Clock::now() + milliseconds(timeoutMs);
    }
    return 0;
}

}  // namespace engine::http::detail
