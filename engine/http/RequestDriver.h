#pragma once
// The process-wide driver of WebRequest transfers: one libcurl multi handle over an epoll set, advanced
// without blocking by http::Pump() on the main thread. It follows redirects under the layer's rules, ends
// stalled transfers, hands complete downloads to their commit jobs, and raises completion callbacks outside
// every libcurl call. Internal to engine/http; main thread only.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/http/WebRequestImpl.h"

namespace engine::http::detail {

class RequestDriver {
public:
    using Impl = WebRequest::Impl;

    // Lives for the process: requests may outlive static teardown.
    static RequestDriver& Instance();

    // A request enters the driver when sent and leaves it when destroyed.
    void Register(Impl* t);
    void Unregister(Impl* t);

    // Begins the transfer of a request whose phase is Running.
    void StartTransfer(Impl* t);
    // Takes a running transfer off the driver.
    void StopTransfer(Impl* t);
    // Hands a complete download to its commit job; the request completes when the job is done.
    void BeginCommit(Impl* t);
    // Ends the request with a network error, or as it stands; its completion is raised at the next pump.
    void Fail(Impl* t, std::string text);
    void Finish(Impl* t);

    void Pump();
    std::size_t InFlight() const;

private:
    using Callback = WebRequest::Callback;

    RequestDriver() = default;

    void EnsureMulti();
    void AddHandle(Impl* t);
    bool ConfigureHop(Impl* t);
    void DriveSockets();
    void CheckStalls();
    void CheckCommits();
    void CollectFinished();
    void Completed(Impl* t, CURLcode rc);

    static size_t OnHeader(char* data, size_t size, size_t n, void* ud);
    static size_t OnBody(char* data, size_t size, size_t n, void* ud);
    static size_t OnUpload(char* data, size_t size, size_t n, void* ud);
    static int OnUploadSeek(void* ud, curl_off_t offset, int origin);
    static int OnConnected(void* ud, char*, char*, int, int);
    static int OnProgress(void* ud, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow);
    static int OnSocket(CURL*, curl_socket_t s, int what, void* userp, void* socketp);
    static int OnTimer(CURLM*, long timeoutMs, void* userp);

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

}  // namespace engine::http::detail
