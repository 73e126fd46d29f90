#pragma once
// The state of one WebRequest: its options, the transfer the request driver (RequestDriver.h) runs for it one
// redirect hop at a time, and the outcome. Shared by WebRequest.cpp and the driver; internal to engine/http.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Errors.h"
#include "engine/http/Http.h"
#include "engine/http/HttpShared.h"
#include "engine/http/ResponseHead.h"
#include "engine/http/TempFile.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"

namespace engine {

struct WebRequest::Impl {
    enum class Phase { Created, Running, Done };
    using Clock = http::detail::Clock;

    WebRequest* self = nullptr;
    std::string method;
    std::string url;
    Bytes body;
    std::unique_ptr<WebForm::Reader> bodyReader;  // the body read as it is sent, in place of `body`
    std::string contentType;
    bool hasBody = false;
    std::vector<std::pair<std::string, std::string>> headers;
    int timeout = 0;
    std::chrono::milliseconds connect = http::kDefaultConnectTimeout;
    std::chrono::milliseconds stall = http::kDefaultStallTimeout;
    std::uint64_t maxBody = 0;  // 0: no cap
    std::optional<std::filesystem::path> target;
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
    http::detail::ResponseHead head;
    bool discard = false;
    bool toFile = false;
    bool connected = false;
    bool stallQueued = false;
    Clock::time_point started;
    Clock::time_point lastActivity;
    curl_off_t lastUp = 0;
    std::string failure;  // our own reason for a failed transfer, shown instead of libcurl's
    http::detail::TempFile temp;
    std::unique_ptr<http::detail::CommitJob> commit;  // a finished download being moved over its target

    // The outcome.
    long code = 0;
    bool networkError = false;
    std::string error;
    Bytes response;
    std::uint64_t received = 0;
    std::int64_t expected = -1;

    void CheckNotSent() const {
        if (phase != Phase::Created)
            throw InvalidOperation("the request to " + http::detail::Redacted(url) + " is already sent");
    }
    void ReleaseTransfer() {
        if (easy) curl_easy_cleanup(easy);
        if (slist) curl_slist_free_all(slist);
        easy = nullptr;
        slist = nullptr;
    }
};

}  // namespace engine
