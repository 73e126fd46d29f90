/*
 * Carries one request from its options to its outcome, with the state in an Impl that the
 * RequestDriver works on. The factories build it, the setters fill in options while the phase is
 * Created, and Send makes it Running and registers it. Disk addresses are read inside Send itself,
 * others are handed to the driver as a transfer. Failures that Send finds on the way go to the
 * driver's Fail, and the getters read the code, error, body and counts left in the Impl.
 */
#include "engine/http/WebRequest.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/Errors.h"
#include "engine/http/Http.h"
#include "engine/http/HttpShared.h"
#include "engine/http/RequestDriver.h"
#include "engine/http/WebRequestImpl.h"
#include "engine/text/Text.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using http::detail::CheckPositive;
using http::detail::Clock;
using http::detail::RequestDriver;
using http::detail::SchemeOf;
using http::detail::SystemError;

bool IsDiskAddress(std::string_view url) {
    std::string scheme = SchemeOf(url);
    return scheme.empty() || scheme == "file";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding of a file address; a "%" without two hexadecimal digits stands for itself.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string: in "a%20" the "%" is at 1 and 1 + 2 < 4, so it
        // decodes, while "a%2" stays as it is. Output is not decoded again, so "%2520" gives
        // "%20".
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
    // Drops 9 of the 10 characters matched, so the slash that makes the path absolute remains.
    if (rest.size() >= 10 && text::EqualsIgnoreCase(rest.substr(0, 10), "localhost/")) rest.remove_prefix(9);
    return fs::path(PercentDecode(rest));
}

void CheckHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string::npos)
        throw ArgumentError("invalid header name '" + name + "'");
    if (value.find_first_of("\r\n") != std::string::npos)
        throw ArgumentError("header '" + name + "' has a line break in its value");
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Tag{}, "GET", std::move(url), Bytes{}, std::string{});
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    if (!form.HoldsFile())
        return std::make_shared<WebRequest>(Tag{}, "POST", std::move(url), form.Body(), form.ContentType());
    // A form with a file is sent from the file as the transfer goes, never held whole.
    auto request = std::make_shared<WebRequest>(Tag{}, "POST", std::move(url), Bytes{}, form.ContentType());
    // The reader stands in for the body, which stays empty; hasBody is true all the same because
    // the method is POST.
    request->m->bodyReader = form.BodyReader();
    return request;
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
    // Must come before the body is moved away on the next line. POST, PUT and PATCH count as
    // having a body even when it is empty, other methods only when there are bytes to send.
    m->hasBody = !body.empty() || m->method == "POST" || m->method == "PUT" || m->method == "PATCH";
    m->body = std::move(body);
    m->contentType = std::move(contentType);
}

// A request still in phase Created was never registered. For a sent one the driver lets go of the
// Impl first, before the commit job, the curl handles and the temporary file are taken down.
WebRequest::~WebRequest() {
    if (m->phase != Impl::Phase::Created) RequestDriver::Instance().Unregister(m.get());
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
    // Names match whatever their case and the first spelling is kept: "X-Id" set again as "x-id"
    // stays "X-Id" with the new value.
    for (auto& h : m->headers) {
        if (text::EqualsIgnoreCase(h.first, name)) {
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

std::uint64_t WebRequest::MaxBodyBytes() const {
    return m->maxBody;
}
void WebRequest::MaxBodyBytes(std::uint64_t bytes) {
    m->CheckNotSent();
    m->maxBody = bytes;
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
    RequestDriver& d = RequestDriver::Instance();
    // Set before any work is done, so a second Send throws even when this one ends in a failure.
    m->phase = Impl::Phase::Running;
    m->started = Clock::now();
    d.Register(m.get());

    if (IsDiskAddress(m->url)) {
        fs::path path = DiskPathOf(m->url);
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        // A stream may open on a folder on some platforms, so that is asked separately. When the
        // open itself failed, is_directory is skipped and errno is still the open's, copied before
        // building the message can change it.
        if (!in || fs::is_directory(path, ec)) {
            int err = errno;
            return d.Fail(m.get(), "cannot read " + path.string() + ": " +
                                       (fs::is_directory(path, ec) ? "is a folder" : SystemError(err)));
        }
        // Turns a large file away before it is read. On failure file_size returns the largest
        // possible value, so ec has to rule that out. The check on data.size() below covers a file
        // that grew meanwhile or whose size could not be had.
        if (m->maxBody > 0 && fs::file_size(path, ec) > m->maxBody && !ec)
            return d.Fail(m.get(), http::detail::BodyTooLargeText(m->maxBody, m->url));
        Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return d.Fail(m.get(), "cannot read " + path.string());
        if (m->maxBody > 0 && data.size() > m->maxBody)
            return d.Fail(m.get(), http::detail::BodyTooLargeText(m->maxBody, m->url));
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

    // Opened before the transfer starts, so a target that cannot be written fails the request
    // without network traffic.
    if (m->target) {
        std::string err = m->temp.Open(*m->target);
        if (!err.empty()) return d.Fail(m.get(), std::move(err));
    }
    m->hopUrl = m->url;
    m->hopMethod = m->method;
    m->hopBody = m->hasBody;
    d.StartTransfer(m.get());
}

// Does nothing before Send or once the request is done. The transfer and the commit are both
// stopped before Fail records the outcome.
void WebRequest::Abort() {
    if (m->phase != Impl::Phase::Running) return;
    RequestDriver& d = RequestDriver::Instance();
    d.StopTransfer(m.get());
    m->commit.reset();  // stops before the rename, or waits for one under way
    d.Fail(m.get(), "aborted");
}

bool WebRequest::IsSent() const {
    return m->phase != Impl::Phase::Created;
}

// Also pumps when a completion is still due. The phase is read after the pump, so a request that
// finishes in it is reported at once, and callbacks may run inside this call.
bool WebRequest::IsDone() const {
    if (m->phase == Impl::Phase::Running || m->completionDue) http::Pump();
    return m->phase == Impl::Phase::Done;
}

bool WebRequest::IsNetworkError() const {
    return m->phase == Impl::Phase::Done && m->networkError;
}
// A network error wins over the status: a transfer that broke off after a 404 counts only as a
// network error.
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
    return text::ToValidUtf8(m->response);
}

// Success is tested first, so an empty body gives 1 although expected is 0. While running, 300 of
// 1200 bytes give 0.25, and min holds a body longer than announced at 1. A failed request keeps
// the fraction it reached.
float WebRequest::DownloadProgress() const {
    if (m->phase == Impl::Phase::Done && !m->networkError) return 1.0f;
    if (m->expected <= 0) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(m->received) / static_cast<double>(m->expected)));
}

std::uint64_t WebRequest::DownloadedBytes() const {
    return m->received;
}

}  // namespace engine
